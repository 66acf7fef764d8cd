#pragma once

#include <list>
#include <memory>
#include <mutex>

#include "include/cef_browser.h"

namespace zeph {
namespace browser {
namespace helper {

/// The open browsers in creation order, with the mutex that close_all_browsers holds. The list is
/// read and changed on CEF's UI thread only.
class BrowserList {
public:
    /// An empty list and its mutex.
    BrowserList() : mutex_(std::make_shared<std::mutex>()) {}

    /// The browsers, oldest first.
    std::list<CefRefPtr<CefBrowser>>& browsers() { return browsers_; }
    /// The list's mutex.
    std::mutex& mutex() { return *mutex_; }

private:
    std::list<CefRefPtr<CefBrowser>> browsers_;
    std::shared_ptr<std::mutex> mutex_;
};

} // namespace helper
} // namespace browser
} // namespace zeph
