/*
 * Derives a CEF resource type from two hints, trying the start of the Accept header before the
 * path's extension, and the first match wins. It holds no state beyond constant lookup tables, so
 * the result depends on the arguments alone.
 */
#include "scheme/ResourceTypeRule.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace tavrin::engine {

namespace {
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string lower_extension(const std::string& path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "/v1.2/app" the dot is at 3 and the
  // slash at 5, so there is no extension and the type falls through to RT_SUB_RESOURCE.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // non-ASCII bytes can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}
}  // namespace

cef_resource_type_t resource_type_for(const std::string& accept, const std::string& path, bool is_main_navigation) {
  if (starts_with(accept, "text/html")) return is_main_navigation ? RT_MAIN_FRAME : RT_SUB_FRAME;
  if (starts_with(accept, "text/css")) return RT_STYLESHEET;
  if (starts_with(accept, "image/")) return RT_IMAGE;
  static const std::set<std::string> images = {"png", "jpg", "jpeg", "gif", "svg", "webp", "avif", "bmp", "ico"};
  static const std::set<std::string> fonts = {"ttf", "otf", "woff", "woff2", "eot"};
  static const std::set<std::string> media = {"mp3", "mp4", "webm", "ogg", "ogv", "oga", "wav", "m4a"};
  const std::string ext = lower_extension(path);
  if (ext == "css") return RT_STYLESHEET;
  if (ext == "js" || ext == "mjs") return RT_SCRIPT;
  if (images.count(ext)) return RT_IMAGE;
  if (fonts.count(ext)) return RT_FONT_RESOURCE;
  if (media.count(ext)) return RT_MEDIA;
  return RT_SUB_RESOURCE;
}

}  // namespace tavrin::engine
