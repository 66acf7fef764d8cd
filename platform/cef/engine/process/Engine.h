#pragma once
/// The browser-process engine: start (CefInitialize), message loop, sub-process dispatch and
/// shutdown. Main thread (TID_UI) unless said otherwise.

#include <webkit2/webkit2.h>

#include <string>

#include "include/cef_app.h"
#include "process/AccelerationPolicy.h"

namespace tavrin::engine {

class Engine {
 public:
  static Engine& instance();

  /// CefInitialize: display, sub-process module (needed when the App has a render-process
  /// handler), WebKit context, custom schemes, engine threads; OnContextInitialized follows once
  /// the loop runs. False (with the reason on standard error) on failure.
  bool initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app);
  /// CefExecuteProcess: -1 without a "--type" switch; a web process ("--type=renderer") is set up
  /// and 0 returned at once.
  int execute_process(const CefMainArgs& args, CefRefPtr<CefApp> app);
  /// CefShutdown.
  void shutdown();
  void run_message_loop();
  void do_message_loop_work();
  /// Any thread (moved to TID_UI).
  void quit_message_loop();

  /// The WebKit context of all browsers (nullptr before initialize / after shutdown).
  WebKitWebContext* web_context() const { return context_; }
  CefRefPtr<CefApp> app() const { return app_; }
  /// Sets the user agent of CefSettings (user_agent, else product_version added to WebKit's).
  void apply_user_agent(WebKitSettings* settings) const;
  /// Sets the hardware-acceleration policy chosen for the display at initialize (or leaves
  /// WebKit's default).
  void apply_acceleration_policy(WebKitSettings* settings) const;

 private:
  /// The helper location beside the framework, where WebKit loads the sub-process module from.
  static std::string helper_directory();
  void setup_web_process_extensions();
  static void on_initialize_web_process_extensions(WebKitWebContext* context, Engine* self);

  CefRefPtr<CefApp> app_;
  WebKitWebContext* context_ = nullptr;
  std::string user_agent_;
  std::string product_version_;
  std::string helper_directory_;
  AccelerationPolicy::Choice acceleration_ = AccelerationPolicy::keep_default;
  bool quit_pending_ = false;
  bool initialized_ = false;
};

}  // namespace tavrin::engine
