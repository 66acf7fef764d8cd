#pragma once
/// The web-process side of the message router.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "renderer/RouterMessages.h"
#include "include/wrapper/cef_message_router.h"

namespace tavrin::renderer {

/// Installs the query and cancel functions in every page context, sends the page's queries to the
/// browser process and calls the page's onSuccess / onFailure with the answers, in the context that
/// asked. Renderer thread only.
class MessageRouterRendererSide : public CefMessageRouterRendererSide {
 public:
  static CefRefPtr<MessageRouterRendererSide> Make(const CefMessageRouterConfig& config);

  int GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;

  /// window.<query>({request, persistent, onSuccess, onFailure}) in the current context: the new
  /// request id, or an exception text.
  CefRefPtr<CefV8Value> Query(const CefV8ValueList& arguments, CefString& exception);
  /// window.<cancel>(id) in the current context: true when a pending query was cancelled.
  CefRefPtr<CefV8Value> Cancel(const CefV8ValueList& arguments, CefString& exception);

  /// The URL of the document that `context` belongs to (its window.location.href); empty for a
  /// context without one.
  static std::string DocumentUrl(CefRefPtr<CefV8Context> context);

 private:
  struct ContextEntry {
    int id;
    int browser_id;
    CefRefPtr<CefV8Context> context;
  };
  struct Request {
    CefRefPtr<CefV8Value> on_success;
    CefRefPtr<CefV8Value> on_failure;
    bool persistent;
  };

  explicit MessageRouterRendererSide(const CefMessageRouterConfig& config);
  const ContextEntry* Find(CefRefPtr<CefV8Context> context) const;
  const ContextEntry* FindById(int id) const;

  CefMessageRouterConfig config_;
  RouterMessages names_;
  std::vector<ContextEntry> contexts_;
  std::map<std::pair<int, int>, Request> pending_;  // by (context id, request id)
  int next_context_id_;
  int next_request_id_ = 1;
  IMPLEMENT_REFCOUNTING(MessageRouterRendererSide);
};

}  // namespace tavrin::renderer
