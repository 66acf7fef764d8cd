#include "formatter/resolver/formatter/JSON.h"

#include <boost/property_tree/json_parser.hpp>

#include <istream>
#include <sstream>
#include <streambuf>
#include <stdexcept>
#include <string>

namespace formatter {
namespace resolver {
namespace formatter {

constexpr unsigned JSON::max_depth;
constexpr std::size_t JSON::max_values;

namespace {

// Rejects texts whose objects and arrays nest deeper than `depth_limit` or that hold more than
// `value_limit` values, in one pass over the bytes and before the tree is built (brackets and
// commas inside strings do not count). For well-formed text the count is exact: the top value,
// one for every comma, and one for the first entry of every container that is not empty.
void check_bounds(const ::formatter::base::Bytes& bytes, unsigned depth_limit, std::size_t value_limit)
{
    unsigned depth = 0;
    std::size_t values = 1;
    bool in_string = false;
    bool escaped = false;
    bool just_opened = false;
    for (const char c : bytes) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (just_opened) {
            just_opened = false;
            if (c != '}' && c != ']')
                ++values;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > depth_limit)
                throw std::runtime_error("JSON text nested too deeply");
            just_opened = true;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',') {
            ++values;
        }
        if (values > value_limit)
            throw std::runtime_error("JSON text holds too many values");
    }
}

// The bytes as a read-only stream without copying them.
class ByteStreamBuffer : public std::streambuf {
public:
    explicit ByteStreamBuffer(const ::formatter::base::Bytes& bytes)
    {
        // The reader only reads: the buffer's get area never writes through this pointer.
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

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
    check_bounds(bytes, max_depth, max_values);
    ByteStreamBuffer buffer(bytes);
    std::istream in(&buffer);
    ::formatter::base::StringTree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

} // namespace formatter
} // namespace resolver
} // namespace formatter
