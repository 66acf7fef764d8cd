#pragma once
/// The engine's CefProcessMessage.

#include "include/cef_process_message.h"

namespace tavrin::engine {

class ProcessMessage : public CefProcessMessage {
 public:
  ProcessMessage(const CefString& name, CefRefPtr<CefListValue> arguments);

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return read_only_; }
  CefRefPtr<CefProcessMessage> Copy() override;
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }

  /// Sent or received: the message and its arguments stay as they are.
  void set_read_only();

 private:
  CefString name_;
  CefRefPtr<CefListValue> arguments_;
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(ProcessMessage);
};

}  // namespace tavrin::engine
