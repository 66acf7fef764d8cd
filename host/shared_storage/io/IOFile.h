#pragma once

#include <filesystem>
#include <string>

#include "shared_storage/IOInterface.h"
#include "shared_storage/ResourceID.h"

namespace zeph {
namespace shared_storage {
namespace io {

/// A value kept in a file below the user's storage directory
/// (<home>/Library/Application Support/Corvantis/shared_storage/<namespace>/<key>).
class IOFile : public zeph::shared_storage::IOInterface {
public:
    /// The value's file. The home directory is that of the real user id in the user database
    /// (never $HOME). Throws std::runtime_error "Cannot get user home path!" without an entry.
    static std::filesystem::path get_path(const zeph::shared_storage::ResourceID& id);

    /// Creates the parent directory of `path` and the missing ones above it, then sets the parent's
    /// permissions to 0700 (replacing the old bits). Throws std::runtime_error when the parent is not
    /// a directory afterwards, std::filesystem::filesystem_error when the permissions cannot be set.
    static void check_and_prepare_base_path(const std::filesystem::path& path);

    /// Tests only: use `home` in place of the user database's home directory for every later
    /// get_path of the process; an empty text goes back to the user database. Any thread.
    static void set_home_for_tests(const std::string& home);
};

} // namespace io
} // namespace shared_storage
} // namespace zeph
