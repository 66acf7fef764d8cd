#pragma once

#include "formatter/base/group/Array.h"
#include "formatter/temp/Template.h"

namespace formatter {
namespace temp {
namespace group {

/// Base of array message templates: the constructor of a template sets its elements.
class Array : public base::group::Array, public Template {
public:
    Array() = default;
    ~Array() override = default;

    base::Group& get() override;
};

} // namespace group
} // namespace temp
} // namespace formatter
