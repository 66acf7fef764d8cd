/*
 * Runs the action registered for a browser.
 */
#include "browser/action/Solver.h"

namespace zeph {
namespace browser {
namespace action {

void Solver::call_for(ActionType action, CefRefPtr<CefBrowser> browser) {
    const BrowserId id = browser_id_of(browser);
    // This copy keeps the action alive even if its call removes its own entry.
    std::shared_ptr<Callback> callback = get_callback_for(action, id);
    if (!callback) {
        return;
    }
    if (callback->call(browser) == 0) {
        delete_callback(action, id);
    }
}

} // namespace action
} // namespace browser
} // namespace zeph
