#pragma once

#include "include/cef_context_menu_handler.h"

namespace zeph {
namespace browser {
namespace zcef {

/// Suppresses the page context menu everywhere.
class ContextMenuHandler : public CefContextMenuHandler {
public:
    /// UI thread: empties the menu model, so no menu is shown.
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;

private:
    IMPLEMENT_REFCOUNTING(ContextMenuHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
