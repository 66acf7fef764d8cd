#pragma once
/// A working directory for the program under test.

#include <string>

namespace tavrin_e2e {

/// A working directory for the program: the real resources/ and the test pages as e2e/.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    std::string path;
    std::string cache; ///< an absolute cache path inside it
};

} // namespace tavrin_e2e
