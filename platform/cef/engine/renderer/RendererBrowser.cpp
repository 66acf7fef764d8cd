/*
 * Presents a WebKit page and its frames as CefBrowser and CefFrame inside the web process.
 * FrameFor makes one RendererFrame per WebKit frame and keeps it in frames_, while messages to the
 * browser process leave through the page. The WebKit pointers are not owned: Detach and
 * RemoveFrame clear them, and wrappers still held elsewhere then return empty results or do
 * nothing. Navigation and loading calls have no effect here.
 */
#include "renderer/RendererBrowser.h"

#include "net/ProcessMessage.h"
#include "renderer/V8ContextImpl.h"
#include "values/ValueVariant.h"

namespace tavrin::renderer {

// The id and the main-frame flag are read once, so GetIdentifier and IsMain still answer after
// Detach.
RendererFrame::RendererFrame(RendererBrowser* browser, WebKitFrame* frame)
    : browser_(browser),
      frame_(frame),
      id_(static_cast<int64>(webkit_frame_get_id(frame))),
      main_(webkit_frame_is_main_frame(frame)) {}

void RendererFrame::Detach() {
  frame_ = nullptr;
  browser_ = nullptr;
}

bool RendererFrame::IsValid() { return frame_ != nullptr; }
bool RendererFrame::IsMain() { return main_; }
bool RendererFrame::IsFocused() { return false; }
CefString RendererFrame::GetName() { return CefString(); }
int64 RendererFrame::GetIdentifier() { return id_; }

CefString RendererFrame::GetURL() {
  const char* uri = frame_ ? webkit_frame_get_uri(frame_) : nullptr;
  return CefString(uri ? uri : "");
}

CefRefPtr<CefBrowser> RendererFrame::GetBrowser() { return browser_; }

// Navigation is the browser process's business; a web process cannot start one here.
void RendererFrame::LoadURL(const CefString&) {}

// The result and any exception of the script are discarded. Without a valid context the call does
// nothing; the code is not kept for later.
void RendererFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (!context_ || !context_->IsValid()) return;
  CefRefPtr<CefV8Value> retval;
  CefRefPtr<CefV8Exception> exception;
  context_->Eval(code, script_url, start_line, retval, exception);
}

CefRefPtr<CefV8Context> RendererFrame::GetV8Context() { return context_; }

// Drops the message without an error when it is null, aimed at another process, or sent after the
// frame or its browser was detached.
void RendererFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_BROWSER || !message || !browser_ || !browser_->page()) return;
  // A sent message can no longer be changed by the caller. The cast is checked because only the
  // engine's own message class has this switch.
  if (auto* engine_message = dynamic_cast<tavrin::engine::ProcessMessage*>(message.get())) engine_message->set_read_only();
  std::string name = message->GetName().ToString();
  GVariant* parameters = tavrin::engine::to_variant(message->GetArgumentList());
  // No callback is passed, so the send does not wait for a reply or report failure. The new user
  // message is floating, and the send call takes it over.
  webkit_web_page_send_message_to_view(browser_->page(), webkit_user_message_new(name.c_str(), parameters), nullptr,
                                       nullptr, nullptr);
}

RendererBrowser::RendererBrowser(WebKitWebPage* page)
    : page_(page), id_(static_cast<int>(webkit_web_page_get_id(page))) {}

// Returning the same wrapper for the same WebKit frame matters because the wrapper carries the
// frame's current context.
CefRefPtr<RendererFrame> RendererBrowser::FrameFor(WebKitFrame* frame) {
  if (!frame) return nullptr;
  auto it = frames_.find(frame);
  if (it != frames_.end()) return it->second;
  CefRefPtr<RendererFrame> made = new RendererFrame(this, frame);
  frames_[frame] = made;
  return made;
}

void RendererBrowser::RemoveFrame(WebKitFrame* frame) {
  auto it = frames_.find(frame);
  if (it == frames_.end()) return;
  // Others may still hold the wrapper, so it is cut off from WebKit before the map lets go of it.
  it->second->Detach();
  frames_.erase(it);
}

void RendererBrowser::Detach() {
  for (auto& entry : frames_) entry.second->Detach();
  frames_.clear();
  page_ = nullptr;
}

// The host lives in the browser process only.
CefRefPtr<CefBrowserHost> RendererBrowser::GetHost() { return nullptr; }
bool RendererBrowser::CanGoBack() { return false; }
void RendererBrowser::GoBack() {}
bool RendererBrowser::CanGoForward() { return false; }
void RendererBrowser::GoForward() {}
bool RendererBrowser::IsLoading() { return false; }
void RendererBrowser::Reload() {}
void RendererBrowser::StopLoad() {}
int RendererBrowser::GetIdentifier() { return id_; }

bool RendererBrowser::IsSame(CefRefPtr<CefBrowser> that) { return that && that->GetIdentifier() == id_; }

// A web process does not learn how its page was opened.
bool RendererBrowser::IsPopup() { return false; }

// Looks among the known frames first and otherwise asks WebKit, storing the new wrapper through
// FrameFor. After Detach there are neither frames nor a page, so the result is null.
CefRefPtr<CefFrame> RendererBrowser::GetMainFrame() {
  for (auto& entry : frames_)
    if (entry.second->IsMain()) return entry.second.get();
  if (!page_) return nullptr;
  // WebKit marks the page's frame accessor deprecated without a replacement; it is only needed
  // before the main frame's first window object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  WebKitFrame* main = webkit_web_page_get_main_frame(page_);
#pragma GCC diagnostic pop
  return FrameFor(main).get();
}

CefRefPtr<CefFrame> RendererBrowser::GetFocusedFrame() { return GetMainFrame(); }

}  // namespace tavrin::renderer
