/*
 * Takes everything from the hit test at construction; without one, only page and coordinates are
 * set.
 */
#include "browser/ContextMenuParams.h"

namespace tavrin::engine {

ContextMenuParams::ContextMenuParams(WebKitHitTestResult* hit, const CefString& page_url, int x, int y)
    : page_(page_url), x_(x), y_(y) {
  if (!hit) return;
  if (const char* link = webkit_hit_test_result_get_link_uri(hit)) link_ = CefString(link);
  // Only an image fills source_; a hit on video or audio leaves it empty.
  if (const char* media = webkit_hit_test_result_get_image_uri(hit)) source_ = CefString(media);
  editable_ = webkit_hit_test_result_context_is_editable(hit);
}

}  // namespace tavrin::engine
