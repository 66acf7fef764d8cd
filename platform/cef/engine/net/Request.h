#pragma once
/// The engine's CefRequest (locked: a request may be read on TID_IO while the UI thread holds it).

#include <mutex>

#include "include/cef_request.h"
#include "net/HeaderMaps.h"

namespace tavrin::engine {

class Request : public CefRequest {
 public:
  Request() = default;

  bool IsReadOnly() override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;
  CefString GetMethod() override;
  void SetMethod(const CefString& method) override;
  void SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) override;
  CefString GetReferrerURL() override;
  ReferrerPolicy GetReferrerPolicy() override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override;
  ResourceType GetResourceType() override;
  TransitionType GetTransitionType() override;
  uint64 GetIdentifier() override;

  /// Engine side: what the request loads, its id, and read-only from now on.
  void set_resource_type(ResourceType type);
  void set_identifier(uint64 id);
  void set_read_only();

 private:
  std::mutex mutex_;
  CefString url_;
  CefString method_ = CefString("GET");
  CefString referrer_;
  ReferrerPolicy policy_ = REFERRER_POLICY_DEFAULT;
  HeaderMultimap headers_;
  ResourceType type_ = RT_SUB_RESOURCE;
  uint64 id_ = 0;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(Request);
};

}  // namespace tavrin::engine
