#pragma once

#include <string>

#include "formatter/trans/holder/ConcreteTransactionHolder.h"

namespace zeph {
namespace protocol {

namespace message {
class Error;
class RemoteCallback;
class LocalCallback;
} // namespace message

/// The wire id of the transaction of message class M (its `transaction_type`).
template <class M>
struct MessageIdStatic {
    /// The transaction id text.
    static std::string id() {
        return formatter::trans::holder::ConcreteTransactionHolder<typename M::transaction_type>::static_id();
    }
};

/// The Error transaction's id.
template <>
struct MessageIdStatic<message::Error> {
    /// The Error transaction's id.
    static std::string id();
};

/// The callback transaction's id.
template <>
struct MessageIdStatic<message::RemoteCallback> {
    /// The callback transaction's id.
    static std::string id();
};

/// The callback transaction's id, announced on standard output.
template <>
struct MessageIdStatic<message::LocalCallback> {
    /// The callback transaction's id; writes "CLIENTT CLocalID: " and the id on every call.
    static std::string id();
};

} // namespace protocol
} // namespace zeph
