#pragma once

namespace formatter {
namespace trans {

/// A reply that carries a fixed category and code.
class Item {
public:
    virtual int category() const = 0;
    virtual int code() const = 0;
};

} // namespace trans
} // namespace formatter
