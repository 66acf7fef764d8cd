#pragma once

#include "include/cef_display_handler.h"

namespace zeph {
namespace browser {
namespace zcef {

/// Keeps the native window's title equal to the page's title.
class DisplayHandler : public CefDisplayHandler {
public:
    /// `flag` is kept and not read.
    explicit DisplayHandler(bool flag) : flag(flag) {}

    /// UI thread: sets the title of the window that holds the browser's view. A browser without
    /// a window of the window layer (a popup in a window the engine made) changes nothing.
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

private:
    bool flag;

    IMPLEMENT_REFCOUNTING(DisplayHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
