// The framework's exported entry points of the browser-process core. Each forwards to the engine's
// own definition of the C++ API (CppApi.cpp). No exception may leave an entry point.
#include "adapter/EntryPoints.h"

#include <cstdio>
#include <exception>

namespace {
// Runs f and turns an exception into a line on standard error and the value `failure`. R is
// deduced from both `failure` and the declared result, so f must return something convertible to
// the type of `failure`.
template <typename F, typename R>
R guarded(const char* name, R failure, F f) {
  try {
    return f();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: unknown error\n", name);
  }
  return failure;
}
}  // namespace

// An entry other than 0 gives an empty string, not null, so a caller can compare the result
// without a null test.
const char* cef_api_hash(int entry) { return entry == 0 ? CEF_API_HASH_PLATFORM : ""; }

// A failure yields exit code 1, as the adapter does on a hash mismatch: -1 would tell the caller
// to carry on as the browser process.
int cef_execute_process(const CefMainArgs& args, CefRefPtr<CefApp> application) {
  return guarded("CefExecuteProcess", 1, [&] { return CefExecuteProcess(args, application, nullptr); });
}
// An exception gives 0, which the adapter turns into false, the same answer as for an ordinary
// failed start.
int cef_initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application) {
  return guarded("CefInitialize", 0, [&] { return CefInitialize(args, settings, application, nullptr) ? 1 : 0; });
}
// guarded needs a value to return, so the lambdas around void calls return a 0 that nobody reads.
void cef_shutdown() {
  guarded("CefShutdown", 0, [] {
    CefShutdown();
    return 0;
  });
}
// Program callbacks can run inside the loop; an exception that reaches this level ends the loop
// call and is printed.
void cef_run_message_loop() {
  guarded("CefRunMessageLoop", 0, [] {
    CefRunMessageLoop();
    return 0;
  });
}
void cef_do_message_loop_work() {
  guarded("CefDoMessageLoopWork", 0, [] {
    CefDoMessageLoopWork();
    return 0;
  });
}
void cef_quit_message_loop() {
  guarded("CefQuitMessageLoop", 0, [] {
    CefQuitMessageLoop();
    return 0;
  });
}
// The call inside must resolve to the engine's CefPostTask in CppApi.cpp. The adapter has a
// function of the same name that calls this entry point, so binding to that one would recurse
// without end.
int cef_post_task(CefThreadId thread_id, CefRefPtr<CefTask> task) { return CefPostTask(thread_id, task) ? 1 : 0; }
int cef_post_delayed_task(CefThreadId thread_id, CefRefPtr<CefTask> task, int64 delay_ms) {
  return CefPostDelayedTask(thread_id, task, delay_ms) ? 1 : 0;
}
int cef_currently_on(CefThreadId thread_id) { return CefCurrentlyOn(thread_id) ? 1 : 0; }
int cef_register_scheme_handler_factory(const CefString& scheme_name, const CefString& domain_name,
                                        CefRefPtr<CefSchemeHandlerFactory> factory) {
  return CefRegisterSchemeHandlerFactory(scheme_name, domain_name, factory) ? 1 : 0;
}
int cef_clear_scheme_handler_factories() { return CefClearSchemeHandlerFactories() ? 1 : 0; }
CefRefPtr<CefBrowser> cef_browser_host_create_browser_sync(const CefWindowInfo& window_info, CefRefPtr<CefClient> client,
                                                           const CefString& url, const CefBrowserSettings& settings,
                                                           CefRefPtr<CefDictionaryValue> extra_info,
                                                           CefRefPtr<CefRequestContext> request_context) {
  // Browser::create calls the client's OnAfterCreated before it returns, so an exception from the
  // client can arrive here too; the caller then gets a null reference.
  return guarded("CreateBrowserSync", CefRefPtr<CefBrowser>(), [&] {
    return CefBrowserHost::CreateBrowserSync(window_info, client, url, settings, extra_info, request_context);
  });
}
CefRefPtr<CefRequestContext> cef_request_context_get_global_context() { return CefRequestContext::GetGlobalContext(); }
CefRefPtr<CefRequestContext> cef_request_context_create_context(const CefRequestContextSettings& settings,
                                                                 CefRefPtr<CefRequestContextHandler> handler) {
  return CefRequestContext::CreateContext(settings, handler);
}
// The reference is returned by value across a C-named function, which works only while both sides
// are built with the same CefRefPtr layout and C++ calling rules.
CefRefPtr<CefRequest> cef_request_create() { return CefRequest::Create(); }
CefRefPtr<CefResponse> cef_response_create() { return CefResponse::Create(); }
CefRefPtr<CefProcessMessage> cef_process_message_create(const CefString& name) { return CefProcessMessage::Create(name); }
CefRefPtr<CefValue> cef_value_create() { return CefValue::Create(); }
CefRefPtr<CefListValue> cef_list_value_create() { return CefListValue::Create(); }
CefRefPtr<CefDictionaryValue> cef_dictionary_value_create() { return CefDictionaryValue::Create(); }
CefRefPtr<CefCommandLine> cef_command_line_create() { return CefCommandLine::CreateCommandLine(); }
CefRefPtr<CefCommandLine> cef_command_line_get_global() { return CefCommandLine::GetGlobalCommandLine(); }
