#pragma once

#include <mutex>

namespace lib {
namespace log {

/// The process-wide logger: one synchronous line on standard output per call.
class Log {
public:
    /// Level attached to each message.
    enum levels {
        INFO = 0,  ///< progress and diagnostics
        ERROR = 1, ///< failures
    };

    /// Size of the per-call message buffer; longer messages are cut to one byte less.
    static constexpr unsigned buffer_size = 2000;

    /// Serialises every log call of the process.
    static std::mutex mutex;

    /// Formats a printf-style message and writes it as one line; callable from any thread.
    /// Throws std::runtime_error when the message cannot be formatted.
    static void log(levels level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    Log() = delete;
};

} // namespace log
} // namespace lib
