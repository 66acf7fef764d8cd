#pragma once
/// CefRequestContext: cookies, cache and preferences shared by the browsers and URL requests made
/// with it.

#include "include/cef_base.h"
#include "include/cef_values.h"
#include "include/internal/cef_types.h"

/// Handler of a request context; the program supplies none.
class CefRequestContextHandler : public virtual CefBaseRefCounted {};

class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  /// The context of CefSettings (cache_path), used by browsers made without one.
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  /// A new context that shares no cookies or cache with any other.
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  /// The cache directory, empty for an ephemeral context.
  virtual CefString GetCachePath() = 0;
  virtual bool HasPreference(const CefString& name) = 0;
  /// A copy of the preference's value, or nullptr.
  virtual CefRefPtr<CefValue> GetPreference(const CefString& name) = 0;
  virtual bool CanSetPreference(const CefString& name) = 0;
  /// Sets a preference (UI thread). Known: "proxy" = {"mode": "auto-detect"} (the system's proxy
  /// settings). Other names or values fail with a text in `error`.
  virtual bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) = 0;
};
