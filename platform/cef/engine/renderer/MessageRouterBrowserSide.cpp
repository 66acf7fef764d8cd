#include "renderer/MessageRouterBrowserSide.h"

#include <glib.h>

#include <algorithm>

#include "net/ProcessMessage.h"
#include "renderer/SenderFrame.h"

namespace tavrin::renderer {

// What a handler answers through. Only the first answer of a query counts (a persistent query
// takes answers until its first failure); answers after a cancel are dropped. Any thread.
class MessageRouterBrowserSide::QueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  QueryCallback(CefRefPtr<MessageRouterBrowserSide> router, int64 query_id, bool persistent)
      : router_(router), query_id_(query_id), persistent_(persistent) {}

  void Success(const CefString& response) override { Answer(true, response, 0); }
  void Failure(int error_code, const CefString& error_message) override { Answer(false, error_message, error_code); }

  /// True when an answer has ended the query (or it was cancelled).
  bool done() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
  }
  /// Ends the query without an answer; later answers are dropped (UI thread).
  void Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An answer that was already queued isn't recalled; Deliver drops it because the query has
    // left pending_.
    done_ = true;
    router_ = nullptr;
  }

 private:
  // Carries one answer to the UI thread. Its reference keeps the router alive until the queued
  // source is gone.
  struct Delivery {
    CefRefPtr<MessageRouterBrowserSide> router;
    int64 query_id;
    bool success;
    CefString text;
    int error_code;
    bool final;
  };

  void Answer(bool success, const CefString& text, int error_code) {
    CefRefPtr<MessageRouterBrowserSide> router;
    // A failure always ends the query, a success only a non-persistent one. For a persistent
    // query, Success, Success, Failure, Success sends three answers and drops the fourth.
    bool final = !success || !persistent_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (done_) return;
      // Set under the lock, so of two threads that give a final answer at the same time just one
      // gets through.
      done_ = final;
      router = router_;
      // Router, pending query and callback refer to each other in a circle; dropping this
      // reference breaks it. The local copy keeps the router for the delivery below.
      if (final) router_ = nullptr;
    }
    if (!router) return;
    // The answer is sent on the UI thread, which runs the default main context: at once when this
    // is that thread, else queued to it (never on the calling thread, even when no loop runs).
    if (g_main_context_is_owner(g_main_context_default())) {
      // Runs inside the handler's own call, so a Success given within OnQuery is sent before
      // OnQuery returns.
      router->Deliver(query_id_, success, text, error_code, final);
      return;
    }
    auto* delivery = new Delivery{router, query_id_, success, text, error_code, final};
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Delivery*>(data);
          d->router->Deliver(d->query_id, d->success, d->text, d->error_code, d->final);
          return G_SOURCE_REMOVE;
        },
        delivery, [](gpointer data) { delete static_cast<Delivery*>(data); });
    // An idle source starts at a lower priority, where steady work on the loop could hold the
    // answer back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, g_main_context_default());
    // The main context keeps its own reference. The delivery is deleted by the destroy callback
    // when the source goes away.
    g_source_unref(source);
  }

  std::mutex mutex_;
  CefRefPtr<MessageRouterBrowserSide> router_;  // dropped once the query has ended
  const int64 query_id_;
  const bool persistent_;
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(QueryCallback);
};

CefRefPtr<MessageRouterBrowserSide> MessageRouterBrowserSide::Make(const CefMessageRouterConfig& config) {
  return new MessageRouterBrowserSide(config);
}

MessageRouterBrowserSide::MessageRouterBrowserSide(const CefMessageRouterConfig& config) : names_(config) {}

MessageRouterBrowserSide::~MessageRouterBrowserSide() = default;

// Handlers are kept as plain pointers and not owned, so one must stay alive until it is removed.
// Null and duplicates are refused.
bool MessageRouterBrowserSide::AddHandler(Handler* handler, bool first) {
  if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) return false;
  if (first)
    handlers_.insert(handlers_.begin(), handler);
  else
    handlers_.push_back(handler);
  return true;
}

bool MessageRouterBrowserSide::RemoveHandler(Handler* handler) {
  auto it = std::find(handlers_.begin(), handlers_.end(), handler);
  if (it == handlers_.end()) return false;
  // Done while the handler is still registered, so it hears of its cancelled queries through
  // OnQueryCanceled.
  CancelPending(nullptr, handler);
  // Searched for again, because OnQueryCanceled may have changed handlers_ and made `it` invalid.
  handlers_.erase(std::find(handlers_.begin(), handlers_.end(), handler));
  return true;
}

template <typename Match>
void MessageRouterBrowserSide::CancelWhere(Match match) {
  // Ids are collected first, since the callbacks below may change pending_ and would upset an
  // iteration over it.
  std::vector<int64> ids;
  for (const auto& entry : pending_)
    if (match(entry.second)) ids.push_back(entry.first);
  for (int64 id : ids) {
    auto it = pending_.find(id);
    if (it == pending_.end()) continue;  // a handler's OnQueryCanceled may have ended others
    // Copied and erased before the callback, so the handler already sees the query as gone, while
    // the copy keeps browser, frame and callback alive.
    PendingQuery query = it->second;
    pending_.erase(it);
    query.callback->Cancel();
    if (query.handler) query.handler->OnQueryCanceled(query.browser, query.frame, id);
  }
}

void MessageRouterBrowserSide::CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) {
  // A null browser or handler matches everything; the 0 is then never compared.
  const int browser_id = browser ? browser->GetIdentifier() : 0;
  CancelWhere([&](const PendingQuery& q) {
    return (!browser || q.browser_id == browser_id) && (!handler || q.handler == handler);
  });
}

int MessageRouterBrowserSide::GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) {
  const int browser_id = browser ? browser->GetIdentifier() : 0;
  return static_cast<int>(std::count_if(pending_.begin(), pending_.end(), [&](const auto& entry) {
    return (!browser || entry.second.browser_id == browser_id) && (!handler || entry.second.handler == handler);
  }));
}

void MessageRouterBrowserSide::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  if (browser) CancelPending(browser, nullptr);
}

void MessageRouterBrowserSide::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) {
  if (browser) CancelPending(browser, nullptr);
}

// A missing frame is treated like the main frame. Navigation in a sub-frame cancels nothing here.
void MessageRouterBrowserSide::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  // A main-frame navigation ends every context of the page.
  if (browser && (!frame || frame->IsMain())) CancelPending(browser, nullptr);
}

bool MessageRouterBrowserSide::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                        CefProcessId source_process,
                                                        CefRefPtr<CefProcessMessage> message) {
  // False leaves the message to others; true below means that it was the router's own.
  if (!message || !browser || source_process != PID_RENDERER) return false;
  const std::string name = message->GetName().ToString();
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  if (name == names_.query) {
    HandleQuery(browser, frame, args);
    return true;
  }
  if (name == names_.cancel) {
    CancelByPage(browser, args->GetInt(0), args->GetInt(1));
    return true;
  }
  return false;
}

void MessageRouterBrowserSide::HandleQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefListValue> args) {
  const int64 id = next_query_id_++;
  const bool persistent = args->GetBool(3);
  // The handlers see the frame with the URL of the document that sent the query (empty when the
  // message did not carry one), whatever the view has started to load since.
  if (frame) frame = new SenderFrame(frame, args->GetString(4).ToString());
  CefRefPtr<QueryCallback> callback = new QueryCallback(this, id, persistent);
  // The query is pending before the handlers see it, so an answer given inside OnQuery finds it.
  pending_[id] = PendingQuery{browser->GetIdentifier(), browser, frame, args->GetInt(0), args->GetInt(1),
                              persistent, nullptr, callback};
  const CefString request = args->GetString(2);
  const std::vector<Handler*> handlers = handlers_;  // a handler may add or remove handlers
  for (Handler* handler : handlers) {
    auto it = pending_.find(id);
    if (it != pending_.end()) it->second.handler = handler;
    if (handler->OnQuery(browser, frame, id, request, persistent, callback.get())) return;
    if (callback->done()) return;
  }
  auto it = pending_.find(id);
  if (it != pending_.end()) it->second.handler = nullptr;
  callback->Failure(-1, "The query has been canceled");
}

void MessageRouterBrowserSide::CancelByPage(CefRefPtr<CefBrowser> browser, int context_id, int request_id) {
  const int browser_id = browser->GetIdentifier();
  CancelWhere([&](const PendingQuery& q) {
    return q.browser_id == browser_id && q.context_id == context_id &&
           (request_id == RouterMessages::kAllRequests || q.request_id == request_id);
  });
}

void MessageRouterBrowserSide::Deliver(int64 query_id, bool success, const CefString& text, int error_code,
                                       bool final) {
  auto it = pending_.find(query_id);
  if (it == pending_.end()) return;  // cancelled in the meantime
  // A copy, because the erase below destroys the entry. A non-final answer leaves it pending for
  // the next one.
  PendingQuery query = it->second;
  if (final) pending_.erase(it);

  CefRefPtr<CefProcessMessage> message = new tavrin::engine::ProcessMessage(names_.answer, nullptr);
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // The page's own ids go back with the answer, so that it can be matched to its request; the
  // router's query id isn't sent.
  args->SetInt(0, query.context_id);
  args->SetInt(1, query.request_id);
  args->SetBool(2, success);
  args->SetString(3, text);
  args->SetInt(4, error_code);
  // A query that came without a frame is answered through the main frame; if there is none either,
  // the answer is dropped.
  CefRefPtr<CefFrame> frame = query.frame ? query.frame : query.browser->GetMainFrame();
  if (frame) frame->SendProcessMessage(PID_RENDERER, message);
}

}  // namespace tavrin::renderer
