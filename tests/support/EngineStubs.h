#pragma once
// Engine objects that have nothing and do nothing, for tests to derive their stand-ins from: a
// stand-in overrides what its test looks at and adds the reference count (IMPLEMENT_REFCOUNTING).

#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace tavrin::test {

/// A browser without host or frames: identifier 1, not loading, no history, no popup.
class StubBrowser : public CefBrowser {
public:
    CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
    bool CanGoBack() override { return false; }
    void GoBack() override {}
    bool CanGoForward() override { return false; }
    void GoForward() override {}
    bool IsLoading() override { return false; }
    void Reload() override {}
    void StopLoad() override {}
    int GetIdentifier() override { return 1; }
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == GetIdentifier(); }
    bool IsPopup() override { return false; }
    CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
    CefRefPtr<CefFrame> GetFocusedFrame() override { return nullptr; }
};

/// A valid, focused main frame with identifier 1, no URL and no browser, that ignores loads,
/// scripts and messages.
class StubFrame : public CefFrame {
public:
    bool IsValid() override { return true; }
    bool IsMain() override { return true; }
    bool IsFocused() override { return true; }
    CefString GetName() override { return CefString(); }
    int64 GetIdentifier() override { return 1; }
    CefString GetURL() override { return CefString(); }
    CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
    void LoadURL(const CefString&) override {}
    void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
    CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
    void SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override {}
};

} // namespace tavrin::test
