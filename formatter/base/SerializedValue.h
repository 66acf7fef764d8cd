#pragma once

#include "formatter/base/Types.h"

#include <memory>

namespace formatter {
namespace base {

/// The serialized text form of a template value.
class SerializedValue {
public:
    /// An empty text.
    SerializedValue();
    /// A copy of `text`.
    explicit SerializedValue(const Text& text);
    virtual ~SerializedValue() = default;

    /// The current text.
    virtual const Text& get() const;
    /// Replaces the text with a copy of `text`.
    virtual void set(const Text& text);

private:
    std::shared_ptr<Text> text;
};

} // namespace base
} // namespace formatter
