/*
 * Converts between string trees and JSON text with Boost.PropertyTree, whose reader recurses on
 * nested input. For that reason unserialize() first runs a flat, non-recursive scan over the bytes
 * and parses only what passes the depth limit.
 */
#include "formatter/resolver/formatter/JSON.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <stdexcept>
#include <string>

namespace formatter {
namespace resolver {
namespace formatter {

// Before C++17 a static constexpr member needs this definition as soon as it is bound to a
// reference.
constexpr unsigned JSON::max_depth;

namespace {

// Rejects texts whose objects and arrays nest deeper than `limit` (brackets inside strings do
// not count).
void check_depth(const ::formatter::base::Bytes& bytes, unsigned limit)
{
    unsigned depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Inside a string only its end matters. An escaped quote does not end it: in "a\"[" the
        // backslash sets escaped, the quote clears it, and the bracket is not counted.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 64, the 64th open bracket passes and the 65th throws.
            if (++depth > limit)
                throw std::runtime_error("JSON text nested too deeply");
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The depth guard keeps a stray closing bracket from wrapping the unsigned count;
            // malformed text is left for the parser to reject.
            --depth;
        }
    }
}

} // namespace

::formatter::base::Bytes JSON::serialize(const ::formatter::base::StringTree& tree)
{
    std::ostringstream out;
    boost::property_tree::write_json(out, tree, false);
    ::formatter::base::Bytes bytes;
    bytes = out.str();
    return bytes;
}

::formatter::base::StringTree JSON::unserialize(const ::formatter::base::Bytes& bytes)
{
    check_depth(bytes, max_depth);
    std::istringstream in(bytes.to_string());
    ::formatter::base::StringTree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

} // namespace formatter
} // namespace resolver
} // namespace formatter
