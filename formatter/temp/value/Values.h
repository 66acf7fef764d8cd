#pragma once

#include "formatter/base/Trait.h"
#include "formatter/base/type_bridge/ConcreteTypeBridge.h"
#include "formatter/base/value/ConcreteValue.h"
#include "formatter/temp/Trait.h"
#include "formatter/temp/value/ConcreteValue.h"

#include <string>

namespace formatter {
namespace temp {
namespace value {

/// String values of templates and every key given as text.
using StringValue =
    ConcreteValue<std::string, temp::Trait<std::string, base::type_bridge::ConcreteTypeBridge<std::string>>>;
/// Integer values of templates.
using IntValue = ConcreteValue<int, temp::Trait<int, base::type_bridge::ConcreteTypeBridge<int>>>;
/// The array key counter's value; never stored in a template.
using UnsignedValue =
    base::value::ConcreteValue<unsigned int, base::Trait<unsigned int, base::type_bridge::ConcreteTypeBridge<unsigned int>>>;

} // namespace value
} // namespace temp
} // namespace formatter
