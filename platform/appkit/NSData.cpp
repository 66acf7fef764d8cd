/*
 * Copies bytes from memory or a file into a buffer of its own and writes them back, reporting
 * failure by nullptr or false.
 */
#include "appkit/NSData.h"

#include <glib.h>

#include <cstdio>

std::shared_ptr<NSData> NSData::dataWithBytes(const void* bytes, size_t length) {
  if (bytes == nullptr && length > 0) {
    return nullptr;
  }
  const auto* data = static_cast<const unsigned char*>(bytes);
  return std::make_shared<NSData>(std::vector<unsigned char>(data, data + length));
}

std::shared_ptr<NSData> NSData::dataWithContentsOfFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
    return nullptr;
  }
  // The buffer holds its own copy, so GLib's block can be freed right after.
  auto data = dataWithBytes(contents, length);
  g_free(contents);
  return data;
}

bool NSData::writeToFile(const std::string& path, bool atomically) const {
  const auto* data = reinterpret_cast<const gchar*>(bytes_.data());
  if (atomically) {
    return g_file_set_contents(path.c_str(), data, static_cast<gssize>(bytes_.size()), nullptr);
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  bool written = fwrite(data, 1, bytes_.size(), file) == bytes_.size();
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // reports errors in flushing buffered bytes.
  return fclose(file) == 0 && written;
}
