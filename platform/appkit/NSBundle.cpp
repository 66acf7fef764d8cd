/*
 * Works out once, from the link to the running executable, where the application's directory and
 * its resources lie, and looks up resource files there.
 */
#include "appkit/NSBundle.h"

#include <glib.h>

NSBundle* NSBundle::mainBundle() {
  static NSBundle* const bundle = [] {
    gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
    gchar* directory = g_path_get_dirname(executable != nullptr ? executable : ".");
    g_free(executable);
    std::string dir = directory;
    g_free(directory);
    const std::string macos = "/Contents/MacOS";
    // For "/opt/App/Contents/MacOS" (23 characters, suffix 15) the bundle is "/opt/App", and
    // `contents` keeps 23 - 15 + 9 = 17 characters, "/opt/App/Contents".
    if (dir.size() > macos.size() && dir.compare(dir.size() - macos.size(), macos.size(), macos) == 0) {
      std::string contents = dir.substr(0, dir.size() - macos.size() + std::string("/Contents").size());
      return new NSBundle(dir.substr(0, dir.size() - macos.size()), contents + "/Resources");
    }
    return new NSBundle(dir, dir);
  }();
  return bundle;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const {
  std::string path = resource_path_ + "/" + name + (type.empty() ? "" : "." + type);
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ? path : std::string();
}
