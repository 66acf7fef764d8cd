#pragma once

#include <filesystem>
#include <fstream>

#include "shared_storage/ResourceID.h"
#include "shared_storage/io/IOFile.h"

namespace zeph {
namespace shared_storage {
namespace io {

/// One value stored raw in one file; every operation opens the file, works and closes it again.
/// Not locked: one object is used by one thread (the renderer thread) at a time.
class IORawFile : public IOFile {
public:
    /// The value of `id`; the ID's texts must outlive the object.
    explicit IORawFile(const zeph::shared_storage::ResourceID& id);
    ~IORawFile() override = default;

    /// Nothing when the path exists (of any type); otherwise prepares the namespace directory
    /// (0700) and creates an empty file. Throws "Cannot create storage!" when it cannot be made.
    void create() override;
    /// Deletes the path; throws "Cannot remove resource!" when nothing was deleted.
    void remove() override;
    /// True when the path exists (of any type); throws "Cannot check storage validity" when its
    /// status cannot be read.
    bool is_created() const override;
    /// Replaces the file's content in one step (a failed write leaves the old content). Throws "Not
    /// valid storage for write!" when the value does not exist, "Cannot open storage for writing"
    /// when it cannot be written.
    std::size_t write(const std::string_view& data) override;
    /// Reads the whole file into `data`. Throws "Not valid storage for read!" when the value does not
    /// exist, "Cannot open storage for reading" when it is no readable file.
    std::size_t read(std::string& data) const override;

private:
    // is_created() for a path already looked up (the home directory is read from the user
    // database on every get_path).
    static bool exists_at(const std::filesystem::path& path);

    zeph::shared_storage::ResourceID id;
    mutable std::ifstream input;
    std::ofstream output;
};

} // namespace io
} // namespace shared_storage
} // namespace zeph
