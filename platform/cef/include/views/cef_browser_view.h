#pragma once
/// CefBrowserView: a view that hosts one browser.

#include "include/cef_browser.h"
#include "include/views/cef_view.h"

/// A view that hosts a browser. Declared so that the program can hold a reference to one (the main
/// window's delegator keeps one that nothing fills); the engine creates no browser views.
class CefBrowserView : public CefView {
 public:
  /// The hosted browser, or nullptr.
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
};
