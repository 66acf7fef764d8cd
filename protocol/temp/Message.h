#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Reply item: the answering callback's own code and text.
class Message : public formatter::temp::group::KeyValue<std::string> {
public:
    Message();
    ~Message() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
