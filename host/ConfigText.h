#pragma once

#include <string>

#include "formatter/temp/group/KeyValue.h"

namespace zeph {

/// The Config request as the program takes it in: the same four keys, each taken as text. The
/// protocol's own template wants "width" and "heigth" as 32-bit decimals, and a request whose
/// size is not one fits no transaction and would never be answered; with this one it is, and the
/// receiver reads the size itself.
class ConfigText : public formatter::temp::group::KeyValue<std::string> {
public:
    ConfigText();
    ~ConfigText() override;
};

} // namespace zeph
