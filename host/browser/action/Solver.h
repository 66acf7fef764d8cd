#pragma once

#include "browser/action/Registry.h"

namespace zeph {
namespace browser {
namespace action {

/// Runs registered actions; a copy of a registry that shares its containers. UI thread only.
class Solver : public Registry {
public:
    /// Shares the containers of `registry`.
    explicit Solver(const Registry& registry) : Registry(registry) {}

    /// Runs the callback for `action` and `browser`, if any, and removes it when it answers 0.
    void call_for(ActionType action, CefRefPtr<CefBrowser> browser);
};

} // namespace action
} // namespace browser
} // namespace zeph
