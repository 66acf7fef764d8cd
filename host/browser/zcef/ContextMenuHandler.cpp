/*
 * Edits the menu model in place before CEF shows it; with no items left, CEF displays nothing, and
 * a null model is simply left alone.
 */
#include "browser/zcef/ContextMenuHandler.h"

#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace zcef {

void ContextMenuHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                             CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel> model) {
    lib::log::Log::log(lib::log::Log::INFO, "%s: OnBeforeCOntextMenu", "OnBeforeContextMenu");
    if (model) {
        model->Clear();
    }
}

} // namespace zcef
} // namespace browser
} // namespace zeph
