#pragma once

#include "formatter/trans/Complex.h"
#include "formatter/trans/processer/Request.h"

#include <memory>

namespace formatter {
namespace trans {
namespace processer {

/// The sent message of a complex C: its alternatives group.
template <typename C>
class RequestForComplex : public Request {
public:
    RequestForComplex() { complex = std::make_shared<C>(); }
    std::shared_ptr<base::Group> result() override { return complex ? complex->result() : nullptr; }
};

} // namespace processer
} // namespace trans
} // namespace formatter
