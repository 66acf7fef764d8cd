/*
 * Keeps the text behind a shared pointer that both constructors fill, so get always has an object;
 * copies of a SerializedValue share one text.
 */
#include "formatter/base/SerializedValue.h"

namespace formatter {
namespace base {

SerializedValue::SerializedValue() : text(std::make_shared<Text>()) {}

SerializedValue::SerializedValue(const Text& text) : text(std::make_shared<Text>(text)) {}

const Text& SerializedValue::get() const
{
    return *text;
}

void SerializedValue::set(const Text& new_text)
{
    *text = new_text;
}

} // namespace base
} // namespace formatter
