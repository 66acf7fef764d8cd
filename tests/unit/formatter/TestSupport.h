#pragma once

// Small helpers shared by the message framework's tests.

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>
#include <string>

namespace ftest {

/// The string tree of a JSON text.
inline boost::property_tree::ptree tree_of(const std::string& json)
{
    std::istringstream in(json);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

} // namespace ftest
