#pragma once

#include <memory>

#include "browser/BrowserSession.h"
#include "formatter/resolver/Notifier.h"

namespace zeph {

/// Answers the client's Config requests of the configuration exchange and notices the ClientStart
/// request that ends it. Runs on the thread of the acceptor's receive loop.
class ConfigReceiver : public formatter::resolver::Notifier {
public:
    /// Takes the shared session whose configuration the Config requests fill.
    explicit ConfigReceiver(std::shared_ptr<browser::BrowserSession> session);
    ~ConfigReceiver() override;

    /// Handles the request the loop has just stored in `holder` and `connection`: Config is stored
    /// and answered, ClientStart ends the exchange, anything else raises "Bad transaction received".
    /// Returns false.
    bool notify() override;
    /// True once ClientStart has arrived.
    bool end_receive_loop() override;
    /// Stores the Config request's four values and answers ACK for an absolute cache path, else NACK.
    void process_config();

private:
    std::shared_ptr<browser::BrowserSession> session;
    // Written and read on the receive loop's thread only.
    bool loop_ended = false;
};

} // namespace zeph
