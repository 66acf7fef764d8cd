/*
 * Lazily builds one registry and a solver bound to it, shared by all callers.
 */
#include "browser/BrowserAction.h"

namespace zeph {
namespace browser {

std::shared_ptr<BrowserAction> BrowserAction::browser_action;

BrowserAction::BrowserAction()
    : registry(std::make_shared<action::Registry>()), solver(std::make_shared<action::Solver>(*registry)) {}

std::shared_ptr<BrowserAction> BrowserAction::instance() {
    if (!browser_action) {
        // make_shared cannot reach the private constructor.
        browser_action.reset(new BrowserAction());
    }
    return browser_action;
}

} // namespace browser
} // namespace zeph
