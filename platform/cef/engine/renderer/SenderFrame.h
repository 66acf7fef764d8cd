#pragma once
/// The frame a page query came from, as the browser side's handlers see it.

#include <string>

#include "include/cef_frame.h"

namespace tavrin::renderer {

/// The view's frame as seen by one query: everything is the frame's own, except GetURL, which is
/// the URL of the document that sent the query (as its web process saw it when it sent it). The
/// view's own URL turns to a new load's URL as soon as that load starts, while the old document
/// still runs and can still send; a query is judged by its sender, never by what the view is
/// loading. Any thread, like the frame it wraps.
class SenderFrame : public CefFrame {
 public:
  /// `frame` is the view's frame (may be nullptr), `document_url` the sending document's URL.
  SenderFrame(CefRefPtr<CefFrame> frame, std::string document_url);

  bool IsValid() override;
  bool IsMain() override;
  bool IsFocused() override;
  CefString GetName() override;
  int64 GetIdentifier() override;
  /// The sending document's URL; empty when the query did not say.
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  CefRefPtr<CefV8Context> GetV8Context() override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

 private:
  const CefRefPtr<CefFrame> frame_;
  const std::string document_url_;
  IMPLEMENT_REFCOUNTING(SenderFrame);
};

}  // namespace tavrin::renderer
