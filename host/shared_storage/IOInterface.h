#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeph {
namespace shared_storage {

/// One stored value on some medium.
class IOInterface {
public:
    /// Makes the value exist (empty) when it does not yet.
    virtual void create() = 0;
    /// Deletes the value.
    virtual void remove() = 0;
    /// True when the value exists.
    virtual bool is_created() const = 0;
    /// Replaces the value with `data`; returns the number of bytes written.
    virtual std::size_t write(const std::string_view& data) = 0;
    /// Reads the whole value into `data`; returns the number of bytes read.
    virtual std::size_t read(std::string& data) const = 0;

    virtual ~IOInterface() = default;
};

} // namespace shared_storage
} // namespace zeph
