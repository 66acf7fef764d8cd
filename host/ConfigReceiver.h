#pragma once

#include <memory>

#include "browser/BrowserSession.h"
#include "formatter/resolver/Connection.h"
#include "formatter/resolver/Notifier.h"
#include "formatter/resolver/commun/Response.h"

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
    /// A width or height that is no 32-bit decimal leaves the earlier value; the request is
    /// answered all the same.
    void process_config();

    /// The response, without a holder, that runs the exchange on `connection`: it takes the
    /// requests of the program's side of the protocol, with Config's sizes taken as text (so that
    /// every Config reaches process_config and gets its answer).
    static formatter::resolver::commun::Response exchange_response(
        std::shared_ptr<formatter::resolver::Connection> connection);

private:
    std::shared_ptr<browser::BrowserSession> session;
    // Written and read on the receive loop's thread only.
    bool loop_ended = false;
};

} // namespace zeph
