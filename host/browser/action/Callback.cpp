/*
 * Keeps a counted reference to the browser that a deferred action was paired with, until replaced
 * or destroyed.
 */
#include "browser/action/Callback.h"

namespace zeph {
namespace browser {
namespace action {

Callback::~Callback() = default;

CefRefPtr<CefBrowser> Callback::get_deffer_browser() const {
    return deffer_browser;
}

void Callback::set_deffer_browser(CefRefPtr<CefBrowser> browser) {
    deffer_browser = browser;
}

} // namespace action
} // namespace browser
} // namespace zeph
