#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Request of the Config transaction: the browser window's start URL, cache directory and size.
class Config : public formatter::temp::group::KeyValue<std::string> {
public:
    Config();
    ~Config() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
