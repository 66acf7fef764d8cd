#pragma once
/// A throw-away home directory for the store.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ChildProcess.h"
#include "shared_storage/io/IOFile.h"

namespace tavrin::test {

/// A new empty directory that the store uses as the user's home while the object lives.
class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/tavrin-storage-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr) home_ = made;
        zeph::shared_storage::io::IOFile::set_home_for_tests(home_.string());
    }
    ~TempHome() {
        zeph::shared_storage::io::IOFile::set_home_for_tests("");
        std::error_code error;
        // Directories a test left without permissions must not keep their content.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 home_, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                         error);
        }
        std::filesystem::remove_all(home_, error);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& home() const { return home_; }
    /// The directory that holds the namespaces.
    std::filesystem::path storage() const {
        return home_ / "Library" / "Application Support" / "Corvantis" / "shared_storage";
    }

private:
    std::filesystem::path home_;
};

} // namespace tavrin::test
