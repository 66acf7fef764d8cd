#pragma once

#include "formatter/base/Holder.h"
#include "formatter/base/SerializedValue.h"

#include <memory>

namespace formatter {
namespace base {
namespace holder {

/// The holder of a ConcreteValue<T, Trait>: converts through Trait's bridge.
///
/// The holder works on the owner's shared content object rather than on the owner itself, so a
/// holder (and every handle that shares it) stays usable whichever handle of the value goes first.
template <typename T, typename Trait>
class ConcreteHolder : public Holder, public std::enable_shared_from_this<ConcreteHolder<T, Trait>> {
public:
    using representator_type = typename Trait::representator_type;
    using concrete_type = typename Trait::concrete_type;

    /// A holder over `representator` with an empty text.
    explicit ConcreteHolder(std::shared_ptr<representator_type> representator)
        : representator(std::move(representator)), serialized(std::make_shared<SerializedValue>())
    {
    }

    std::shared_ptr<SerializedValue> get_serialized() override { return serialized; }

    std::shared_ptr<Value> get_concrete() override
    {
        return std::make_shared<concrete_type>(this->shared_from_this(), representator);
    }

    std::shared_ptr<Value> clone_concrete() const override
    {
        auto clone = std::make_shared<concrete_type>();
        *clone->get_representator() = *representator;
        return clone;
    }

    std::shared_ptr<SerializedValue> clone_serialized() const override
    {
        return std::make_shared<SerializedValue>(serialized->get());
    }

    bool update_concrete_from_serialized() override
    {
        bool error = false;
        T content = bridge.serialized_to_concrete(serialized->get(), error);
        if (error)
            return false;
        representator->content = content;
        Trait::mark_set(*representator);
        return true;
    }

    bool update_serialized_from_concrete() override
    {
        bool error = false;
        Text text = bridge.concrete_to_serialized(representator->content, error);
        if (error)
            return false;
        serialized->set(text);
        return true;
    }

private:
    std::shared_ptr<representator_type> representator;
    std::shared_ptr<SerializedValue> serialized;
    typename Trait::bridge_type bridge;
};

} // namespace holder
} // namespace base
} // namespace formatter
