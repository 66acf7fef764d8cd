#pragma once

#include <memory>

#include "protocol/Connection.h"
#include "protocol/Message.h"
#include "protocol/native/ImplRequestWrapper.h"
#include "protocol/native/ImplResponseWrapper.h"

namespace zeph {
namespace protocol {
namespace native {

/// A message of transaction `Transaction` bound to one connection through factory type M.
/// Used by one thread at a time; its wrappers are made on that thread.
template <class M, class Transaction>
class ImplMessage : public zeph::protocol::Message {
public:
    /// The factory type.
    using factory_type = M;
    /// The message's transaction, as the factory's `create_request` takes it.
    using transaction_type = Transaction;

    /// Binds the message to `connection`, whose native connection its factory uses.
    explicit ImplMessage(const zeph::protocol::Connection& connection)
        : connection(connection), message(std::make_shared<M>(connection.get_native_connection())) {}
    ~ImplMessage() override = default;

    std::shared_ptr<zeph::protocol::RequestWrapper> request() override {
        if (!request_wrapper) {
            request_wrapper = std::make_shared<ImplRequestWrapper>(message->template create_request<Transaction>());
        }
        return request_wrapper;
    }

    /// A wrapper without a transaction of its own, for receiving requests with handlers.
    std::shared_ptr<zeph::protocol::ResponseWrapper> response() override {
        if (!response_wrapper) {
            response_wrapper = std::make_shared<ImplResponseWrapper>(message->create_response(nullptr));
        }
        return response_wrapper;
    }

protected:
    zeph::protocol::Connection connection;
    std::shared_ptr<zeph::protocol::RequestWrapper> request_wrapper;
    std::shared_ptr<zeph::protocol::ResponseWrapper> response_wrapper;
    std::shared_ptr<M> message;
};

} // namespace native
} // namespace protocol
} // namespace zeph
