/*
 * Keeps the response's fields behind one mutex, with the plain getters and setters generated by
 * macros. A getter returns a copy made under the lock, so the caller holds no reference into
 * shared state. A setter locks, tests the read-only flag and stores its value, so a write that
 * comes after set_read_only is dropped without any report.
 */
#include "net/Response.h"

namespace tavrin::engine {

#define TAVRIN_LOCK std::lock_guard<std::mutex> lock(mutex_)
// The flag is tested under the same lock that guards the write, so set_read_only on another thread
// can't fall between the two. The bare return restricts this to void methods.
#define TAVRIN_WRITABLE \
  TAVRIN_LOCK;          \
  if (read_only_) return
#define TAVRIN_GETTER(type, name, member) \
  type Response::name() {                 \
    TAVRIN_LOCK;                          \
    return member;                        \
  }
#define TAVRIN_SETTER(type, name, member) \
  void Response::name(type value) {       \
    TAVRIN_WRITABLE;                      \
    member = value;                       \
  }

TAVRIN_GETTER(bool, IsReadOnly, read_only_)
TAVRIN_GETTER(cef_errorcode_t, GetError, error_)
TAVRIN_SETTER(cef_errorcode_t, SetError, error_)
TAVRIN_GETTER(int, GetStatus, status_)
TAVRIN_SETTER(int, SetStatus, status_)
TAVRIN_GETTER(CefString, GetStatusText, status_text_)
TAVRIN_SETTER(const CefString&, SetStatusText, status_text_)
TAVRIN_GETTER(CefString, GetMimeType, mime_type_)
TAVRIN_SETTER(const CefString&, SetMimeType, mime_type_)
TAVRIN_GETTER(CefString, GetCharset, charset_)
TAVRIN_SETTER(const CefString&, SetCharset, charset_)
TAVRIN_GETTER(CefString, GetURL, url_)
TAVRIN_SETTER(const CefString&, SetURL, url_)
TAVRIN_SETTER(const HeaderMap&, SetHeaderMap, headers_)

CefString Response::GetHeaderByName(const CefString& name) {
  TAVRIN_LOCK;
  return header_value(headers_, name);
}
void Response::SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) {
  TAVRIN_WRITABLE;
  set_header(headers_, name, value, overwrite);
}
void Response::GetHeaderMap(HeaderMap& headerMap) {
  TAVRIN_LOCK;
  // The assignment replaces what the caller's map held before; nothing is merged.
  headerMap = headers_;
}
void Response::set_read_only() {
  TAVRIN_LOCK;
  read_only_ = true;
}

}  // namespace tavrin::engine
