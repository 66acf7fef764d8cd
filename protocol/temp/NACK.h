#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Reply item: the request was refused.
class NACK : public formatter::temp::group::KeyValue<std::string> {
public:
    NACK();
    ~NACK() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
