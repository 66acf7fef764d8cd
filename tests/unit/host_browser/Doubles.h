/*
 * Handlers under test receive these objects in place of the engine's own, and a test then reads
 * their public vectors and counters to see which calls were made. The objects hang together as the
 * engine's do: a FakeBrowser creates its FakeHost, which creates its FakeRequestContext, so
 * browser->host->context leads to the proxy preference set for that one browser. Nothing here
 * takes a lock, so a record has to be read on the thread that wrote it or after that thread's work
 * is known to be over. Methods whose answer no record needs return a fixed neutral value.
 */
#pragma once
// Small stand-ins for the engine's browser, host, frame, request, response and router objects, for
// tests that call the handlers directly. Each records what the handler asked of it.

#include <map>
#include <string>
#include <vector>

#include "EngineStubs.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_client.h"
#include "include/cef_frame.h"
#include "include/cef_menu_model.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"
#include "include/wrapper/cef_message_router.h"

namespace host_browser_test {

/// A request context whose proxy preference succeeds or fails with a given text.
class FakeRequestContext : public CefRequestContext {
public:
    bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
    bool IsGlobal() override { return true; }
    CefRefPtr<CefRequestContextHandler> GetHandler() override { return nullptr; }
    CefString GetCachePath() override { return CefString(); }
    bool HasPreference(const CefString&) override { return false; }
    CefRefPtr<CefValue> GetPreference(const CefString&) override { return nullptr; }
    bool CanSetPreference(const CefString&) override { return true; }
    // Notes the call before deciding its outcome, so a refused preference is recorded too. A null
    // value, or one that yields no dictionary, is noted as an empty mode; names and modes
    // therefore grow together, and the same index in both belongs to the same call.
    bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override {
        names.push_back(name.ToString());
        modes.push_back(value && value->GetDictionary() ? value->GetDictionary()->GetString("mode").ToString() : "");
        // With refusal set to "no", the caller gets false and an error of "no". On the accepting
        // path the error argument is left untouched.
        if (!refusal.empty()) {
            error = refusal;
            return false;
        }
        return true;
    }

    std::string refusal;  // empty: accepted
    std::vector<std::string> names;
    std::vector<std::string> modes;
    IMPLEMENT_REFCOUNTING(FakeRequestContext);
};

class FakeBrowser;
// FakeBrowser below holds a pointer to this class ahead of its definition.
class FakeFrame;

/// A browser host that counts close requests.
class FakeHost : public CefBrowserHost {
public:
    // The host keeps no link back to its browser: a counted pointer here would form a cycle with
    // FakeBrowser::host, and neither object would be freed.
    CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
    // Stores the force flag of each request, so the length is the count and the values tell how it
    // was asked. Nothing really closes; a test that wants the rest of the sequence calls DoClose
    // and OnBeforeClose itself.
    void CloseBrowser(bool force_close) override { closes.push_back(force_close); }
    bool TryCloseBrowser() override { return true; }
    cef_window_handle_t GetWindowHandle() override { return window_handle; }
    CefRefPtr<CefClient> GetClient() override { return nullptr; }
    CefRefPtr<CefRequestContext> GetRequestContext() override { return context; }
    void SetFocus(bool) override {}

    std::vector<bool> closes;
    cef_window_handle_t window_handle = nullptr;
    // Each host makes its own context, so a preference set for one browser never shows up in the
    // record of another.
    CefRefPtr<FakeRequestContext> context = new FakeRequestContext();
    IMPLEMENT_REFCOUNTING(FakeHost);
};

/// A browser with a given identifier and popup flag.
class FakeBrowser : public tavrin::test::StubBrowser {
public:
    explicit FakeBrowser(int id, bool popup = false) : id(id), popup(popup) {}
    CefRefPtr<CefBrowserHost> GetHost() override { return host; }
    CefRefPtr<CefFrame> GetMainFrame() override;
    int GetIdentifier() override { return id; }
    bool IsPopup() override { return popup; }

    const int id;
    const bool popup;
    CefRefPtr<FakeHost> host = new FakeHost();
    /// Empty unless a test gives the browser a main frame.
    CefRefPtr<FakeFrame> main_frame;
    IMPLEMENT_REFCOUNTING(FakeBrowser);
};

/// A frame that records the URLs loaded into it.
class FakeFrame : public tavrin::test::StubFrame {
public:
    CefString GetURL() override { return url; }
    // Only notes the address. url stays as the test set it, so GetURL does not follow a load.
    void LoadURL(const CefString& to) override { loaded.push_back(to.ToString()); }

    std::string url;
    std::vector<std::string> loaded;
    IMPLEMENT_REFCOUNTING(FakeFrame);
};

// Defined after FakeFrame because converting its pointer to a CefFrame pointer needs the complete
// class. Being inline, it can sit in a header that several source files include. With main_frame
// unset it returns null.
inline CefRefPtr<CefFrame> FakeBrowser::GetMainFrame() { return main_frame.get(); }

/// A read-only request with a URL and a resource type.
class FakeRequest : public CefRequest {
public:
    // The URL and type given here stay for the object's whole use by a handler, since the setters
    // below do nothing, in keeping with IsReadOnly.
    FakeRequest(std::string url, ResourceType type) : url(std::move(url)), type(type) {}
    bool IsReadOnly() override { return true; }
    CefString GetURL() override { return url; }
    void SetURL(const CefString&) override {}
    CefString GetMethod() override { return "GET"; }
    void SetMethod(const CefString&) override {}
    void SetReferrer(const CefString&, ReferrerPolicy) override {}
    CefString GetReferrerURL() override { return CefString(); }
    ReferrerPolicy GetReferrerPolicy() override { return ReferrerPolicy(); }
    // Empties the caller's map, so entries left in it from before are not taken for headers of
    // this request.
    void GetHeaderMap(HeaderMap& headerMap) override { headerMap.clear(); }
    void SetHeaderMap(const HeaderMap&) override {}
    CefString GetHeaderByName(const CefString&) override { return CefString(); }
    void SetHeaderByName(const CefString&, const CefString&, bool) override {}
    ResourceType GetResourceType() override { return type; }
    TransitionType GetTransitionType() override { return TransitionType(); }
    uint64 GetIdentifier() override { return 0; }

    CefString url;
    ResourceType type;
    IMPLEMENT_REFCOUNTING(FakeRequest);
};

/// A response that keeps what the handler sets; starts with one header of its own.
class FakeResponse : public CefResponse {
public:
    // The seeded header shows how a handler treats headers already present: it survives additions,
    // but is gone if SetHeaderMap is given a map that was not first filled from GetHeaderMap.
    FakeResponse() { headers.insert({"X-Before", "kept"}); }
    bool IsReadOnly() override { return false; }
    cef_errorcode_t GetError() override { return ERR_NONE; }
    void SetError(cef_errorcode_t) override {}
    int GetStatus() override { return status; }
    void SetStatus(int value) override { status = value; }
    CefString GetStatusText() override { return status_text; }
    void SetStatusText(const CefString& value) override { status_text = value; }
    CefString GetMimeType() override { return mime_type; }
    void SetMimeType(const CefString& value) override { mime_type = value; }
    CefString GetCharset() override { return CefString(); }
    void SetCharset(const CefString&) override {}
    CefString GetHeaderByName(const CefString& name) override {
        auto it = headers.find(name);
        return it == headers.end() ? CefString() : it->second;
    }
    // The overwrite flag is ignored. HeaderMap is a multimap, so a second value for a name is
    // stored beside the first one instead of replacing it.
    void SetHeaderByName(const CefString& name, const CefString& value, bool) override { headers.insert({name, value}); }
    void GetHeaderMap(HeaderMap& map) override { map = headers; }
    void SetHeaderMap(const HeaderMap& map) override { headers = map; }
    CefString GetURL() override { return CefString(); }
    void SetURL(const CefString&) override {}

    int status = 0;
    CefString status_text;
    CefString mime_type;
    HeaderMap headers;
    IMPLEMENT_REFCOUNTING(FakeResponse);
};

/// Counts Continue and Cancel.
class FakeCallback : public CefCallback {
public:
    void Continue() override { ++continued; }
    void Cancel() override { ++cancelled; }
    int continued = 0;
    int cancelled = 0;
    IMPLEMENT_REFCOUNTING(FakeCallback);
};

/// A menu model with some items.
class FakeMenuModel : public CefMenuModel {
public:
    // Starts with two items so that a handler's Clear is visible as a count going from 2 to 0.
    FakeMenuModel() : items{{1, "Back"}, {2, "Reload"}} {}
    bool Clear() override {
        items.clear();
        return true;
    }
    size_t GetCount() override { return items.size(); }
    // A separator becomes an ordinary entry with id -1 and an empty label, so GetCount includes
    // it.
    bool AddSeparator() override { return AddItem(-1, ""); }
    bool AddItem(int id, const CefString& label) override {
        items.push_back({id, label.ToString()});
        return true;
    }
    // Clear is the one way to take items out; removal by id or index answers false and leaves the
    // list alone.
    bool Remove(int) override { return false; }
    bool RemoveAt(size_t) override { return false; }
    // at() throws std::out_of_range for an index past the end, so a handler's bad index ends in an
    // exception and not in a stray read.
    int GetCommandIdAt(size_t index) override { return items.at(index).first; }
    CefString GetLabelAt(size_t index) override { return items.at(index).second; }

    std::vector<std::pair<int, std::string>> items;
    IMPLEMENT_REFCOUNTING(FakeMenuModel);
};

/// A router that records which browsers it was told about.
class FakeRouter : public CefMessageRouterBrowserSide {
public:
    // handlers and added_first grow together, one entry per call. The pointers are not owned, so
    // they are good for comparing, and for use only while the handler lives. RemoveHandler does
    // not take an entry out of handlers: one added and then removed appears in both lists.
    bool AddHandler(Handler* handler, bool first) override {
        handlers.push_back(handler);
        added_first.push_back(first);
        return true;
    }
    bool RemoveHandler(Handler* handler) override {
        removed.push_back(handler);
        return true;
    }
    void CancelPending(CefRefPtr<CefBrowser>, Handler*) override {}
    int GetPendingCount(CefRefPtr<CefBrowser>, Handler*) override { return 0; }
    // Browsers are noted by identifier, with 0 for a null pointer, so tests should give their
    // browsers distinct identifiers other than 0.
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { before_close.push_back(browser ? browser->GetIdentifier() : 0); }
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override {
        terminated.push_back(browser ? browser->GetIdentifier() : 0);
    }
    void OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override { ++browses; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                  CefRefPtr<CefProcessMessage>) override {
        return false;
    }

    std::vector<Handler*> handlers;
    std::vector<bool> added_first;
    std::vector<Handler*> removed;
    std::vector<int> before_close;
    std::vector<int> terminated;
    int browses = 0;
    IMPLEMENT_REFCOUNTING(FakeRouter);
};

} // namespace host_browser_test
