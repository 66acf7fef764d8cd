#pragma once

#include <string>

#include "appkit/NSObject.h"

/// NSBundle: the application bundle the executable lives in. An executable in
/// "<bundle>/Contents/MacOS" has its resources in "<bundle>/Contents/Resources"; any other
/// executable is its own directory's bundle, with the resources beside it.
class NSBundle : public NSObject {
 public:
  /// The bundle of the running executable.
  static NSBundle* mainBundle();

  /// The bundle's directory.
  const std::string& bundlePath() const { return bundle_path_; }
  /// The resource directory.
  const std::string& resourcePath() const { return resource_path_; }
  /// The path of resource `name` with extension `type` (no dot; empty for none), or the empty
  /// string when there is no such file.
  std::string pathForResource(const std::string& name, const std::string& type) const;

  NSBundle(std::string bundle_path, std::string resource_path)
      : bundle_path_(std::move(bundle_path)), resource_path_(std::move(resource_path)) {}

 private:
  const std::string bundle_path_;
  const std::string resource_path_;
};
