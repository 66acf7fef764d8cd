#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Request of the Error transaction: an error text and its code.
class Error : public formatter::temp::group::KeyValue<std::string> {
public:
    Error();
    ~Error() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
