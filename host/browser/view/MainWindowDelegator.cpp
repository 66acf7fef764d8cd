/*
 * Answers window size and start URL by reading the session's configuration at each call and
 * caching nothing here, so a missing session yields the fallbacks instead of a crash.
 */
#include "browser/view/MainWindowDelegator.h"

#include "browser/BrowserSession.h"

namespace zeph {
namespace browser {
namespace view {

int MainWindowDelegator::get_width()
{
    return session ? session->config.width : default_length;
}

int MainWindowDelegator::get_heigth()
{
    return session ? session->config.height : default_length;
}

std::string MainWindowDelegator::get_default_url()
{
    return session ? session->config.url : std::string();
}

} // namespace view
} // namespace browser
} // namespace zeph
