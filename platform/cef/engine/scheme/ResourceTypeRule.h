#pragma once
/// The resource-type rule of custom-scheme requests (WebKit tells no resource type itself):
///
/// 1. Accept begins with "text/html" (a document): RT_MAIN_FRAME (0) when the URL is the main
///    frame's current navigation, else RT_SUB_FRAME (1).
/// 2. Accept begins with "text/css": RT_STYLESHEET (2). Accept begins with "image/": RT_IMAGE (4).
/// 3. Otherwise (Accept "*/*" or none: scripts, fonts, fetch/XHR, media) by the path's extension,
///    case-insensitive: css 2; js, mjs 3; png, jpg, jpeg, gif, svg, webp, avif, bmp, ico 4;
///    ttf, otf, woff, woff2, eot 5; mp3, mp4, webm, ogg, ogv, oga, wav, m4a 8; anything else
///    RT_SUB_RESOURCE (6).

#include <string>

#include "include/internal/cef_types.h"

namespace tavrin::engine {

/// The type of a request with header `accept` for `path` (no query); `is_main_navigation`: the
/// URL is the main frame's current navigation.
cef_resource_type_t resource_type_for(const std::string& accept, const std::string& path, bool is_main_navigation);

}  // namespace tavrin::engine
