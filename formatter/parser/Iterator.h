#pragma once

#include <memory>

namespace formatter {
namespace base {
class Group;
} // namespace base

namespace parser {

/// The iterator interface over a parser group's elements and a handle on an implementation.
/// Iterators never move: next() returns an iterator on the following position.
class Iterator {
public:
    /// A handle on nothing; end() is true.
    Iterator() = default;
    /// A handle on `implementation`.
    explicit Iterator(std::shared_ptr<Iterator> implementation) : implementation(std::move(implementation)) {}
    Iterator(const Iterator&) = default;
    Iterator& operator=(const Iterator&) = default;
    virtual ~Iterator() = default;

    /// An iterator on the following position.
    virtual Iterator next() const;
    /// The element at the position.
    virtual std::shared_ptr<base::Group> data() const;
    /// True at the end position.
    virtual bool end() const;

private:
    std::shared_ptr<Iterator> implementation;
};

} // namespace parser
} // namespace formatter
