#pragma once

#include "formatter/trans/processer/Response.h"

#include <memory>

namespace formatter {
namespace trans {
namespace processer {

/// The accepted message of a template or item T.
template <typename T>
class ResponseForGroup : public Response {
public:
    ResponseForGroup() { group = std::make_shared<T>(); }
    std::shared_ptr<base::Group> result() override { return group; }
    int accept(const base::StringTree& data) override { return accept_group(data); }
};

} // namespace processer
} // namespace trans
} // namespace formatter
