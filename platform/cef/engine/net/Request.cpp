/*
 * Holds the data of one request behind a single mutex that getters and setters both take. Public
 * setters silently do nothing once the request is read-only, while the engine's own setters for
 * type and identifier still work.
 */
#include "net/Request.h"

namespace tavrin::engine {

// The mutex is not recursive, so a method holding this lock must not call another one that takes
// it.
#define TAVRIN_LOCK std::lock_guard<std::mutex> lock(mutex_)
// Expands to several statements with a bare return, so it fits only at the top level of a void
// method. The check and the write that follows share one lock, so set_read_only cannot slip in
// between.
#define TAVRIN_WRITABLE \
  TAVRIN_LOCK;          \
  if (read_only_) return

bool Request::IsReadOnly() {
  TAVRIN_LOCK;
  return read_only_;
}
CefString Request::GetURL() {
  TAVRIN_LOCK;
  return url_;
}
void Request::SetURL(const CefString& url) {
  TAVRIN_WRITABLE;
  url_ = url;
}
CefString Request::GetMethod() {
  TAVRIN_LOCK;
  return method_;
}
void Request::SetMethod(const CefString& method) {
  TAVRIN_WRITABLE;
  method_ = method;
}
void Request::SetReferrer(const CefString& referrer_url, ReferrerPolicy policy) {
  TAVRIN_WRITABLE;
  referrer_ = referrer_url;
  policy_ = policy;
}
CefString Request::GetReferrerURL() {
  TAVRIN_LOCK;
  return referrer_;
}
CefRequest::ReferrerPolicy Request::GetReferrerPolicy() {
  TAVRIN_LOCK;
  return policy_;
}
// Copies the whole map out under the lock; later changes to the request do not reach the caller's
// map.
void Request::GetHeaderMap(HeaderMap& headerMap) {
  TAVRIN_LOCK;
  headerMap = headers_;
}
void Request::SetHeaderMap(const HeaderMap& headerMap) {
  TAVRIN_WRITABLE;
  headers_ = headerMap;
}
CefString Request::GetHeaderByName(const CefString& name) {
  TAVRIN_LOCK;
  return header_value(headers_, name);
}
void Request::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  TAVRIN_WRITABLE;
  set_header(headers_, name, value, overwrite);
}
CefRequest::ResourceType Request::GetResourceType() {
  TAVRIN_LOCK;
  return type_;
}
CefRequest::TransitionType Request::GetTransitionType() { return TT_EXPLICIT; }
uint64 Request::GetIdentifier() {
  TAVRIN_LOCK;
  return id_;
}
void Request::set_resource_type(ResourceType type) {
  TAVRIN_LOCK;
  type_ = type;
}
void Request::set_identifier(uint64 id) {
  TAVRIN_LOCK;
  id_ = id;
}
void Request::set_read_only() {
  TAVRIN_LOCK;
  read_only_ = true;
}

}  // namespace tavrin::engine
