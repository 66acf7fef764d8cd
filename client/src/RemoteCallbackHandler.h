#pragma once

#include "tavrin/client_capi.h"

#include "protocol/handler/RemoteHandler.h"

/// Hands the program's RemoteCallback requests to the host application's remote callback.
/// Runs on the thread of transaction_wait_for_end, under the dispatcher's mutex.
class RemoteCallbackHandler : public zeph::protocol::handler::RemoteHandler {
public:
    /// A handler that calls `function`.
    explicit RemoteCallbackHandler(remote_callback_t function);

    /// Calls the C callback and copies (then releases) its answer into `response`; the
    /// callback's result, or std::runtime_error when it is no RemoteCallbackResponse.
    int callback(zeph::protocol::handler::AbstractCallbackResponse& response) override;

private:
    remote_callback_t function;
};
