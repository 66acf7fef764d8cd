/*
 * Defines the ids of three message classes that the header only forward-declares, by naming their
 * transaction types from the catalogue directly.
 */
#include "protocol/MessageIdStatic.h"

#include <iostream>

#include "protocol/Catalogue.h"

namespace zeph {
namespace protocol {

namespace {
template <class Transaction>
std::string transaction_id() {
    return formatter::trans::holder::ConcreteTransactionHolder<Transaction>::static_id();
}
} // namespace

std::string MessageIdStatic<message::Error>::id() {
    return transaction_id<ErrorTransaction>();
}

std::string MessageIdStatic<message::RemoteCallback>::id() {
    return transaction_id<CallbackTransaction>();
}

std::string MessageIdStatic<message::LocalCallback>::id() {
    // The id is computed once, so the printed and returned texts agree.
    const std::string text = transaction_id<LocalCallbackTransaction>();
    std::cout << "CLIENTT CLocalID: " << text << std::endl;
    return text;
}

} // namespace protocol
} // namespace zeph
