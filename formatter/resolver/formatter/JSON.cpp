#include "formatter/resolver/formatter/JSON.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>
#include <string>

namespace formatter {
namespace resolver {
namespace formatter {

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
    std::istringstream in(bytes.to_string());
    ::formatter::base::StringTree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

} // namespace formatter
} // namespace resolver
} // namespace formatter
