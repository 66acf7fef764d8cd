#pragma once

#include "formatter/trans/processer/Request.h"

#include <memory>

namespace formatter {
namespace trans {
namespace processer {

/// The sent message of a template or item T.
template <typename T>
class RequestForGroup : public Request {
public:
    RequestForGroup() { group = std::make_shared<T>(); }
    std::shared_ptr<base::Group> result() override { return group; }
};

} // namespace processer
} // namespace trans
} // namespace formatter
