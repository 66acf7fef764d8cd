/*
 * Turns the signals of a WebKit web process into calls on the application's
 * CefRenderProcessHandler. Attach has to come first; Execute then fetches the handler and connects
 * the signals. From there a new page makes a browser, a cleared window object replaces its frame's
 * context, and weak references on pages and frames drive the teardown. browsers_ and frame_pages_
 * are keyed by raw WebKit pointers, so their entries must go when those objects die.
 */
#include "renderer/RenderProcess.h"

#include <cstdio>
#include <cstring>

#include "net/ProcessMessage.h"
#include "renderer/V8ContextImpl.h"
#include "scheme/SchemeList.h"
#include "values/ValueVariant.h"
#include "values/Values.h"

namespace tavrin::renderer {

RenderProcess& RenderProcess::instance() {
  static RenderProcess* process = new RenderProcess();  // lives as long as the web process
  return *process;
}

void RenderProcess::Attach(WebKitWebExtension* extension, GVariant* user_data) {
  extension_ = extension;
  if (user_data_) g_variant_unref(user_data_);
  // g_variant_new_variant boxes the data and returns a floating reference, which
  // g_variant_ref_sink turns into an owned one; Execute unboxes it again.
  user_data_ = user_data ? g_variant_ref_sink(g_variant_new_variant(user_data)) : nullptr;
}

int RenderProcess::Execute(int argc, char** argv, CefRefPtr<CefApp> app) {
  std::string type;
  // The last switch wins, and 7 is the length of "--type=", so "--type=renderer" leaves
  // "renderer". An empty "--type=" counts as no switch and gives -1.
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    if (std::strncmp(argv[i], "--type=", 7) == 0) type = argv[i] + 7;
  }
  if (type.empty()) return -1;
  if (type != "renderer" || !attached()) {
    std::fprintf(stderr, "CefExecuteProcess: no %s process to run here\n", type.c_str());
    return 1;
  }
  // Connecting again would deliver each signal twice, so a repeated call stops here and the first
  // `app` stays in force.
  if (started_) return 0;
  started_ = true;
  app_ = app;
  // Every process of the application is told its custom schemes, as the browser process is;
  // WebKit's web process has nothing to register them with.
  if (app) {
    tavrin::engine::SchemeList schemes;
    app->OnRegisterCustomSchemes(&schemes);
  }
  handler_ = app ? app->GetRenderProcessHandler() : nullptr;

  // g_variant_get_variant returns a new reference, hence the unref once the list has been read.
  GVariant* data = user_data_ ? g_variant_get_variant(user_data_) : nullptr;
  CefRefPtr<CefListValue> extra_info = tavrin::engine::list_from_variant(data);
  if (data) g_variant_unref(data);
  // Both calls come before the signals are connected, so extensions registered in
  // OnWebKitInitialized are in place for the first context created here.
  if (handler_) {
    handler_->OnRenderThreadCreated(extra_info);
    handler_->OnWebKitInitialized();
  }
  g_signal_connect(extension_, "page-created", G_CALLBACK(on_page_created), this);
  // Only the default script world is watched; contexts of other worlds do not reach
  // ContextCreated.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   this);
  return 0;
}

bool RenderProcess::RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler) {
  // Native functions of extensions ("native function" declarations) are not supported.
  if (handler || name.empty()) return false;
  std::string utf8 = name.ToString();
  for (const auto& extension : extensions_)
    if (extension.name == utf8) return false;
  // Extensions run in the order they were registered, so a later one can build on an earlier one.
  extensions_.push_back({utf8, code.ToString()});
  return true;
}

void RenderProcess::on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
  static_cast<RenderProcess*>(self)->PageCreated(page);
}

void RenderProcess::on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                             gpointer self) {
  static_cast<RenderProcess*>(self)->ContextCreated(world, page, frame);
}

// The result goes back to WebKit as the signal's return value, where TRUE says the message was
// handled.
gboolean RenderProcess::on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer self) {
  return static_cast<RenderProcess*>(self)->MessageReceived(page, message);
}

// The page is already being finalized, so its pointer serves only as a map key from here on.
void RenderProcess::on_page_gone(gpointer self, GObject* page) {
  static_cast<RenderProcess*>(self)->PageGone(reinterpret_cast<WebKitWebPage*>(page));
}

void RenderProcess::on_frame_gone(gpointer self, GObject* frame) {
  static_cast<RenderProcess*>(self)->FrameGone(reinterpret_cast<WebKitFrame*>(frame));
}

CefRefPtr<RendererBrowser> RenderProcess::BrowserFor(WebKitWebPage* page) {
  auto it = browsers_.find(page);
  if (it != browsers_.end()) return it->second;
  // A page whose page-created came before our handler was connected.
  PageCreated(page);
  return browsers_[page];
}

// The same page may come from the signal and from BrowserFor; the early return keeps the signal
// handler and the weak reference from being added twice.
void RenderProcess::PageCreated(WebKitWebPage* page) {
  if (browsers_.count(page)) return;
  CefRefPtr<RendererBrowser> browser = new RendererBrowser(page);
  browsers_[page] = browser;
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), this);
  g_object_weak_ref(G_OBJECT(page), on_page_gone, this);
  if (handler_) handler_->OnBrowserCreated(browser, new tavrin::engine::DictionaryValue());
}

void RenderProcess::ContextCreated(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  CefRefPtr<RendererBrowser> browser = BrowserFor(page);
  CefRefPtr<RendererFrame> cef_frame = browser->FrameFor(frame);
  // Each g_object_weak_ref adds one more notification, and this method runs again for every new
  // window object of the frame, so the reference is taken only the first time.
  if (!frame_pages_.count(frame)) {
    frame_pages_[frame] = page;
    g_object_weak_ref(G_OBJECT(frame), on_frame_gone, this);
  }
  // A new window object ends the frame's previous context.
  ReleaseContext(browser.get(), cef_frame.get());

  JSCContext* jsc = webkit_frame_get_js_context_for_script_world(frame, world);
  CefRefPtr<V8ContextImpl> context = V8ContextImpl::Wrap(jsc, browser.get(), cef_frame.get());
  g_object_unref(jsc);
  // Set before any script or callback runs, so the frame already reports its new context to them.
  cef_frame->set_context(context);

  // Registered extensions run first, so the page's own scripts (and OnContextCreated) find them.
  for (const auto& extension : extensions_) {
    JSCValue* result = jsc_context_evaluate_with_source_uri(context->jsc(), extension.code.data(),
                                                            static_cast<gssize>(extension.code.size()),
                                                            extension.name.c_str(), 1);
    // Left uncleared, the exception would still be found after the next extension and be reported
    // under the wrong name. A failing extension does not stop those after it.
    if (JSCException* error = jsc_context_get_exception(context->jsc())) {
      std::fprintf(stderr, "Extension %s: %s\n", extension.name.c_str(), jsc_exception_get_message(error));
      jsc_context_clear_exception(context->jsc());
    }
    if (result) g_object_unref(result);
  }
  if (handler_) {
    ScopedV8Context scope(context.get());
    handler_->OnContextCreated(browser.get(), cef_frame.get(), context.get());
  }
}

// OnContextReleased runs while the context is still valid and set on the frame, because the
// handler may look it up there. The local reference keeps the context alive past
// set_context(nullptr), so it can be invalidated last. A frame without a context is left alone,
// which makes a repeated call harmless.
void RenderProcess::ReleaseContext(RendererBrowser* browser, RendererFrame* frame) {
  CefRefPtr<V8ContextImpl> context = frame->context();
  if (!context) return;
  if (handler_ && context->IsValid()) {
    ScopedV8Context scope(context.get());
    handler_->OnContextReleased(browser, frame, context.get());
  }
  frame->set_context(nullptr);
  context->Invalidate();
}

bool RenderProcess::MessageReceived(WebKitWebPage* page, WebKitUserMessage* message) {
  if (!handler_) return FALSE;
  CefRefPtr<RendererBrowser> browser = BrowserFor(page);
  const char* name = webkit_user_message_get_name(message);
  CefRefPtr<tavrin::engine::ProcessMessage> decoded = new tavrin::engine::ProcessMessage(
      name ? name : "", tavrin::engine::list_from_variant(webkit_user_message_get_parameters(message)));
  decoded->set_read_only();
  // Messages from the browser process are addressed to the page; its main frame receives them.
  return handler_->OnProcessMessageReceived(browser.get(), browser->GetMainFrame(), PID_BROWSER, decoded);
}

// Releases the context before RemoveFrame detaches the frame: a detached frame drops its outgoing
// messages, and the router's cancel message is sent during the release.
void RenderProcess::FrameGone(WebKitFrame* frame) {
  auto page = frame_pages_.find(frame);
  if (page == frame_pages_.end()) return;
  auto browser = browsers_.find(page->second);
  frame_pages_.erase(page);
  if (browser == browsers_.end()) return;
  auto frames = browser->second->frames();
  auto it = frames.find(frame);
  if (it != frames.end()) ReleaseContext(browser->second.get(), it->second.get());
  browser->second->RemoveFrame(frame);
}

void RenderProcess::PageGone(WebKitWebPage* page) {
  auto it = browsers_.find(page);
  if (it == browsers_.end()) return;
  CefRefPtr<RendererBrowser> browser = it->second;
  browsers_.erase(it);
  // The page is being finalized: detach first, so nothing sends through it any more.
  auto frames = browser->frames();
  // Detach empties the browser's own frame map, so the loop below walks the copy taken before it.
  // Messages sent during these releases are dropped, as the frames no longer have a page.
  browser->Detach();
  for (auto& entry : frames) {
    ReleaseContext(browser.get(), entry.second.get());
    frame_pages_.erase(entry.first);
    g_object_weak_unref(G_OBJECT(entry.first), on_frame_gone, this);
  }
  // Comes last, once the contexts of the page's frames have been released.
  if (handler_) handler_->OnBrowserDestroyed(browser.get());
}

}  // namespace tavrin::renderer
