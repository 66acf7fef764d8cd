/*
 * Keeps the settings of a request context, its cache path and preferences, behind a mutex, and
 * manages the single global instance under a separate lock. Setting the proxy preference is the
 * one step that reaches into WebKit, and only for the global context; other contexts just record
 * it.
 */
#include "context/RequestContext.h"

#include <webkit2/webkit2.h>

#include "process/Engine.h"
#include "thread/EngineThreads.h"

namespace tavrin::engine {

namespace {
std::mutex g_global_mutex;
CefRefPtr<RequestContext> g_global;
const char kProxy[] = "proxy";
}  // namespace

CefRefPtr<RequestContext> RequestContext::global() {
  std::lock_guard<std::mutex> lock(g_global_mutex);
  if (!g_global) g_global = new RequestContext(true, CefString(), nullptr);
  return g_global;
}

// Drops only the reference kept here: callers that still hold the old context keep it alive, and
// the next global() makes a new one with an empty cache path and no preferences.
void RequestContext::reset_global() {
  std::lock_guard<std::mutex> lock(g_global_mutex);
  g_global = nullptr;
}

RequestContext::RequestContext(bool is_global, const CefString& cache_path, CefRefPtr<CefRequestContextHandler> handler)
    : global_(is_global), handler_(handler), cache_path_(cache_path) {}

CefString RequestContext::GetCachePath() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cache_path_;
}

void RequestContext::set_cache_path(const CefString& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  cache_path_ = path;
}

bool RequestContext::proxy_auto_detect() {
  std::lock_guard<std::mutex> lock(mutex_);
  return proxy_auto_detect_;
}

bool RequestContext::HasPreference(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return preferences_.count(name) != 0;
}

// Hands out a copy, so a caller that changes the result does not alter the stored preference; an
// unset name gives nullptr.
CefRefPtr<CefValue> RequestContext::GetPreference(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = preferences_.find(name);
  return it == preferences_.end() ? nullptr : it->second->Copy();
}

bool RequestContext::CanSetPreference(const CefString& name) { return name == kProxy; }

bool RequestContext::SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) {
  if (!EngineThreads::instance().currently_on(TID_UI)) {
    error = "SetPreference must be called on the UI thread";
    return false;
  }
  if (name != kProxy) {
    error = "Unknown preference: " + name.ToString();
    return false;
  }
  // The one supported value: the system's proxy settings, WebKit's default proxy mode.
  CefRefPtr<CefDictionaryValue> dict = value ? value->GetDictionary() : nullptr;
  // A null value also ends here, through the null dict, so value can be used without a check
  // further down.
  if (!dict || dict->GetType("mode") != VTYPE_STRING || dict->GetString("mode") != "auto-detect") {
    error = "Invalid value for preference \"proxy\": only {\"mode\": \"auto-detect\"} is supported";
    return false;
  }
  // WebKit is changed before anything is stored, so a missing web context leaves the preference
  // and the flag as they were.
  if (global_) {
    WebKitWebContext* context = Engine::instance().web_context();
    if (!context) {
      error = "The engine is not initialized";
      return false;
    }
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
  }
  // The lock is taken only now, so it is not held during the WebKit calls; both fields change
  // under it together.
  std::lock_guard<std::mutex> lock(mutex_);
  preferences_[name] = value->Copy();
  proxy_auto_detect_ = true;
  return true;
}

}  // namespace tavrin::engine
