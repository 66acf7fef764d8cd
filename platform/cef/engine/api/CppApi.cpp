// The engine's own definitions of the C++ API of the browser-process core (hidden inside the
// framework; the program reaches them through the entry points).
#include "browser/Browser.h"
#include "context/RequestContext.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "net/ProcessMessage.h"
#include "net/Request.h"
#include "net/Response.h"
#include "process/CommandLine.h"
#include "process/Engine.h"
#include "scheme/SchemeHandlers.h"
#include "thread/EngineThreads.h"
#include "values/Values.h"

using tavrin::engine::Engine;
using tavrin::engine::EngineThreads;

// Shares its signature with the adapter's function of the same name, but does the work instead of
// forwarding it. The unnamed last parameter is ignored.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  return Engine::instance().execute_process(args, application);
}
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  return Engine::instance().initialize(args, settings, application);
}
// The loop and shutdown calls act on the same Engine instance that initialize was called on, so
// the process has one engine state.
void CefShutdown() { Engine::instance().shutdown(); }
void CefRunMessageLoop() { Engine::instance().run_message_loop(); }
void CefDoMessageLoopWork() { Engine::instance().do_message_loop_work(); }
void CefQuitMessageLoop() { Engine::instance().quit_message_loop(); }

// Posts without a delay by leaving out the last argument of post; the delayed variant below names
// it.
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) { return EngineThreads::instance().post(threadId, task); }
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms) {
  return EngineThreads::instance().post(threadId, task, delay_ms);
}
bool CefCurrentlyOn(CefThreadId threadId) { return EngineThreads::instance().currently_on(threadId); }

// Both names are converted to std::string here, so the scheme table behind this call does not deal
// in CefString.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  return tavrin::engine::SchemeHandlers::instance().register_factory(scheme_name.ToString(), domain_name.ToString(),
                                                                     factory);
}
// clear reports no result, so the answer is true whether or not a factory was registered.
bool CefClearSchemeHandlerFactories() {
  tavrin::engine::SchemeHandlers::instance().clear();
  return true;
}

// The unnamed extra_info is not passed on. The null view makes Browser::create build a new one,
// and the last argument marks the browser as no popup. By the time this returns, the client's
// OnAfterCreated has run and the load of a non-empty url has been asked for. A refused creation
// gives null.
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                                        const CefString& url, const CefBrowserSettings& settings,
                                                        CefRefPtr<CefDictionaryValue>,
                                                        CefRefPtr<CefRequestContext> request_context) {
  return tavrin::engine::Browser::create(windowInfo, client, url, settings, request_context, nullptr, false).get();
}

// Hands out the shared context, the same one that Browser::create falls back to when it is given
// none; CreateContext below makes a new object on each call.
CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  return tavrin::engine::RequestContext::global().get();
}
CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(const CefRequestContextSettings& settings,
                                                              CefRefPtr<CefRequestContextHandler> handler) {
  return new tavrin::engine::RequestContext(false, CefString(settings.cache_path), handler);
}

CefRefPtr<CefRequest> CefRequest::Create() { return new tavrin::engine::Request(); }
CefRefPtr<CefResponse> CefResponse::Create() { return new tavrin::engine::Response(); }
// A message made by the program starts with no argument list, hence the nullptr;
// Browser::on_user_message passes the list it received instead.
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return new tavrin::engine::ProcessMessage(name, nullptr);
}
CefRefPtr<CefValue> CefValue::Create() { return new tavrin::engine::Value(); }
CefRefPtr<CefListValue> CefListValue::Create() { return new tavrin::engine::ListValue(); }
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return new tavrin::engine::DictionaryValue(); }
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new tavrin::engine::CommandLine(); }
// Returns the one shared command line, so a change made through it is seen by other holders,
// unlike with CreateCommandLine.
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  return tavrin::engine::CommandLine::global().get();
}
