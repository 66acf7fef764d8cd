#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Request of both callback directions: the function to call and its one text argument.
class RemoteCallback : public formatter::temp::group::KeyValue<std::string> {
public:
    RemoteCallback();
    ~RemoteCallback() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
