/*
 * Builds, copies and freezes process messages; a null argument list is replaced by an empty one,
 * so the other methods use it unchecked.
 */
#include "net/ProcessMessage.h"

#include "values/Values.h"

namespace tavrin::engine {

ProcessMessage::ProcessMessage(const CefString& name, CefRefPtr<CefListValue> arguments)
    : name_(name), arguments_(arguments ? arguments : CefRefPtr<CefListValue>(new ListValue())) {}

// The copy gets its own argument list, and its read-only flag starts out false.
CefRefPtr<CefProcessMessage> ProcessMessage::Copy() { return new ProcessMessage(name_, arguments_->Copy()); }

void ProcessMessage::set_read_only() {
  read_only_ = true;
  if (auto* list = dynamic_cast<ListValue*>(arguments_.get())) list->set_read_only();
}

}  // namespace tavrin::engine
