/*
 * Deletes the entries directly inside one directory that were last written before a cut-off, and
 * reports the outcome as a count or a negative code.
 */
#include "lib/File.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <ctime>

namespace lib {

int File::remove_files_older_than(const boost::filesystem::path& dir, const time_point& t)
{
    namespace fs = boost::filesystem;
    try {
        boost::system::error_code ec;
        const fs::file_status status = fs::status(dir, ec);
        if (!fs::exists(status) || status.type() == fs::status_error)
            return -1;
        if (!fs::is_directory(status))
            return -2;
        // The cast drops the microseconds: with t at 100.9 s the cut-off is 100, so an entry
        // written in second 100 stays.
        const std::time_t cut_off = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
        int removed = 0;
        for (fs::directory_iterator it(dir), end; it != end; ++it) {
            if (fs::last_write_time(it->path()) < cut_off) {
                fs::remove(it->path());
                ++removed;
            }
        }
        return removed;
    } catch (const fs::filesystem_error&) {
        return -30;
    }
}

} // namespace lib
