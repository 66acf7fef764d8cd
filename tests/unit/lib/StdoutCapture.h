#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace lib_test {

/// Sends everything written to file descriptor 1 into a temporary file until stop().
/// Used both to read log lines back and to keep bulky transfer logs out of the test output.
class StdoutCapture {
public:
    StdoutCapture()
    {
        char name[] = "/tmp/tavrin-lib-stdout-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("mkstemp failed");
        path = name;
        std::fflush(stdout);
        std::cout.flush();
        saved = ::dup(1);
        ::dup2(fd, 1);
        ::close(fd);
    }

    ~StdoutCapture()
    {
        stop();
        ::unlink(path.c_str());
    }

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    /// Restores standard output and returns what was written meanwhile.
    std::string stop()
    {
        if (saved >= 0) {
            std::fflush(stdout);
            std::cout.flush();
            ::dup2(saved, 1);
            ::close(saved);
            saved = -1;
            std::ifstream in(path, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
            echo_test_output();
        }
        return text;
    }

private:
    // GoogleTest reports failures on standard output too; hand those lines on so that a failing
    // check inside a capture stays visible. Log lines and "STATE: " lines stay captured.
    void echo_test_output() const
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[2", 0) == 0 || line.rfind("STATE: ", 0) == 0)
                continue;
            std::cout << line << '\n';
        }
        std::cout.flush();
    }

    std::string path;
    std::string text;
    int saved = -1;
};

} // namespace lib_test
