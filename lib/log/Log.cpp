#include "lib/log/Log.h"

#include <boost/log/attributes/constant.hpp>
#include <boost/log/sources/logger.hpp>
#include <boost/log/sources/record_ostream.hpp>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace lib {
namespace log {

std::mutex Log::mutex;

void Log::log(levels level, const char* format, ...)
{
    std::lock_guard<std::mutex> lock(mutex);

    // A source per call: nothing of the logger outlives the call but Boost.Log's core and sink.
    boost::log::sources::logger_mt logger;

    char buffer[buffer_size];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        throw std::runtime_error("vsnprintf returns '< 0' in Log::log");

    // Attached under the lower-case name the default sink does not read, so every line shows the
    // same severity text whatever the level.
    logger.add_attribute("severity", boost::log::attributes::constant<int>(static_cast<int>(level)));

    boost::log::record record = logger.open_record();
    if (record) {
        boost::log::record_ostream stream(record);
        stream << buffer;
        stream.flush();
        logger.push_record(boost::move(record));
    }
}

} // namespace log
} // namespace lib
