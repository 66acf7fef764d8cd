#pragma once

namespace formatter {
namespace parser {
namespace modifier {
template <typename... Alternatives>
class OneOf;
} // namespace modifier

namespace specifier {
class OneOf;

/// Maps a modifier tag to its cursor class.
template <typename Modifier>
struct TypeSwitch;

/// OneOf<> (the empty OneOf, a tag) selects the OneOf cursor.
template <>
struct TypeSwitch<modifier::OneOf<>> {
    using switch_type = OneOf;
};

} // namespace specifier
} // namespace parser
} // namespace formatter
