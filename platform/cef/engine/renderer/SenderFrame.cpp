/*
 * Passes each CefFrame call on to the wrapped frame, except GetURL, which answers from the string
 * stored at construction. Both members are const, so the pair of frame and sender stays fixed for
 * the object's life. Without a frame, the getters return false, 0, an empty string or nullptr, and
 * the commands do nothing.
 */
#include "renderer/SenderFrame.h"

#include <utility>

#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

namespace tavrin::renderer {

SenderFrame::SenderFrame(CefRefPtr<CefFrame> frame, std::string document_url)
    : frame_(std::move(frame)), document_url_(std::move(document_url)) {}

bool SenderFrame::IsValid() { return frame_ && frame_->IsValid(); }
bool SenderFrame::IsMain() { return frame_ && frame_->IsMain(); }
bool SenderFrame::IsFocused() { return frame_ && frame_->IsFocused(); }
CefString SenderFrame::GetName() { return frame_ ? frame_->GetName() : CefString(); }
int64 SenderFrame::GetIdentifier() { return frame_ ? frame_->GetIdentifier() : 0; }
// Does not touch frame_, so the sender stays known even when the frame is null or IsValid() has
// turned false.
CefString SenderFrame::GetURL() { return CefString(document_url_); }
CefRefPtr<CefBrowser> SenderFrame::GetBrowser() { return frame_ ? frame_->GetBrowser() : nullptr; }

void SenderFrame::LoadURL(const CefString& url) {
  if (frame_) frame_->LoadURL(url);
}

void SenderFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (frame_) frame_->ExecuteJavaScript(code, script_url, start_line);
}

CefRefPtr<CefV8Context> SenderFrame::GetV8Context() { return frame_ ? frame_->GetV8Context() : nullptr; }

void SenderFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  if (frame_) frame_->SendProcessMessage(target_process, message);
}

}  // namespace tavrin::renderer
