/*
 * Builds a fresh directory under /tmp, links the resources and test pages into it, and removes it
 * on destruction.
 */
#include "WorkDir.h"

#include <stdlib.h>

#include <filesystem>

namespace tavrin_e2e {

WorkDir::WorkDir()
{
    char pattern[] = "/tmp/tavrin-e2e.XXXXXX";
    path = mkdtemp(pattern);
    namespace fs = std::filesystem;
    // The program serves client:/// URLs from below its working directory.
    fs::create_directory_symlink(fs::path(TAVRIN_SOURCE_DIR) / "resources", fs::path(path) / "resources");
    fs::create_directory_symlink(fs::path(TAVRIN_E2E_PAGES), fs::path(path) / "e2e");
    cache = path + "/cache";
    fs::create_directory(cache);
}

WorkDir::~WorkDir()
{
    std::error_code ignored;
    // Symbolic links are removed without being followed, so the linked source directories keep
    // their contents.
    std::filesystem::remove_all(path, ignored);
}

} // namespace tavrin_e2e
