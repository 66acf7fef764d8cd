#pragma once

#include "protocol/handler/LocalResponseHandler.h"

/// Receives the program's reply to a local call; runs on the thread of local_callback.
class LocalCallbackMessageHandler : public zeph::protocol::handler::LocalResponseHandler {
public:
    /// Writes "CODE: ", "TYPE: " and "RESPONSE: " lines for the reply to standard output.
    void callback() override;
};
