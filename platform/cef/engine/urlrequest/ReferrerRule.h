#pragma once
/// What a URL request sends as its Referer header, by referrer policy:
///
/// | policy | same origin | cross origin | https -> http |
/// |---|---|---|---|
/// | 0 clear on secure to insecure (default) | full | full | none |
/// | 1 reduce granularity cross origin | full | origin | origin (none on downgrade) |
/// | 2 origin only cross origin | full | origin | origin |
/// | 3 never clear | full | full | full |
/// | 4 origin | origin | origin | origin |
/// | 5 clear cross origin | full | none | none |
/// | 6 origin, clear on secure to insecure | origin | origin | none |
/// | 7 no referrer | none | none | none |
///
/// "full" is the referrer without its fragment and user information; "origin" is
/// scheme://host[:port]/. A referrer that is not an absolute http(s) URL is never sent.

#include <string>

#include "include/internal/cef_types.h"

namespace tavrin::engine {

class ReferrerRule {
 public:
  /// The Referer value for a request to `target` (UTF-8 URLs); empty: send none.
  static std::string referer(const std::string& referrer, cef_referrer_policy_t policy,
                             const std::string& target);
};

}  // namespace tavrin::engine
