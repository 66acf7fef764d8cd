#include "process/Engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "browser/Browser.h"
#include "context/RequestContext.h"
#include "process/CommandLine.h"
#include "process/SubProcess.h"
#include "scheme/SchemeHandlers.h"
#include "scheme/SchemeRegistrar.h"
#include "thread/EngineThreads.h"
#include "urlrequest/URLRequestSession.h"
#include "values/ValueVariant.h"
#include "values/Values.h"

namespace tavrin::engine {

namespace {
// How long the UI thread waits for OnRenderProcessThreadCreated on TID_IO before a new web process
// starts without the handler's extra info.
constexpr auto kRenderThreadCreatedWait = std::chrono::seconds(10);

// The sub-process module's file name in the helper location.
constexpr const char* kHelperModule = "libtavrin-helper.so";

// The framework's own directory (where this code was loaded from).
std::string framework_directory() {
  // dladdr finds the loaded module that contains this function's own address, so the result
  // doesn't depend on the working directory or the program's path.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&framework_directory), &info) || !info.dli_fname) return {};
  char real[PATH_MAX];
  if (!realpath(info.dli_fname, real)) return {};
  std::string path(real);
  return path.substr(0, path.rfind('/'));
}
}  // namespace

Engine& Engine::instance() {
  static Engine engine;
  return engine;
}

bool Engine::initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app) {
  if (initialized_) {
    std::fprintf(stderr, "CefInitialize: the engine is already initialized\n");
    return false;
  }
  // Before GTK and the engine threads start theirs: see prepare_types.
  URLRequestSession::prepare_types();
  int argc = args.argc;
  char** argv = args.argv;
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "CefInitialize: cannot open a display (DISPLAY=%s, WAYLAND_DISPLAY=%s); the browser needs an X11 "
                 "or Wayland display\n",
                 display ? display : "(unset)", wayland ? wayland : "(unset)");
    return false;
  }
  // On a display that renders in software WebKit's accelerated compositing costs the web process
  // tens of megabytes for nothing a user sees.
  acceleration_ = AccelerationPolicy::for_display(gdk_display_get_default());
  helper_directory_ = helper_directory();
  // An App with render-side code needs the sub-process module in every web process; without it
  // pages would silently lack everything the App puts into them.
  if (app && app->GetRenderProcessHandler()) {
    const std::string module = helper_directory_ + "/" + kHelperModule;
    if (!g_file_test(module.c_str(), G_FILE_TEST_IS_REGULAR)) {
      std::fprintf(stderr,
                   "ERROR: CefInitialize: the sub-process module %s is missing; the application's "
                   "render-process handler would never run in its pages\n",
                   module.c_str());
      return false;
    }
  }
  // The threads first: the App's callbacks below already run on TID_UI.
  EngineThreads::instance().start_browser();
  CommandLine::set_global(args.argc, args.argv);
  app_ = app;
  if (app_) app_->OnBeforeCommandLineProcessing(CefString(), CommandLine::global().get());

  user_agent_ = CefString(settings.user_agent).ToString();
  product_version_ = CefString(settings.product_version).ToString();
  // cache_path is the global context's directory; root_cache_path its parent for all profiles.
  std::string cache = CefString(settings.cache_path).ToString();
  if (cache.empty()) cache = CefString(settings.root_cache_path).ToString();
  WebKitWebsiteDataManager* manager =
      cache.empty() ? webkit_website_data_manager_new_ephemeral()
                    : webkit_website_data_manager_new("base-data-directory", cache.c_str(), "base-cache-directory",
                                                      cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  RequestContext::global()->set_cache_path(CefString(cache));

  if (app_) {
    SchemeRegistrar registrar;
    app_->OnRegisterCustomSchemes(&registrar);
    registrar.apply(context_);
  }
  setup_web_process_extensions();
  initialized_ = true;

  CefRefPtr<CefApp> held = app_;
  post_function(TID_UI, [held]() {
    CefRefPtr<CefBrowserProcessHandler> handler = held ? held->GetBrowserProcessHandler() : nullptr;
    if (handler) handler->OnContextInitialized();
  });
  return true;
}

std::string Engine::helper_directory() {
  // The web-process module lives in the helper location beside the framework.
  std::string dir = framework_directory();
  if (dir.empty()) return {};
  std::string helper = dir + "/../tavrin Helper.app/Contents/MacOS";
  char real[PATH_MAX];
  // When the path can't be resolved, the unresolved one is returned, so initialize's message can
  // still name the place it looked in.
  return realpath(helper.c_str(), real) ? std::string(real) : helper;
}

void Engine::setup_web_process_extensions() {
  if (!helper_directory_.empty())
    webkit_web_context_set_web_extensions_directory(context_, helper_directory_.c_str());
  // The handler gets `this` as its data, which is also the key by which shutdown disconnects it.
  g_signal_connect(context_, "initialize-web-extensions", G_CALLBACK(on_initialize_web_process_extensions), this);
}

void Engine::on_initialize_web_process_extensions(WebKitWebContext* context, Engine* self) {
  CefRefPtr<CefListValue> extra = new ListValue();
  CefRefPtr<CefBrowserProcessHandler> handler = self->app_ ? self->app_->GetBrowserProcessHandler() : nullptr;
  if (handler) {
    // The handler runs on TID_IO; the web process may start only with its result.
    struct Wait {
      std::mutex mutex;
      std::condition_variable cv;
      bool done = false;
    };
    // Shared with the task, because after a timeout this function returns while the task may still
    // run and touch the state.
    auto wait = std::make_shared<Wait>();
    bool posted = post_function(TID_IO, [handler, extra, wait]() {
      handler->OnRenderProcessThreadCreated(extra);
      std::lock_guard<std::mutex> lock(wait->mutex);
      wait->done = true;
      wait->cv.notify_all();
    });
    // If the task couldn't be posted nobody would set `done`, and the wait would last its full ten
    // seconds for nothing.
    if (posted) {
      std::unique_lock<std::mutex> lock(wait->mutex);
      // The predicate covers a task that finished before the wait began. The UI thread is blocked
      // here, so a handler that itself waits for the UI thread runs into the timeout.
      if (!wait->cv.wait_for(lock, kRenderThreadCreatedWait, [&] { return wait->done; }))
        std::fprintf(stderr, "OnRenderProcessThreadCreated did not return in time; the web process starts without it\n");
    }
  }
  // The list is only read once the task is done (or abandoned): hand over a copy.
  webkit_web_context_set_web_extensions_initialization_user_data(context, to_variant(extra->Copy()));
}

void Engine::apply_user_agent(WebKitSettings* settings) const {
  // user_agent replaces the whole string and makes product_version irrelevant.
  if (!user_agent_.empty()) {
    webkit_settings_set_user_agent(settings, user_agent_.c_str());
  } else if (!product_version_.empty()) {
    std::string name = product_version_, version;
    // Split at the first slash: "App/1.2" gives name "App" and version "1.2"; "App" alone gives a
    // null version.
    auto slash = name.find('/');
    if (slash != std::string::npos) {
      version = name.substr(slash + 1);
      name = name.substr(0, slash);
    }
    webkit_settings_set_user_agent_with_application_details(settings, name.c_str(),
                                                            version.empty() ? nullptr : version.c_str());
  }
}

void Engine::apply_acceleration_policy(WebKitSettings* settings) const {
  if (acceleration_ == AccelerationPolicy::never)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  else if (acceleration_ == AccelerationPolicy::always)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

int Engine::execute_process(const CefMainArgs& args, CefRefPtr<CefApp> app) {
  CommandLine::set_global(args.argc, args.argv);
  CefRefPtr<CommandLine> line = CommandLine::global();
  // -1 tells the caller that this is no sub-process and that it should go on as the browser
  // process.
  if (!line->HasSwitch("type")) return -1;
  std::string type = line->GetSwitchValue("type").ToString();
  if (app) app->OnBeforeCommandLineProcessing(CefString(type), line.get());
  if (type == "renderer") return run_renderer_process(args, app);
  std::fprintf(stderr, "CefExecuteProcess: unsupported process type \"%s\"\n", type.c_str());
  return 1;
}

void Engine::run_message_loop() {
  if (!initialized_) {
    std::fprintf(stderr, "CefRunMessageLoop: the engine is not initialized\n");
    return;
  }
  // A quit arrived while no loop was running: it is used up here and this call returns at once, so
  // the next call enters the loop.
  if (quit_pending_) {
    quit_pending_ = false;
    return;
  }
  gtk_main();
}

void Engine::do_message_loop_work() {
  // FALSE means don't block: with nothing ready the call returns at once.
  if (initialized_) g_main_context_iteration(nullptr, FALSE);
}

void Engine::quit_message_loop() {
  // Moved to TID_UI, so the GTK loop level and quit_pending_ are used on one thread.
  if (!EngineThreads::instance().currently_on(TID_UI)) {
    post_function(TID_UI, [this]() { quit_message_loop(); });
    return;
  }
  if (gtk_main_level() > 0) gtk_main_quit();
  else quit_pending_ = true;
}

void Engine::shutdown() {
  if (!initialized_) return;
  // Browsers go first, while the WebKit context and the threads still exist. The pumping that
  // follows stops after 100 rounds, so a source that is always ready can't hold up the shutdown.
  Browser::destroy_all();
  // Let WebKit finish what the destroyed views started.
  for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  EngineThreads::instance().stop();
  SchemeHandlers::instance().clear();
  RequestContext::reset_global();
  if (context_) {
    // Disconnected before the unref, since the context may outlive it through another reference
    // and would then still call into this object.
    g_signal_handlers_disconnect_by_data(context_, this);
    g_object_unref(context_);
    context_ = nullptr;
  }
  app_ = nullptr;
  initialized_ = false;
  // A leftover quit would otherwise end a later message loop at once.
  quit_pending_ = false;
}

}  // namespace tavrin::engine
