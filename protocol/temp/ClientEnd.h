#pragma once

#include <string>

#include "formatter/temp/group/Array.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Reply item declared for ClientStart.
class ClientEnd : public formatter::temp::group::Array {
public:
    ClientEnd();
    ~ClientEnd() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
