/*
 * Passes each notification on as a request to close all browser windows; without a browser it does
 * nothing.
 */
#include "ConnectionClosed.h"

#include "browser/Browser.h"

namespace zeph {

ConnectionClosed::ConnectionClosed(std::shared_ptr<zeph::browser::Browser> browser) : browser(std::move(browser)) {}

bool ConnectionClosed::notify()
{
    if (browser)
        browser->close_all_browsers(false);
    return false;
}

} // namespace zeph
