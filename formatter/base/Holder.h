#pragma once

#include <memory>

namespace formatter {
namespace base {

class SerializedValue;
class Value;

/// Converts a value between its typed and its serialized form, on request only.
class Holder {
public:
    /// The shared serialized form (the same object every time).
    virtual std::shared_ptr<SerializedValue> get_serialized() = 0;
    /// A new value object that shares the owner's holder and content.
    virtual std::shared_ptr<Value> get_concrete() = 0;
    /// A new, independent value with a copy of the owner's content and set flag.
    virtual std::shared_ptr<Value> clone_concrete() const = 0;
    /// A new serialized value holding a copy of the current text.
    virtual std::shared_ptr<SerializedValue> clone_serialized() const = 0;
    /// Reads the text into the typed form; false when the text cannot be converted.
    virtual bool update_concrete_from_serialized() = 0;
    /// Writes the typed form into the text; false when it cannot be converted.
    virtual bool update_serialized_from_concrete() = 0;
    virtual ~Holder() = default;
};

} // namespace base
} // namespace formatter
