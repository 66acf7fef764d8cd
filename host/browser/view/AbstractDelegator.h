#pragma once

#include <memory>
#include <string>

#include "include/cef_base.h"
#include "include/views/cef_browser_view.h"

namespace zeph {
namespace browser {
struct BrowserSession;
namespace view {

/// Describes one window: its content size and its start URL. Main thread.
class AbstractDelegator : public virtual CefBaseRefCounted {
public:
    ~AbstractDelegator() override = default;

    /// Content width.
    virtual int get_width() = 0;
    /// Content height.
    virtual int get_heigth() = 0;
    /// Start URL (UTF-8).
    virtual std::string get_default_url() = 0;

    /// Keeps a browser view (nothing uses it).
    void set_view(CefRefPtr<CefBrowserView> view);
    /// Keeps the session the values come from.
    void set_session(std::shared_ptr<BrowserSession> session);

protected:
    CefRefPtr<CefBrowserView> view;
    std::shared_ptr<BrowserSession> session;
};

} // namespace view
} // namespace browser
} // namespace zeph
