#pragma once

#include "include/cef_browser.h"

namespace zeph {
namespace browser {
namespace action {

/// An action attached to one browser. Held by std::shared_ptr; used on CEF's UI thread only.
class Callback {
public:
    Callback() = default;
    /// Releases the deferred browser.
    virtual ~Callback();

    /// Runs the action for `browser`; 0 means done (the action is removed), anything else keeps it.
    virtual int call(CefRefPtr<CefBrowser> browser) = 0;

    /// The browser this callback was paired with after being deferred (empty until then).
    CefRefPtr<CefBrowser> get_deffer_browser() const;
    /// Records the browser this callback was paired with.
    void set_deffer_browser(CefRefPtr<CefBrowser> browser);

private:
    CefRefPtr<CefBrowser> deffer_browser;
};

} // namespace action
} // namespace browser
} // namespace zeph
