#pragma once

#include "formatter/base/Types.h"
#include "formatter/trans/Processer.h"

namespace formatter {
namespace trans {
namespace processer {

/// The side of a transaction that its holder accepts.
class Response : public Processer {
public:
    /// Parses `data` into the message; 0 when accepted (category and code then hold the accepted
    /// item's pair), else the parser's code.
    virtual int accept(const base::StringTree& data) = 0;

    int category = 0;
    int code = 0;

protected:
    /// accept() of a group processer.
    int accept_group(const base::StringTree& data);
    /// accept() of a complex processer.
    int accept_complex(const base::StringTree& data);
};

} // namespace processer
} // namespace trans
} // namespace formatter
