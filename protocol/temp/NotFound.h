#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Reply item: the requested function is unknown.
class NotFound : public formatter::temp::group::KeyValue<std::string> {
public:
    NotFound();
    ~NotFound() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
