/*
 * Declares a response that starts writable and can be frozen with set_read_only, after which its
 * setters have no effect. Callers fill it first and freeze it last, as the class offers no way to
 * make it writable again.
 */
#pragma once
/// The engine's CefResponse (locked: filled on one thread, read on another).

#include <mutex>

#include "include/cef_response.h"
#include "net/HeaderMaps.h"

namespace tavrin::engine {

class Response : public CefResponse {
 public:
  bool IsReadOnly() override;
  cef_errorcode_t GetError() override;
  void SetError(cef_errorcode_t error) override;
  int GetStatus() override;
  void SetStatus(int status) override;
  CefString GetStatusText() override;
  void SetStatusText(const CefString& statusText) override;
  CefString GetMimeType() override;
  void SetMimeType(const CefString& mimeType) override;
  CefString GetCharset() override;
  void SetCharset(const CefString& charset) override;
  CefString GetHeaderByName(const CefString& name) override;
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override;
  void GetHeaderMap(HeaderMap& headerMap) override;
  void SetHeaderMap(const HeaderMap& headerMap) override;
  CefString GetURL() override;
  void SetURL(const CefString& url) override;

  /// Engine side: no more changes.
  void set_read_only();

 private:
  // Guards the fields below, including read_only_; getters lock it too, since a string could
  // otherwise be copied while another thread assigns it.
  std::mutex mutex_;
  cef_errorcode_t error_ = ERR_NONE;
  // Stays 0 until SetStatus is called.
  int status_ = 0;
  CefString status_text_;
  CefString mime_type_;
  CefString charset_;
  HeaderMultimap headers_;
  CefString url_;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(Response);
};

}  // namespace tavrin::engine
