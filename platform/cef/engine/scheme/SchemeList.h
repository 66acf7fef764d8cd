#pragma once
/// The collecting half of the custom-scheme registrar, free of WebKit's UI-process API so that
/// both processes use it: the browser process applies the list to its WebKit context, a web
/// process only keeps it.

#include <map>
#include <string>

#include "include/cef_scheme.h"

namespace tavrin::engine {

class SchemeList : public CefSchemeRegistrar {
 public:
  /// False for an empty name or one already listed.
  bool AddCustomScheme(const CefString& scheme_name, int options) override;
  /// Name to cef_scheme_options_t flags.
  const std::map<std::string, int>& schemes() const { return schemes_; }

 private:
  std::map<std::string, int> schemes_;
};

}  // namespace tavrin::engine
