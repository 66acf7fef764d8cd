#include "shared_storage/io/IORawFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace zeph {
namespace shared_storage {
namespace io {

IORawFile::IORawFile(const zeph::shared_storage::ResourceID& id) : id(id) {}

void IORawFile::create() {
    const std::filesystem::path path = get_path(id);
    if (exists_at(path)) return;
    check_and_prepare_base_path(path);
    // Appending creates the file empty, and never empties a value another process made meanwhile.
    output.open(path, std::ios::binary | std::ios::out | std::ios::app);
    if (!output.is_open()) throw std::runtime_error("Cannot create storage!");
    output.close();
}

void IORawFile::remove() {
    std::error_code error;
    if (!std::filesystem::remove(get_path(id), error)) throw std::runtime_error("Cannot remove resource!");
}

bool IORawFile::is_created() const { return exists_at(get_path(id)); }

bool IORawFile::exists_at(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return false;
    if (error) throw std::runtime_error("Cannot check storage validity");
    return true;
}

std::size_t IORawFile::write(const std::string_view& data) {
    const std::filesystem::path path = get_path(id);
    if (!exists_at(path)) throw std::runtime_error("Not valid storage for write!");
    // Only a regular file is a value: a directory cannot be opened, and a pipe or device found at
    // the path would block the renderer thread or swallow the data.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("Cannot open storage for writing");
    // The value must be writable as it stands; opening it without truncation keeps its content.
    output.open(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!output.is_open()) throw std::runtime_error("Cannot open storage for writing");
    output.close();

    // The new content goes into a file of its own beside the value, which then replaces the value
    // in one step: a write that fails (disk full, size limit) leaves the old value as it was, and
    // another render process never reads half a value. Its name is short whatever the key's length
    // (a key may use the whole file-name limit), and keys hold no dot, so no value is ever named
    // like it.
    std::string temporary = (path.parent_path() / ".put.XXXXXX").string();
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) throw std::runtime_error("Cannot open storage for writing");
    ::close(descriptor);
    std::filesystem::permissions(temporary, std::filesystem::status(path, error).permissions(),
                                 std::filesystem::perm_options::replace, error);
    output.open(temporary, std::ios::binary | std::ios::out | std::ios::trunc);
    bool written = output.is_open();
    if (written) {
        output.write(data.data(), static_cast<std::streamsize>(data.size()));
        output.flush();
        written = static_cast<bool>(output);
        output.close();
        written = written && !output.fail();
    }
    if (written) {
        std::filesystem::rename(temporary, path, error);
        written = !error;
    }
    if (!written) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("Cannot open storage for writing");
    }
    return data.size();
}

std::size_t IORawFile::read(std::string& data) const {
    const std::filesystem::path path = get_path(id);
    if (!exists_at(path)) throw std::runtime_error("Not valid storage for read!");
    // Linux opens a directory for reading, and its "size" is no byte count; a pipe would block the
    // renderer thread: only a regular file (or a link to one) is a value that can be read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("Cannot open storage for reading");
    input.open(path, std::ios::binary | std::ios::in);
    if (!input.is_open()) throw std::runtime_error("Cannot open storage for reading");
    input.seekg(0, std::ios::end);
    const std::streamoff end = input.tellg();
    if (end < 0) {
        input.close();
        throw std::runtime_error("Cannot open storage for reading");
    }
    const std::size_t size = static_cast<std::size_t>(end);
    data.resize(size);
    input.seekg(0, std::ios::beg);
    input.read(data.data(), static_cast<std::streamsize>(size));
    const std::size_t count = static_cast<std::size_t>(input.gcount());
    input.close();
    input.clear();
    // A file that shrank meanwhile gives what could be read.
    data.resize(count);
    return count;
}

} // namespace io
} // namespace shared_storage
} // namespace zeph
