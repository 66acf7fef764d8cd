#pragma once

#include <memory>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace trans {
class Complex;

/// One side's message of a transaction. A group processer sets `group`, a complex processer
/// `complex`; a reversed holder overwrites both to share another processer's message.
class Processer {
public:
    virtual ~Processer() = default;

    /// The message, shared, never copied.
    virtual std::shared_ptr<base::Group> result() = 0;

    std::shared_ptr<Complex> complex;
    std::shared_ptr<base::Group> group;
};

} // namespace trans
} // namespace formatter
