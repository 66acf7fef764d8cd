// The browser action registry: registering, deferring and pairing, removal, and the solver.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Doubles.h"
#include "browser/BrowserAction.h"
#include "browser/action/Registry.h"
#include "browser/action/Solver.h"

namespace host_browser_test {
namespace {

using zeph::browser::action::ActionType;
using zeph::browser::action::BEFORE_CLOSE;
using zeph::browser::action::Registry;
using zeph::browser::action::Solver;

// A second key beside BEFORE_CLOSE, so that tests can tell apart what is stored per action type
// and what per browser.
constexpr ActionType OTHER = static_cast<ActionType>(2);

/// An action that records its calls and answers a scripted result.
class RecordingAction : public zeph::browser::action::Callback {
public:
    // The default of 0 tells the solver to drop the callback after its call; any test that wants
    // it kept passes 1.
    explicit RecordingAction(int result = 0) : result(result) {}
    int call(CefRefPtr<CefBrowser> browser) override {
        // Notes the identifier at the time of the call, with 0 for an empty browser reference, the
        // same number the registry files such a callback under.
        seen.push_back(browser ? browser->GetIdentifier() : 0);
        return result;
    }
    // Public so that a test can change the answer between two calls of the solver.
    int result;
    std::vector<int> seen;
};

TEST(ActionRegistryTest, RegisterKeepsTheFirstCallbackOfABrowserAndAction) {
    Registry registry;
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(7);
    auto first = std::make_shared<RecordingAction>();
    auto second = std::make_shared<RecordingAction>();
    registry.register_callback(BEFORE_CLOSE, browser, first);
    // The same action and browser again: this registration is ignored and doesn't replace the
    // first one.
    registry.register_callback(BEFORE_CLOSE, browser, second);
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 7), first);
    // A lookup that misses, by browser or by action type, gives an empty pointer.
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 8), nullptr);
    EXPECT_EQ(registry.get_callback_for(OTHER, 7), nullptr);
    // Registering without a browser is allowed and files the callback under identifier 0.
    registry.register_callback(BEFORE_CLOSE, nullptr, second);
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 0), second);
}

TEST(ActionRegistryTest, DeleteOneRemovesTheActionTypeOnlyWithItsLastCallback) {
    Registry registry;
    registry.register_callback(BEFORE_CLOSE, new FakeBrowser(1), std::make_shared<RecordingAction>());
    registry.register_callback(BEFORE_CLOSE, new FakeBrowser(2), std::make_shared<RecordingAction>());
    // The result tells whether something was removed, so the same call made again gives false.
    EXPECT_TRUE(registry.delete_callback(BEFORE_CLOSE, 1));
    EXPECT_FALSE(registry.delete_callback(BEFORE_CLOSE, 1));
    // Removing browser 1 must leave browser 2 registered under the same action type.
    EXPECT_NE(registry.get_callback_for(BEFORE_CLOSE, 2), nullptr);
    EXPECT_TRUE(registry.delete_callback(BEFORE_CLOSE, 2));
    // The action type has gone together with its last callback, and deleting from a missing type
    // is a plain false, as it is for OTHER, which was never registered.
    EXPECT_FALSE(registry.delete_callback(BEFORE_CLOSE, 2));
    EXPECT_FALSE(registry.delete_callback(OTHER, 2));
    // With the action type gone, a new registration starts a fresh map.
    registry.register_callback(BEFORE_CLOSE, new FakeBrowser(2), std::make_shared<RecordingAction>());
    EXPECT_NE(registry.get_callback_for(BEFORE_CLOSE, 2), nullptr);
}

TEST(ActionRegistryTest, DeleteByBrowserRemovesEveryActionTypeAndCounts) {
    Registry registry;
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(3);
    registry.register_callback(BEFORE_CLOSE, browser, std::make_shared<RecordingAction>());
    registry.register_callback(OTHER, browser, std::make_shared<RecordingAction>());
    registry.register_callback(OTHER, new FakeBrowser(4), std::make_shared<RecordingAction>());
    // The BrowserId wrapper selects the overload that deletes across action types and returns how
    // many callbacks went. Browser 3 has one under BEFORE_CLOSE and one under OTHER, hence 2,
    // while browser 4 keeps its own.
    EXPECT_EQ(registry.delete_callback(zeph::browser::action::BrowserId(3)), 2);
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 3), nullptr);
    EXPECT_EQ(registry.get_callback_for(OTHER, 3), nullptr);
    EXPECT_NE(registry.get_callback_for(OTHER, 4), nullptr);
    EXPECT_EQ(registry.delete_callback(zeph::browser::action::BrowserId(3)), 0);
    EXPECT_EQ(registry.delete_callback(zeph::browser::action::BrowserId(4)), 1);
}

TEST(ActionRegistryTest, DeferredCallbacksPairWithBrowsersOldestFirst) {
    Registry registry;
    auto first = std::make_shared<RecordingAction>();
    auto second = std::make_shared<RecordingAction>();
    // A deferred callback is stored with its action type but without a browser, for use when the
    // browser doesn't exist yet.
    registry.deffer_callback_after_created(BEFORE_CLOSE, first);
    registry.deffer_callback_after_created(OTHER, second);
    CefRefPtr<FakeBrowser> a = new FakeBrowser(11);
    CefRefPtr<FakeBrowser> b = new FakeBrowser(12);
    // Each pairing uses up one deferred callback, the oldest first despite the method's name:
    // browser 11 gets the BEFORE_CLOSE callback and browser 12 the OTHER one. The order in which
    // browsers are paired therefore decides which callback each receives.
    registry.pair_browser_with_last_deffer_callback(a);
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 11), first);
    // Pairing also hands the browser to the callback itself; until then its browser reference is
    // empty, as the second callback shows.
    EXPECT_EQ(first->get_deffer_browser().get(), a.get());
    EXPECT_EQ(second->get_deffer_browser(), nullptr);
    registry.pair_browser_with_last_deffer_callback(b);
    EXPECT_EQ(registry.get_callback_for(OTHER, 12), second);
    EXPECT_EQ(second->get_deffer_browser().get(), b.get());
    // Nothing left to pair.
    registry.pair_browser_with_last_deffer_callback(new FakeBrowser(13));
    // A count of 0 proves that pairing with nothing deferred registered nothing for browser 13.
    EXPECT_EQ(registry.delete_callback(zeph::browser::action::BrowserId(13)), 0);
}

TEST(ActionRegistryTest, SolverRunsUntilTheCallbackAnswersZero) {
    Registry registry;
    Solver solver(registry);  // shares the registry's containers
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(21);
    // An answer of 1 keeps the callback registered, so both calls below reach it.
    auto keeps = std::make_shared<RecordingAction>(1);
    registry.register_callback(BEFORE_CLOSE, browser, keeps);
    solver.call_for(BEFORE_CLOSE, browser);
    solver.call_for(BEFORE_CLOSE, browser);
    EXPECT_EQ(keeps->seen, (std::vector<int>{21, 21}));
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 21), keeps);
    // With the answer now 0, the next call still runs the callback and then removes it. The call
    // after that finds nothing, so the recorder ends at three entries, not four.
    keeps->result = 0;
    solver.call_for(BEFORE_CLOSE, browser);
    EXPECT_EQ(registry.get_callback_for(BEFORE_CLOSE, 21), nullptr);
    solver.call_for(BEFORE_CLOSE, browser);
    EXPECT_EQ(keeps->seen.size(), 3u);
    // An empty browser reference looks up identifier 0.
    auto for_none = std::make_shared<RecordingAction>();
    registry.register_callback(BEFORE_CLOSE, nullptr, for_none);
    solver.call_for(BEFORE_CLOSE, nullptr);
    EXPECT_EQ(for_none->seen, (std::vector<int>{0}));
    solver.call_for(OTHER, browser);  // no callback: nothing happens
}

TEST(ActionRegistryTest, SingletonIsMadeOnceAndItsSolverSharesTheRegistry) {
    // The instance is shared by the whole process, so whatever a test registers in it stays for
    // later tests. Here the callback answers 0, and the solver removes it again.
    auto action = zeph::browser::BrowserAction::instance();
    ASSERT_TRUE(action);
    EXPECT_EQ(zeph::browser::BrowserAction::instance(), action);
    EXPECT_EQ(zeph::browser::BrowserAction::browser_action, action);
    CefRefPtr<FakeBrowser> browser = new FakeBrowser(31);
    auto callback = std::make_shared<RecordingAction>();
    action->get_registry()->register_callback(BEFORE_CLOSE, browser, callback);
    // The callback was registered through the registry and is run through the solver, which works
    // only if both use the same containers.
    action->get_solver()->call_for(BEFORE_CLOSE, browser);
    EXPECT_EQ(callback->seen, (std::vector<int>{31}));
    EXPECT_EQ(action->get_registry()->get_callback_for(BEFORE_CLOSE, 31), nullptr);
}

}  // namespace
}  // namespace host_browser_test
