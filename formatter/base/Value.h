#pragma once

#include <memory>

namespace formatter {
namespace base {

class Holder;

/// A template value: a typed form and a serialized text form, converted by its holder.
class Value {
public:
    virtual ~Value() = default;

    /// The value's holder (the same object every time).
    virtual std::shared_ptr<Holder> get_holder() const;
    /// Whether the value may be sent; plain values always may.
    virtual bool valid() const;

protected:
    Value() = default;
    explicit Value(std::shared_ptr<Holder> holder) : holder(std::move(holder)) {}
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;

    std::shared_ptr<Holder> holder;
};

} // namespace base
} // namespace formatter
