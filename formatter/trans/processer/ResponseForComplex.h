#pragma once

#include "formatter/trans/Complex.h"
#include "formatter/trans/processer/Response.h"

#include <memory>

namespace formatter {
namespace trans {
namespace processer {

/// The accepted message of a complex C: its alternatives group.
template <typename C>
class ResponseForComplex : public Response {
public:
    ResponseForComplex() { complex = std::make_shared<C>(); }
    std::shared_ptr<base::Group> result() override { return complex ? complex->result() : nullptr; }
    int accept(const base::StringTree& data) override { return accept_complex(data); }
};

} // namespace processer
} // namespace trans
} // namespace formatter
