/*
 * Computes the Referer value by reducing the referrer to a full and an origin form and choosing
 * between them, or neither, by policy. Both URLs go through the same parser, so their origins can
 * be compared as plain text. An empty string means that no header is sent.
 */
#include "urlrequest/ReferrerRule.h"

#include <glib.h>

namespace tavrin::engine {

namespace {

/// The parts of an http(s) URL a referrer needs.
struct Parsed {
  bool valid = false;
  std::string scheme;
  std::string origin;  // scheme://host[:port]/
  std::string full;    // without fragment and user information
};

Parsed parse(const std::string& url) {
  Parsed parsed;
  // The encoded flag keeps percent escapes as they were written instead of decoding them.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) {
    return parsed;
  }
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme != nullptr && host != nullptr && *host != '\0' &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
    // Lowercased so that the later comparisons with "https" and between origins ignore the
    // scheme's case.
    gchar* lower = g_ascii_strdown(scheme, -1);
    parsed.scheme = lower;
    g_free(lower);
    // User information and fragment are passed as null and so disappear. For host h, port 8443,
    // path /x, query q=1 and fragment f, the origin ends in "h:8443/" and the full form in
    // "h:8443/x?q=1".
    GUri* origin = g_uri_build(G_URI_FLAGS_ENCODED, parsed.scheme.c_str(), nullptr, host,
                               g_uri_get_port(uri), "/", nullptr, nullptr);
    GUri* full = g_uri_build(G_URI_FLAGS_ENCODED, parsed.scheme.c_str(), nullptr, host,
                             g_uri_get_port(uri), *g_uri_get_path(uri) ? g_uri_get_path(uri) : "/",
                             g_uri_get_query(uri), nullptr);
    gchar* origin_text = g_uri_to_string(origin);
    gchar* full_text = g_uri_to_string(full);
    parsed.origin = origin_text;
    parsed.full = full_text;
    parsed.valid = true;
    g_free(origin_text);
    g_free(full_text);
    g_uri_unref(origin);
    g_uri_unref(full);
  }
  g_uri_unref(uri);
  return parsed;
}

}  // namespace

std::string ReferrerRule::referer(const std::string& referrer, cef_referrer_policy_t policy,
                                  const std::string& target) {
  Parsed from = parse(referrer);
  if (!from.valid) {
    return std::string();
  }
  Parsed to = parse(target);
  bool same_origin = to.valid && to.origin == from.origin;
  // From https, a target that is not a valid http(s) URL also counts as a downgrade.
  bool downgrade = from.scheme == "https" && (!to.valid || to.scheme != "https");
  switch (static_cast<int>(policy)) {
    case 0:
      return downgrade ? std::string() : from.full;
    case 1:
      // The origin includes the scheme, so https to http on one host is not same-origin and
      // reaches the downgrade test.
      return same_origin ? from.full : (downgrade ? std::string() : from.origin);
    case 2:
      return same_origin ? from.full : from.origin;
    case 3:
      return from.full;
    case 4:
      return from.origin;
    case 5:
      return same_origin ? from.full : std::string();
    case 6:
      return downgrade ? std::string() : from.origin;
    // Policy 7 and values outside the table send nothing.
    default:
      return std::string();
  }
}

}  // namespace tavrin::engine
