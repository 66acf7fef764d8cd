#pragma once
/// CefBrowser and CefFrame of a web process, over WebKitWebPage and WebKitFrame.

#include <webkit2/webkit-web-extension.h>

#include <map>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "renderer/V8ContextImpl.h"

namespace tavrin::renderer {

class RendererBrowser;

/// One frame of a page in this web process. Renderer thread only.
class RendererFrame : public CefFrame {
 public:
  RendererFrame(RendererBrowser* browser, WebKitFrame* frame);

  /// The frame's current script context (nullptr before the first and after the last).
  CefRefPtr<V8ContextImpl> context() const { return context_; }
  void set_context(CefRefPtr<V8ContextImpl> context) { context_ = context; }
  /// Called when WebKit drops the frame: the object stays, but reports !IsValid().
  void Detach();
  WebKitFrame* webkit_frame() const { return frame_; }

  bool IsValid() override;
  bool IsMain() override;
  bool IsFocused() override;
  CefString GetName() override;
  int64 GetIdentifier() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  CefRefPtr<CefV8Context> GetV8Context() override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  RendererBrowser* browser_;  // the browser owns its frames; cleared with Detach
  WebKitFrame* frame_;        // weak: WebKit owns it
  int64 id_;
  bool main_;
  CefRefPtr<V8ContextImpl> context_;
  IMPLEMENT_REFCOUNTING(RendererFrame);
};

/// One page (browser) shown by this web process. Renderer thread only.
class RendererBrowser : public CefBrowser {
 public:
  explicit RendererBrowser(WebKitWebPage* page);

  WebKitWebPage* page() const { return page_; }
  /// The frame object of `frame`, made on first use; nullptr for nullptr.
  CefRefPtr<RendererFrame> FrameFor(WebKitFrame* frame);
  /// Forgets a frame that WebKit dropped.
  void RemoveFrame(WebKitFrame* frame);
  /// Every frame object, for the release of their contexts.
  std::map<WebKitFrame*, CefRefPtr<RendererFrame>> frames() const { return frames_; }
  /// Called when WebKit drops the page.
  void Detach();

  CefRefPtr<CefBrowserHost> GetHost() override;
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void StopLoad() override;
  int GetIdentifier() override;
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;

 private:
  WebKitWebPage* page_;  // weak: WebKit owns it
  int id_;
  std::map<WebKitFrame*, CefRefPtr<RendererFrame>> frames_;
  IMPLEMENT_REFCOUNTING(RendererBrowser);
};

}  // namespace tavrin::renderer
