#pragma once
/// The main frame of a browser (the UI process sees no other frames).

#include <mutex>

#include "include/cef_frame.h"
#include "include/cef_v8.h"

namespace tavrin::engine {

class Browser;

class Frame : public CefFrame {
 public:
  explicit Frame(Browser* browser);

  bool IsValid() override;
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  /// Any thread: moved to TID_UI.
  void LoadURL(const CefString& url) override;
  /// Any thread: moved to TID_UI.
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  /// Any thread: moved to TID_UI; only PID_RENDERER is a target here.
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  /// The browser is gone (UI thread); ends the frame's reference to it.
  void detach();

 private:
  CefRefPtr<Browser> browser();

  // Counted, so that a frame used on another thread never sees a freed browser; the cycle with the
  // browser ends when the browser closes (detach).
  std::mutex mutex_;
  CefRefPtr<Browser> browser_;
  IMPLEMENT_REFCOUNTING(Frame);
};

}  // namespace tavrin::engine
