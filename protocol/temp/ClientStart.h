#pragma once

#include <string>

#include "formatter/temp/group/Array.h"

namespace zeph {
namespace protocol {
namespace temp {

/// Request of the ClientStart transaction, which ends the program's configuration loop.
class ClientStart : public formatter::temp::group::Array {
public:
    ClientStart();
    ~ClientStart() override;
};

} // namespace temp
} // namespace protocol
} // namespace zeph
