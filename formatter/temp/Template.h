#pragma once

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace temp {

/// A message template.
class Template {
public:
    /// The template itself as its group.
    virtual base::Group& get() = 0;

protected:
    ~Template() = default;
};

} // namespace temp
} // namespace formatter
