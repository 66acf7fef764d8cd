#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Reply item: the request was accepted.
class ACK : public formatter::temp::group::KeyValue<std::string> {
public:
    ACK();
    ~ACK() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
