#pragma once

#include "formatter/resolver/Commun.h"

#include <memory>
#include <string>

namespace formatter {
namespace resolver {
namespace commun {
class Response;

/// Sends the request of a holder; selects the holder's request group, so that operator[], get
/// and set read and write the request's values. Used by one thread at a time.
class RequestSender : public Commun {
public:
    /// Copies the five objects; with a holder, selects its request group.
    RequestSender(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
                  std::shared_ptr<::formatter::trans::HolderStorage> request_storage,
                  std::shared_ptr<::formatter::trans::HolderStorage> response_storage,
                  std::shared_ptr<::formatter::trans::TransactionHolder> holder);
    RequestSender(const RequestSender&) = default;
    RequestSender& operator=(const RequestSender&) = default;
    ~RequestSender() = default;

    /// Generates, wraps, serializes and writes the request as one packet; true when the
    /// connection took the bytes. An unset value or an unchosen reply is not sent (false).
    bool send();
    /// The response that waits for the reply to this request (same connection, formatter,
    /// response storage and holder).
    Response response();
    std::string format() const override;
};

} // namespace commun
} // namespace resolver
} // namespace formatter
