/*
 * Copies what a hit test found into plain members at construction, so the getters answer from that
 * snapshot and no pointer to the WebKit object is kept.
 */
#pragma once
/// The parameters of a context menu: where it was asked for (UI thread).

#include <webkit2/webkit2.h>

#include "include/cef_context_menu_handler.h"

namespace tavrin::engine {

class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(WebKitHitTestResult* hit, const CefString& page_url, int x, int y);

  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  CefString GetLinkUrl() override { return link_; }
  CefString GetSourceUrl() override { return source_; }
  CefString GetPageUrl() override { return page_; }
  // Empty whatever the page has selected, since the constructor takes no selection text.
  CefString GetSelectionText() override { return CefString(); }
  bool IsEditable() override { return editable_; }

 private:
  CefString link_, source_, page_;
  int x_, y_;
  bool editable_ = false;
  IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

}  // namespace tavrin::engine
