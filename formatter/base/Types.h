#pragma once

#include "lib/types/MyStringBasic.h"
#include "lib/types/MyVectorBasic.h"

#include <boost/property_tree/ptree.hpp>

namespace formatter {
namespace base {

/// The text type of the message trees: keys and serialized values.
using Text = lib::types::MyStringBasic<char, std::char_traits<char>, std::allocator<char>>;
/// The byte buffer of one message body.
using Bytes = lib::types::MyVectorBasic<char>;
/// The string tree read from and written to JSON.
using StringTree = boost::property_tree::ptree;

} // namespace base
} // namespace formatter
