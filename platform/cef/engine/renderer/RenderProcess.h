#pragma once
/// The web-process role of the engine: the program's CefRenderProcessHandler wired to WebKit.

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "renderer/RendererBrowser.h"

namespace tavrin::renderer {

/// The one render process of a WebKit web process. Everything runs on the web process's main
/// thread (the renderer thread), where WebKit calls its extension.
class RenderProcess {
 public:
  static RenderProcess& instance();

  /// From the helper module's extension entry: WebKit's extension object and the initialization
  /// user data (both borrowed; the user data is copied).
  void Attach(WebKitWebExtension* extension, GVariant* user_data);
  /// True once Attach ran: this process is a WebKit web process.
  bool attached() const { return extension_ != nullptr; }

  /// CefExecuteProcess: -1 without a "--type=" switch; in a web process with "--type=renderer",
  /// lets `app` register its custom schemes, wires its render-process handler to WebKit and
  /// returns 0 at once; 1 for any other case.
  int Execute(int argc, char** argv, CefRefPtr<CefApp> app);

  /// CefRegisterExtension: `code` runs in every page context made afterwards, before the page's
  /// scripts. False for an empty name, a name already registered, or a native handler.
  bool RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler);

 private:
  RenderProcess() = default;

  static void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
  static void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                                       gpointer self);
  static gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer self);
  static void on_page_gone(gpointer self, GObject* page);
  static void on_frame_gone(gpointer self, GObject* frame);

  void PageCreated(WebKitWebPage* page);
  void ContextCreated(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame);
  /// Releases the frame's context (OnContextReleased with it entered, then it is invalid).
  void ReleaseContext(RendererBrowser* browser, RendererFrame* frame);
  bool MessageReceived(WebKitWebPage* page, WebKitUserMessage* message);
  void PageGone(WebKitWebPage* page);
  void FrameGone(WebKitFrame* frame);
  CefRefPtr<RendererBrowser> BrowserFor(WebKitWebPage* page);

  WebKitWebExtension* extension_ = nullptr;
  GVariant* user_data_ = nullptr;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<WebKitWebPage*, CefRefPtr<RendererBrowser>> browsers_;
  std::map<WebKitFrame*, WebKitWebPage*> frame_pages_;
  struct Extension {
    std::string name;
    std::string code;
  };
  std::vector<Extension> extensions_;
  bool started_ = false;
};

}  // namespace tavrin::renderer
