/*
 * Works out where a value's file lies and makes its directory ready for the class that reads and
 * writes it. get_path prefers the home set for tests and otherwise asks the user database;
 * check_and_prepare_base_path takes the resulting path and must run before the file is created.
 * The test home belongs to the whole process, so a mutex guards each access to it.
 */
#include "shared_storage/io/IOFile.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zeph {
namespace shared_storage {
namespace io {

namespace {

std::mutex& test_home_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& test_home() {
    static std::string home;
    return home;
}

// The home directory of the real user id as the user database gives it; empty without an entry.
std::string user_database_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // ERANGE means that the entry did not fit, so the buffer is doubled and the lookup repeated.
    // The strings of `entry` lie in this buffer, which is why the result is returned as a copy.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return std::string();
    return found->pw_dir;
}

} // namespace

std::filesystem::path IOFile::get_path(const zeph::shared_storage::ResourceID& id) {
    std::string home;
    {
        std::lock_guard<std::mutex> lock(test_home_mutex());
        home = test_home();
    }
    if (home.empty()) home = user_database_home();
    if (home.empty()) throw std::runtime_error("Cannot get user home path!");
    return std::filesystem::path(home) / "Library" / "Application Support" / "Corvantis" / "shared_storage" /
           std::string(id.get_namespace()) / std::string(id.get_key());
}

void IOFile::check_and_prepare_base_path(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    std::error_code error;
    const bool created = std::filesystem::create_directories(parent, error);
    // create_directories also returns false for a directory that was already there, so only a
    // parent that is still no directory counts as an error.
    if (!created && !std::filesystem::is_directory(parent, error))
        throw std::runtime_error(
            "Cannot create base directory for secure storage. File already exist and it's not a directory!");
    std::filesystem::permissions(parent, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

void IOFile::set_home_for_tests(const std::string& home) {
    std::lock_guard<std::mutex> lock(test_home_mutex());
    test_home() = home;
}

} // namespace io
} // namespace shared_storage
} // namespace zeph
