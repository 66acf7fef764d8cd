/*
 * Stores actions in a two-level map, by action type and then by browser identifier, beside a queue
 * of actions whose browser does not exist yet. Pairing moves the head of that queue into the map,
 * where lookups and removals find it. An inner map is made at the first registration for its type
 * and erased once a removal empties it.
 */
#include "browser/action/Registry.h"

namespace zeph {
namespace browser {
namespace action {

Registry::Registry() : callbacks(std::make_shared<CallbackMap>()), deferred(std::make_shared<DeferredList>()) {}

void Registry::register_callback(ActionType action, CefRefPtr<CefBrowser> browser,
                                 std::shared_ptr<Callback> callback) {
    const BrowserId id = browser_id_of(browser);
    std::shared_ptr<BrowserMap>& browsers = (*callbacks)[action];
    if (!browsers) {
        browsers = std::make_shared<BrowserMap>();
    }
    // emplace leaves an existing entry alone, so the first registration for a type and browser
    // wins; an empty browser is filed under 0.
    browsers->emplace(id, std::move(callback));
}

void Registry::deffer_callback_after_created(ActionType action, std::shared_ptr<Callback> callback) {
    deferred->emplace_back(action, std::move(callback));
}

void Registry::pair_browser_with_last_deffer_callback(CefRefPtr<CefBrowser> browser) {
    if (deferred->empty()) {
        return;
    }
    // Takes the oldest entry, whatever the method's name suggests: with A and then B deferred, the
    // first new browser gets A.
    std::pair<ActionType, std::shared_ptr<Callback>> entry = std::move(deferred->front());
    deferred->pop_front();
    if (entry.second) {
        entry.second->set_deffer_browser(browser);
    }
    register_callback(entry.first, browser, std::move(entry.second));
}

std::shared_ptr<Callback> Registry::get_callback_for(ActionType action, BrowserId id) const {
    auto browsers = callbacks->find(action);
    if (browsers == callbacks->end() || !browsers->second) {
        return nullptr;
    }
    auto found = browsers->second->find(id);
    return found == browsers->second->end() ? nullptr : found->second;
}

bool Registry::delete_callback(ActionType action, BrowserId id) {
    auto browsers = callbacks->find(action);
    if (browsers == callbacks->end() || !browsers->second) {
        return false;
    }
    if (browsers->second->erase(id) == 0) {
        return false;
    }
    if (browsers->second->empty()) {
        callbacks->erase(browsers);
    }
    return true;
}

int Registry::delete_callback(BrowserId id) {
    int removed = 0;
    for (auto browsers = callbacks->begin(); browsers != callbacks->end();) {
        if (browsers->second && browsers->second->erase(id) != 0) {
            ++removed;
        }
        if (!browsers->second || browsers->second->empty()) {
            // erase hands back the next position; incrementing the erased iterator instead would
            // be undefined behaviour.
            browsers = callbacks->erase(browsers);
        } else {
            ++browsers;
        }
    }
    return removed;
}

} // namespace action
} // namespace browser
} // namespace zeph
