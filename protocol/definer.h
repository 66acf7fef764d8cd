#pragma once

#include "formatter/resolver/definer/ConcreteDefiner.h"
#include "protocol/Catalogue.h"

namespace zeph {
namespace protocol {

/// Names the protocol's two transaction lists for the message factory.
struct definer {
    /// List 1: Config, ClientStart and the callback transaction reversed.
    using first = formatter::resolver::definer::ConcreteDefiner<ConfigTransaction, ClientStartTransaction,
                                                                LocalCallbackTransaction>;
    /// List 2: the callback transaction and the Error transaction.
    using second = formatter::resolver::definer::ConcreteDefiner<CallbackTransaction, ErrorTransaction>;
};

} // namespace protocol
} // namespace zeph
