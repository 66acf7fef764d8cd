#pragma once

#include <memory>
#include <string>

namespace formatter {
namespace trans {
namespace processer {
class Request;
class Response;
} // namespace processer

/// One run-time instance of a transaction. Used by one thread at a time.
class TransactionHolder {
public:
    /// The message this holder sends (made on first use).
    virtual std::shared_ptr<processer::Request> request() = 0;
    /// The message this holder accepts (made on first use).
    virtual std::shared_ptr<processer::Response> response() = 0;
    /// A new holder of the opposite direction that shares this holder's two messages.
    virtual std::shared_ptr<TransactionHolder> create_reverse() = 0;
    /// A new, empty holder of the same transaction.
    virtual std::shared_ptr<TransactionHolder> create_new() const = 0;
    /// The transaction id.
    virtual std::string id() const = 0;
    virtual ~TransactionHolder() = default;
};

} // namespace trans
} // namespace formatter
