#pragma once

#include "formatter/base/Value.h"
#include "formatter/base/holder/ConcreteHolder.h"

#include <memory>

namespace formatter {
namespace base {
namespace value {

/// A value with a typed content of type T; `Trait` names its representator and holder view.
/// Copies share the holder and the content.
template <typename T, typename Trait>
class ConcreteValue : public Value {
public:
    using value_type = T;
    using representator_type = typename Trait::representator_type;

    /// The type's empty content; for the template trait not set.
    ConcreteValue() : representator(std::make_shared<representator_type>())
    {
        holder = std::make_shared<holder::ConcreteHolder<T, Trait>>(representator);
    }
    /// The given content; for the template trait set.
    explicit ConcreteValue(const T& content) : ConcreteValue()
    {
        representator->content = content;
        Trait::mark_set(*representator);
    }
    /// A handle that shares `shared_holder` and `shared_representator` (used by the holder).
    ConcreteValue(std::shared_ptr<Holder> shared_holder, std::shared_ptr<representator_type> shared_representator)
        : Value(std::move(shared_holder)), representator(std::move(shared_representator))
    {
    }
    ConcreteValue(const ConcreteValue&) = default;
    ConcreteValue& operator=(const ConcreteValue&) = default;
    ~ConcreteValue() override = default;

    /// A copy of the content, whether set or not.
    virtual T get() const { return representator->content; }
    /// Stores the content (and, for the template trait, marks it set). The text is not touched.
    virtual void set(const T& content)
    {
        representator->content = content;
        Trait::mark_set(*representator);
    }

    /// The shared content object.
    std::shared_ptr<representator_type> get_representator() const { return representator; }

private:
    std::shared_ptr<representator_type> representator;
};

} // namespace value
} // namespace base
} // namespace formatter
