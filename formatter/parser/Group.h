#pragma once

#include "formatter/base/Group.h"
#include "formatter/parser/Iterator.h"
#include "formatter/parser/Parser.h"

namespace formatter {
namespace parser {

/// A group made of a row of elements, each parsed on its own against the same received tree.
/// Invalid (not sendable) until marked valid.
class Group : public base::Group {
public:
    ~Group() override = default;

    /// The valid flag.
    bool valid() const override;
    /// Sets the valid flag.
    virtual void mark_as_valid();
    /// An iterator on the first element.
    virtual Iterator begin() = 0;
    /// A handle on a new default parser.
    virtual Parser parser();
    /// 0: every element must fit; 1: at least one element must fit.
    virtual int error_handle();

private:
    bool valid_flag = false;
};

} // namespace parser
} // namespace formatter
