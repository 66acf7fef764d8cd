#pragma once

#include "formatter/trans/Item.h"

namespace formatter {
namespace trans {
namespace item {

/// The reply template T with the fixed pair (Category, Code).
template <typename T, int Category, int Code>
class ConcreteItem : public Item, public T {
public:
    ConcreteItem() = default;
    ~ConcreteItem() override = default;

    int category() const override { return Category; }
    int code() const override { return Code; }
};

} // namespace item
} // namespace trans
} // namespace formatter
