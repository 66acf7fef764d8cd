#pragma once

#include <string>

#include "protocol/RequestWrapper.h"
#include "protocol/native/ImplMessage.h"

namespace zeph {
namespace protocol {
namespace native {

/// A message whose request is the callback template ("function_name", "argument").
template <class M, class Transaction>
class CallbackMessage : public ImplMessage<M, Transaction> {
public:
    using ImplMessage<M, Transaction>::ImplMessage;

    /// Sets "function_name" of the request.
    void set_function_name(const std::string& value) { this->request()->set_string("function_name", value); }
    /// Sets "argument" of the request.
    void set_argument(const std::string& value) { this->request()->set_string("argument", value); }
};

} // namespace native
} // namespace protocol
} // namespace zeph
