#pragma once

#include <memory>

#include "browser/action/Registry.h"
#include "browser/action/Solver.h"

namespace zeph {
namespace browser {

/// The process's one browser-action registry and its solver. Made on first use; UI thread only.
class BrowserAction {
public:
    /// The singleton, made on the first call.
    static std::shared_ptr<BrowserAction> instance();

    /// Where actions are registered and deferred.
    std::shared_ptr<action::Registry> get_registry() const { return registry; }
    /// Runs registered actions; shares the registry's containers.
    std::shared_ptr<action::Solver> get_solver() const { return solver; }

    /// The singleton; empty until the first instance() call.
    static std::shared_ptr<BrowserAction> browser_action;

private:
    BrowserAction();

    std::shared_ptr<action::Registry> registry;
    std::shared_ptr<action::Solver> solver;
};

} // namespace browser
} // namespace zeph
