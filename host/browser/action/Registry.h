#pragma once

#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

#include "browser/action/ActionType.h"
#include "browser/action/BrowserId.h"
#include "browser/action/Callback.h"

namespace zeph {
namespace browser {
namespace action {

/// Action callbacks keyed by action type and browser, plus callbacks deferred until the next main
/// browser is created. Copies share both containers. No lock: every caller runs on CEF's UI thread.
class Registry {
public:
    /// One action type's callbacks by browser.
    using BrowserMap = std::unordered_map<BrowserId, std::shared_ptr<Callback>>;
    /// Every action type's browser map.
    using CallbackMap = std::unordered_map<ActionType, std::shared_ptr<BrowserMap>>;
    /// Deferred callbacks, oldest first.
    using DeferredList = std::list<std::pair<ActionType, std::shared_ptr<Callback>>>;

    /// Empty containers.
    Registry();
    virtual ~Registry() = default;

    /// Registers `callback` for `action` and `browser`; an existing entry stays and `callback` is dropped.
    void register_callback(ActionType action, CefRefPtr<CefBrowser> browser, std::shared_ptr<Callback> callback);
    /// Defers `callback` until the next non-popup browser is created.
    void deffer_callback_after_created(ActionType action, std::shared_ptr<Callback> callback);
    /// Registers the oldest deferred callback for `browser` (a new non-popup browser).
    void pair_browser_with_last_deffer_callback(CefRefPtr<CefBrowser> browser);
    /// The callback for `action` and `id`, or empty.
    std::shared_ptr<Callback> get_callback_for(ActionType action, BrowserId id) const;
    /// Removes the callback for `action` and `id`; true when there was one.
    bool delete_callback(ActionType action, BrowserId id);
    /// Removes the browser's callbacks of every action type; how many were removed.
    int delete_callback(BrowserId id);

private:
    std::shared_ptr<CallbackMap> callbacks;
    std::shared_ptr<DeferredList> deferred;
};

} // namespace action
} // namespace browser
} // namespace zeph
