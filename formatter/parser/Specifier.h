#pragma once

#include "formatter/parser/specifier/TypeSwitch.h"
#include "formatter/temp/select/PrioritySelect.h"

#include <string>

namespace formatter {
namespace parser {

/// A selector that can turn into the cursor of a modifier (see as()).
class Specifier : public temp::select::PrioritySelect<std::string> {
public:
    using PrioritySelect::PrioritySelect;
    Specifier() = default;
    /// Takes over the selection of `other`.
    Specifier(const temp::select::PrioritySelect<std::string>& other) : PrioritySelect(other) {}

    /// The sub-group or value of `key`, or nothing.
    Specifier find(const std::string& key) const { return Specifier(PrioritySelect::find(key)); }

    /// The cursor of `Modifier` on this selection, e.g. as<modifier::OneOf<>>().
    template <typename Modifier>
    typename specifier::TypeSwitch<Modifier>::switch_type as() const
    {
        return typename specifier::TypeSwitch<Modifier>::switch_type(*this);
    }
};

} // namespace parser
} // namespace formatter

#include "formatter/parser/specifier/OneOf.h"
