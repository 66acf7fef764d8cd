/*
 * Gives each page context a query and a cancel function and matches answers from the browser
 * process with the callbacks the page supplied. OnContextCreated registers a context under a
 * numeric id; a script call then enters RouterFunctions::Execute, and Query stores the callbacks
 * in pending_ under (context id, request id) before it sends both numbers out. The answer brings
 * the pair back, and OnProcessMessageReceived uses it to find and run the right callback. Cancel
 * and OnContextReleased drop entries, so a late answer finds nothing. The shared tables have no
 * lock, so every call must stay on the renderer thread.
 */
#include "renderer/MessageRouterRendererSide.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

#include "net/ProcessMessage.h"
#include "renderer/V8ContextImpl.h"
#include "renderer/V8Factory.h"

namespace tavrin::renderer {
namespace {

// The native body of the two window functions (renderer thread). It keeps the router alive as
// long as a page still holds the functions.
class RouterFunctions : public CefV8Handler {
 public:
  RouterFunctions(MessageRouterRendererSide* router, CefString query, CefString cancel)
      : router_(router), query_(std::move(query)), cancel_(std::move(cancel)) {}

  // One handler object serves both functions, so the name selects the branch. The result is true
  // even when Query or Cancel refuses its arguments: they return nullptr and leave the reason in
  // `exception`.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    if (name == query_) {
      retval = router_->Query(arguments, exception);
      return true;
    }
    if (name == cancel_) {
      retval = router_->Cancel(arguments, exception);
      return true;
    }
    return false;
  }

 private:
  CefRefPtr<MessageRouterRendererSide> router_;
  CefString query_;
  CefString cancel_;
  IMPLEMENT_REFCOUNTING(RouterFunctions);
};

// Folds a missing property and an undefined one into nullptr, so {onSuccess: undefined} counts as
// not given. A null value is kept: {onFailure: null} reaches Query's IsFunction test and is
// refused. `object` must not be null.
CefRefPtr<CefV8Value> member(CefRefPtr<CefV8Value> object, const char* key) {
  if (!object->HasValue(key)) return nullptr;
  CefRefPtr<CefV8Value> value = object->GetValue(key);
  return value && !value->IsUndefined() ? value : nullptr;
}

}  // namespace

std::string MessageRouterRendererSide::DocumentUrl(CefRefPtr<CefV8Context> context) {
  // The frame's own URL names a load that has only started (its provisional document) as soon as
  // it starts, while the document before it still runs. The context's window.location is the
  // document's own, and neither it nor its href can be replaced by the page (both are
  // non-configurable own properties), so what the page's scripts did to the context does not count.
  CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
  CefRefPtr<CefV8Value> location = global ? member(global, "location") : nullptr;
  CefRefPtr<CefV8Value> href = location && location->IsObject() ? member(location, "href") : nullptr;
  // A failure at any step above ends here as an empty string.
  return href && href->IsString() ? href->GetStringValue().ToString() : std::string();
}

CefRefPtr<MessageRouterRendererSide> MessageRouterRendererSide::Make(const CefMessageRouterConfig& config) {
  return new MessageRouterRendererSide(config);
}

// Context ids start at a random point: the browser side keys queries by browser, context and
// request id, and a browser's page may move to a new web process (whose counters start afresh).
MessageRouterRendererSide::MessageRouterRendererSide(const CefMessageRouterConfig& config)
    : config_(config), names_(config), next_context_id_(g_random_int_range(1, 1 << 30)) {}

// Compares with IsSame because two wrapper objects can stand for one context. The result points
// into contexts_, so adding or erasing an entry invalidates it.
const MessageRouterRendererSide::ContextEntry* MessageRouterRendererSide::Find(CefRefPtr<CefV8Context> context) const {
  if (!context) return nullptr;
  for (const auto& entry : contexts_)
    if (entry.context->IsSame(context)) return &entry;
  return nullptr;
}

const MessageRouterRendererSide::ContextEntry* MessageRouterRendererSide::FindById(int id) const {
  for (const auto& entry : contexts_)
    if (entry.id == id) return &entry;
  return nullptr;
}

int MessageRouterRendererSide::GetPendingCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) {
  int count = 0;
  const ContextEntry* only = context ? Find(context) : nullptr;
  // An unknown context must stop here: with `only` left null, the loop would apply no context
  // filter and count the other contexts' queries.
  if (context && !only) return 0;
  for (const auto& entry : pending_) {
    // A pending key holds only the context id; the browser id has to come from the context's
    // entry.
    const ContextEntry* owner = FindById(entry.first.first);
    if (!owner) continue;
    if (only && owner != only) continue;
    if (browser && owner->browser_id != browser->GetIdentifier()) continue;
    ++count;
  }
  return count;
}

void MessageRouterRendererSide::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                                 CefRefPtr<CefV8Context> context) {
  // A repeated notification for a registered context is ignored, so it keeps its first id and its
  // pending queries stay reachable.
  if (!context || Find(context)) return;
  contexts_.push_back({next_context_id_++, browser ? browser->GetIdentifier() : 0, context});
  // CEF creates function values in the entered context, so it stays entered until this method
  // returns.
  ScopedV8Context scope(context);
  CefRefPtr<CefV8Handler> functions =
      new RouterFunctions(this, config_.js_query_function, config_.js_cancel_function);
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  // Read-only keeps a page's plain assignment from replacing the function; DONTENUM hides it from
  // for-in loops over window.
  global->SetValue(config_.js_query_function, V8Factory::Function(config_.js_query_function, functions),
                   static_cast<cef_v8_propertyattribute_t>(V8_PROPERTY_ATTRIBUTE_READONLY |
                                                           V8_PROPERTY_ATTRIBUTE_DONTENUM));
  global->SetValue(config_.js_cancel_function, V8Factory::Function(config_.js_cancel_function, functions),
                   static_cast<cef_v8_propertyattribute_t>(V8_PROPERTY_ATTRIBUTE_READONLY |
                                                           V8_PROPERTY_ATTRIBUTE_DONTENUM));
}

void MessageRouterRendererSide::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                                  CefRefPtr<CefV8Context> context) {
  auto it = std::find_if(contexts_.begin(), contexts_.end(),
                         [&](const ContextEntry& entry) { return entry.context->IsSame(context); });
  if (it == contexts_.end()) return;
  // Copied before the erase destroys the entry, since the loop and the message below still need
  // it.
  const int id = it->id;
  contexts_.erase(it);
  bool had_pending = false;
  for (auto p = pending_.begin(); p != pending_.end();) {
    if (p->first.first == id) {
      p = pending_.erase(p);
      had_pending = true;
    } else {
      ++p;
    }
  }
  // The browser side cancels what the context still waits for.
  if (had_pending && frame) {
    // One message covers all of them: with requests 3 and 5 pending in context 7, it carries (7,
    // kAllRequests), and CancelByPage then ignores request ids.
    CefRefPtr<CefProcessMessage> message = new tavrin::engine::ProcessMessage(names_.cancel, nullptr);
    message->GetArgumentList()->SetInt(0, id);
    message->GetArgumentList()->SetInt(1, RouterMessages::kAllRequests);
    frame->SendProcessMessage(PID_BROWSER, message);
  }
}

// Nothing is stored or sent until every check has passed, so a refused call leaves no trace in
// pending_.
CefRefPtr<CefV8Value> MessageRouterRendererSide::Query(const CefV8ValueList& arguments, CefString& exception) {
  CefRefPtr<CefV8Context> context = V8Factory::CurrentContext();
  const ContextEntry* entry = Find(context);
  CefRefPtr<CefV8Value> options = arguments.size() == 1 ? arguments[0] : nullptr;
  CefRefPtr<CefV8Value> request = options && options->IsObject() ? member(options, "request") : nullptr;
  if (!entry || !request || !request->IsString()) {
    exception = "Invalid arguments; expecting a single object with a string member \"request\"";
    return nullptr;
  }
  // `options` is known to be a non-null object here, because `request` was read from it.
  CefRefPtr<CefV8Value> persistent = member(options, "persistent");
  CefRefPtr<CefV8Value> on_success = member(options, "onSuccess");
  CefRefPtr<CefV8Value> on_failure = member(options, "onFailure");
  if ((persistent && !persistent->IsBool()) || (on_success && !on_success->IsFunction()) ||
      (on_failure && !on_failure->IsFunction())) {
    exception = "Invalid arguments; \"persistent\" must be a boolean, \"onSuccess\" and \"onFailure\" functions";
    return nullptr;
  }
  CefRefPtr<CefFrame> frame = context->GetFrame();
  if (!frame) {
    exception = "Queries need a page context";
    return nullptr;
  }
  // The counter is shared by all contexts: if one context gets 1, the next query gets 2 even from
  // another context.
  const int request_id = next_request_id_++;
  const bool is_persistent = persistent && persistent->GetBoolValue();
  // Stored before the message goes out, so the answer finds its callbacks.
  pending_[{entry->id, request_id}] = Request{on_success, on_failure, is_persistent};

  CefRefPtr<CefProcessMessage> message = new tavrin::engine::ProcessMessage(names_.query, nullptr);
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // HandleQuery reads these slots by index, so their order and types must change on both sides
  // together.
  args->SetInt(0, entry->id);
  args->SetInt(1, request_id);
  args->SetString(2, request->GetStringValue());
  args->SetBool(3, is_persistent);
  // The browser side judges the query by the document that asks, not by what the view loads.
  args->SetString(4, DocumentUrl(context));
  frame->SendProcessMessage(PID_BROWSER, message);
  return V8Factory::Int(request_id);
}

CefRefPtr<CefV8Value> MessageRouterRendererSide::Cancel(const CefV8ValueList& arguments, CefString& exception) {
  CefRefPtr<CefV8Context> context = V8Factory::CurrentContext();
  const ContextEntry* entry = Find(context);
  if (!entry || arguments.size() != 1 || !arguments[0]->IsInt()) {
    exception = "Invalid arguments; expecting a single query id";
    return nullptr;
  }
  const int request_id = arguments[0]->GetIntValue();
  // The key includes the caller's own context id, so a page cannot cancel another context's query
  // by guessing its number.
  auto it = pending_.find({entry->id, request_id});
  // Covers ids never issued, already answered or already cancelled; no message is sent for them.
  if (it == pending_.end()) return V8Factory::Bool(false);
  pending_.erase(it);
  CefRefPtr<CefProcessMessage> message = new tavrin::engine::ProcessMessage(names_.cancel, nullptr);
  message->GetArgumentList()->SetInt(0, entry->id);
  message->GetArgumentList()->SetInt(1, request_id);
  if (CefRefPtr<CefFrame> frame = context->GetFrame()) frame->SendProcessMessage(PID_BROWSER, message);
  return V8Factory::Bool(true);
}

bool MessageRouterRendererSide::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                         CefProcessId source_process,
                                                         CefRefPtr<CefProcessMessage> message) {
  if (!message || source_process != PID_BROWSER || message->GetName().ToString() != names_.answer) return false;
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  const int context_id = args->GetInt(0);
  const int request_id = args->GetInt(1);
  const bool success = args->GetBool(2);
  auto it = pending_.find({context_id, request_id});
  const ContextEntry* entry = FindById(context_id);
  // Still true, because the message was the router's own even though nobody waits for it.
  if (it == pending_.end() || !entry) return true;  // cancelled or released meanwhile
  // A copy, because the erase below, or a Cancel call made inside the callback, destroys the map
  // entry.
  Request request = it->second;
  // A persistent query answered success, success, failure keeps its entry twice and loses it on
  // the third, matching `final` in the browser side's Answer.
  if (!success || !request.persistent) pending_.erase(it);
  CefRefPtr<CefV8Context> context = entry->context;
  if (!context->IsValid()) return true;

  ScopedV8Context scope(context);
  CefV8ValueList callback_args;
  CefRefPtr<CefV8Value> target = success ? request.on_success : request.on_failure;
  if (!target) return true;
  if (success) {
    callback_args.push_back(V8Factory::String(args->GetString(3)));
  } else {
    // onFailure takes the code first, though the text sits in the earlier slot: Failure(-1, "The
    // query has been canceled") arrives as onFailure(-1, "The query has been canceled").
    callback_args.push_back(V8Factory::Int(args->GetInt(4)));
    callback_args.push_back(V8Factory::String(args->GetString(3)));
  }
  target->ExecuteFunctionWithContext(context, nullptr, callback_args);
  // The page's own handler threw: nobody else would ever hear of it.
  if (target->HasException())
    std::fprintf(stderr, "%s: uncaught exception in a query handler: %s\n", names_.answer.c_str(),
                 target->GetException()->GetMessage().ToString().c_str());
  return true;
}

}  // namespace tavrin::renderer
