/*
 * Turns frame calls into work on the browser's WebKit view. Loads, scripts and messages are moved
 * to TID_UI and dropped if the view is gone by then. The browser pointer is shared between threads
 * under mutex_, and after detach() the getters return zero, empty or null.
 */
#include "browser/Frame.h"

#include <webkit2/webkit2.h>

#include "browser/Browser.h"
#include "net/ProcessMessage.h"
#include "thread/EngineThreads.h"
#include "values/ValueVariant.h"

namespace tavrin::engine {

namespace {
// Runs `f` with the browser's live view on TID_UI (now when already there).
template <typename F>
void on_ui_with_view(CefRefPtr<Browser> browser, F f) {
  if (!browser) return;
  // The lambda holds a browser reference, and view() is checked when it runs, because the browser
  // may close while the task is queued.
  auto run = [browser, f]() {
    if (WebKitWebView* view = browser->view()) f(view);
  };
  if (EngineThreads::instance().currently_on(TID_UI)) run();
  else post_function(TID_UI, run);
}
}  // namespace

Frame::Frame(Browser* browser) : browser_(browser) {}

CefRefPtr<Browser> Frame::browser() {
  // Returns a counted reference taken under the lock, so a concurrent detach() cannot free the
  // browser while the caller uses it.
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

bool Frame::IsValid() {
  CefRefPtr<Browser> b = browser();
  return b && b->view();
}

int64 Frame::GetIdentifier() {
  CefRefPtr<Browser> b = browser();
  return b ? b->GetIdentifier() : 0;
}

CefString Frame::GetURL() {
  CefRefPtr<Browser> b = browser();
  WebKitWebView* view = b ? b->view() : nullptr;
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? CefString(uri) : CefString();
}

CefRefPtr<CefBrowser> Frame::GetBrowser() { return browser(); }

void Frame::LoadURL(const CefString& url) {
  std::string text = url.ToString();
  CefRefPtr<Browser> target = browser();
  // Goes through Browser::load rather than the view, so the restricted port check applies.
  on_ui_with_view(target, [target, text](WebKitWebView*) { target->load(text); });
}

void Frame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int) {
  std::string js = code.ToString(), source = script_url.ToString();
  on_ui_with_view(browser(), [js, source](WebKitWebView* view) {
    webkit_web_view_evaluate_javascript(view, js.c_str(), static_cast<gssize>(js.size()), nullptr,
                                        source.empty() ? nullptr : source.c_str(), nullptr, nullptr, nullptr);
  });
}

void Frame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message) return;
  std::string name = message->GetName().ToString();
  // Holds a reference of our own until the send has run; each path below must release it exactly
  // once.
  GVariant* parameters = g_variant_ref_sink(to_variant(message->GetArgumentList()));
  if (auto* own = dynamic_cast<ProcessMessage*>(message.get())) own->set_read_only();
  CefRefPtr<Browser> target = browser();
  if (!target) {
    g_variant_unref(parameters);
    return;
  }
  auto send = [target, name, parameters]() {
    if (WebKitWebView* view = target->view())
      webkit_web_view_send_message_to_page(view, webkit_user_message_new(name.c_str(), parameters), nullptr, nullptr,
                                           nullptr);
    g_variant_unref(parameters);
  };
  if (EngineThreads::instance().currently_on(TID_UI)) send();
  else if (!post_function(TID_UI, send)) g_variant_unref(parameters);
}

void Frame::detach() {
  // Declared before the lock so that it is destroyed after it: deleting the browser also drops its
  // reference to this frame, which owns the mutex.
  CefRefPtr<Browser> gone;
  std::lock_guard<std::mutex> lock(mutex_);
  gone.swap(browser_);  // released after the lock, possibly deleting the browser
}

}  // namespace tavrin::engine
