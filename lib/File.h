#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>

namespace lib {

/// File-system helpers.
class File {
public:
    using time_point = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    /// Removes the entries of `dir` (not recursively) last written before `t`, in whole seconds.
    /// Returns the number removed, -1 when `dir` does not exist, -2 when it is not a directory,
    /// -30 on a file-system error (entries removed before it stay removed). Never throws.
    static int remove_files_older_than(const boost::filesystem::path& dir, const time_point& t);

    File() = delete;
};

} // namespace lib
