#pragma once

#include "tavrin/client_capi.h"

#include "protocol/handler/ErrorHandler.h"

/// Hands the program's Error requests to the host application's error callback.
/// Runs on the thread of transaction_wait_for_end, under the dispatcher's mutex.
class ErrorHandler : public zeph::protocol::handler::ErrorHandler {
public:
    /// A handler that calls `function`.
    explicit ErrorHandler(error_callback_t function);

    /// Calls the C callback with the request's code and message; its result, or
    /// std::runtime_error when it is no ErrorHandlerResponse.
    int error() override;

private:
    error_callback_t function;
};
