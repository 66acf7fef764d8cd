// The program-side C++ API of the browser-process core: each call goes to the loaded framework.
#include "adapter/EntryTable.h"

using tavrin::cef::adapter::api_hash_matches;

// The unnamed last parameter is dropped here, as the entry point takes two arguments. With no
// framework loaded the hash check itself aborts the process, so the result 1 means a framework
// with another hash.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  // A framework of another API must not run the process: exit code 1 (a failure), never -1, which
  // would let the caller go on as a browser process.
  if (!api_hash_matches()) return 1;
  return TAVRIN_CEF_CALL(cef_execute_process, args, application);
}

// The hash is compared before the settings structure crosses into the framework, because a
// framework built from other headers could read its fields at other offsets. False means either a
// mismatch or a failed start.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  if (!api_hash_matches()) return false;
  return TAVRIN_CEF_CALL(cef_initialize, args, settings, application) != 0;
}

// This call and the three below it abort when the table is empty, so they must come before
// cef_unload_library, which clears it.
void CefShutdown() { TAVRIN_CEF_CALL(cef_shutdown); }
void CefRunMessageLoop() { TAVRIN_CEF_CALL(cef_run_message_loop); }
void CefDoMessageLoopWork() { TAVRIN_CEF_CALL(cef_do_message_loop_work); }
void CefQuitMessageLoop() { TAVRIN_CEF_CALL(cef_quit_message_loop); }

// The entry points report success as an int; comparing with 0 turns it back into the bool of the
// C++ API.
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  return TAVRIN_CEF_CALL(cef_post_task, threadId, task) != 0;
}
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms) {
  return TAVRIN_CEF_CALL(cef_post_delayed_task, threadId, task, delay_ms) != 0;
}
bool CefCurrentlyOn(CefThreadId threadId) { return TAVRIN_CEF_CALL(cef_currently_on, threadId) != 0; }

bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory) {
  return TAVRIN_CEF_CALL(cef_register_scheme_handler_factory, scheme_name, domain_name, factory) != 0;
}
bool CefClearSchemeHandlerFactories() { return TAVRIN_CEF_CALL(cef_clear_scheme_handler_factories) != 0; }

// The result can be null: the engine refuses to create a browser off the UI thread or before it
// has a web context.
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                                        const CefString& url, const CefBrowserSettings& settings,
                                                        CefRefPtr<CefDictionaryValue> extra_info,
                                                        CefRefPtr<CefRequestContext> request_context) {
  return TAVRIN_CEF_CALL(cef_browser_host_create_browser_sync, windowInfo, client, url, settings, extra_info,
                         request_context);
}

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  return TAVRIN_CEF_CALL(cef_request_context_get_global_context);
}
CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(const CefRequestContextSettings& settings,
                                                              CefRefPtr<CefRequestContextHandler> handler) {
  return TAVRIN_CEF_CALL(cef_request_context_create_context, settings, handler);
}

// The object is made by code inside the framework, and so are its methods: references to it must
// be gone before the framework is unloaded.
CefRefPtr<CefRequest> CefRequest::Create() { return TAVRIN_CEF_CALL(cef_request_create); }
CefRefPtr<CefResponse> CefResponse::Create() { return TAVRIN_CEF_CALL(cef_response_create); }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return TAVRIN_CEF_CALL(cef_process_message_create, name);
}
CefRefPtr<CefValue> CefValue::Create() { return TAVRIN_CEF_CALL(cef_value_create); }
CefRefPtr<CefListValue> CefListValue::Create() { return TAVRIN_CEF_CALL(cef_list_value_create); }
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return TAVRIN_CEF_CALL(cef_dictionary_value_create); }

// Unlike the other Create calls here, the two command line calls compare the hash themselves and
// return null on a mismatch, so callers must test the result.
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  if (!api_hash_matches()) return nullptr;
  return TAVRIN_CEF_CALL(cef_command_line_create);
}
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  if (!api_hash_matches()) return nullptr;
  return TAVRIN_CEF_CALL(cef_command_line_get_global);
}
