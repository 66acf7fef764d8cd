#pragma once
/// CefMenuModel: the items of a context menu about to be shown.

#include "include/cef_base.h"
#include "include/cef_string.h"

class CefMenuModel : public virtual CefBaseRefCounted {
 public:
  /// Removes every item; an empty model shows no menu.
  virtual bool Clear() = 0;
  virtual size_t GetCount() = 0;
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int command_id, const CefString& label) = 0;
  virtual bool Remove(int command_id) = 0;
  virtual bool RemoveAt(size_t index) = 0;
  virtual int GetCommandIdAt(size_t index) = 0;
  virtual CefString GetLabelAt(size_t index) = 0;
};
