#pragma once

#include "formatter/parser/Group.h"
#include "formatter/parser/Iterator.h"
#include "formatter/parser/Specifier.h"

#include <memory>
#include <stdexcept>

namespace formatter {
namespace parser {
namespace specifier {

/// The cursor on a OneOf group: choose<T>() fills the group from its alternative of class T.
class OneOf {
public:
    /// Holds a copy of `selection`.
    explicit OneOf(const Specifier& selection) : selection(selection) {}

    /// Appends copies of the values of the first alternative of class T to the OneOf group, marks
    /// it valid and returns a specifier on it. Throws when no group is selected, when it is no
    /// parser group, or when no alternative is of class T (the group is then unchanged).
    template <typename T>
    Specifier choose()
    {
        Specifier result(selection);
        auto selected = result.get_group();
        if (!selected)
            throw std::runtime_error("OneOf: Ou, group is empty!");
        auto parser_group = std::dynamic_pointer_cast<Group>(selected);
        if (!parser_group)
            throw std::runtime_error("OU, Bad prototype for 'choose'");
        for (Iterator it = parser_group->begin(); !it.end(); it = it.next()) {
            auto alternative = it.data();
            if (dynamic_cast<const T*>(alternative.get()) != nullptr) {
                parser_group->base::Group::operator=(*alternative);
                parser_group->mark_as_valid();
                return result;
            }
        }
        throw std::runtime_error("Cannot find valid object for type T");
    }

private:
    Specifier selection;
};

} // namespace specifier
} // namespace parser
} // namespace formatter
