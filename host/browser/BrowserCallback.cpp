/*
 * Logs a message together with the virtual name(), which identifies the function it came from.
 */
#include "browser/BrowserCallback.h"

#include "lib/log/Log.h"

namespace zeph {
namespace browser {

void BrowserCallback::log(const std::string& message)
{
    lib::log::Log::log(lib::log::Log::ERROR, "%s: LocalCallback (%s) %s", "log", name().c_str(), message.c_str());
}

} // namespace browser
} // namespace zeph
