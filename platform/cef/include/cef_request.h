#pragma once
/// CefRequest: method, URL, referrer, headers and resource type of one request.

#include <map>

#include "include/cef_base.h"
#include "include/internal/cef_types.h"

class CefRequest : public virtual CefBaseRefCounted {
 public:
  typedef std::multimap<CefString, CefString> HeaderMap;
  typedef cef_referrer_policy_t ReferrerPolicy;
  typedef cef_resource_type_t ResourceType;
  typedef cef_transition_type_t TransitionType;

  /// A new request: method "GET", empty URL, no headers.
  static CefRefPtr<CefRequest> Create();

  /// False for a request that the engine has made read-only.
  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  virtual CefString GetMethod() = 0;
  virtual void SetMethod(const CefString& method) = 0;
  /// Sets the referrer address and the policy that decides what of it is sent.
  virtual void SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) = 0;
  virtual CefString GetReferrerURL() = 0;
  virtual ReferrerPolicy GetReferrerPolicy() = 0;
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
  /// The first value of header `name` (case-insensitive), or the empty string.
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  virtual void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) = 0;
  /// What the request loads (RT_MAIN_FRAME for a main-frame navigation).
  virtual ResourceType GetResourceType() = 0;
  virtual TransitionType GetTransitionType() = 0;
  /// An engine id of the request (0 for requests made by Create).
  virtual uint64 GetIdentifier() = 0;
};
