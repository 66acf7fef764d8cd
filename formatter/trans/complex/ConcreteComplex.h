#pragma once

#include "formatter/base/Group.h"
#include "formatter/trans/Complex.h"

#include <memory>

namespace formatter {
namespace trans {
namespace complex {

/// A reply made of the item Default and the OneOf group Alternatives.
template <typename Default, typename Alternatives>
class ConcreteComplex : public Complex {
public:
    ConcreteComplex() : default_item(std::make_shared<Default>()), alternatives(std::make_shared<Alternatives>()) {}
    ~ConcreteComplex() override = default;

    std::shared_ptr<base::Group> get_default() override { return default_item; }
    std::shared_ptr<base::Group> result() override { return alternatives; }

    std::shared_ptr<base::Group> default_item;
    std::shared_ptr<base::Group> alternatives;
};

} // namespace complex
} // namespace trans
} // namespace formatter
