#pragma once
/// CefView: base of the views-framework objects.

#include "include/cef_base.h"

/// A view of the views framework. The engine makes none: browsers live in the window layer's
/// containers (CefWindowInfo::SetAsChild), so views are only held, never shown.
class CefView : public virtual CefBaseRefCounted {
 public:
  /// True while the view can be used.
  virtual bool IsValid() = 0;
};
