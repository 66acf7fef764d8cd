#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "appkit/NSObject.h"

/// NSData: an immutable byte buffer.
class NSData : public NSObject {
 public:
  /// dataWithBytes:length: a copy of the bytes.
  static std::shared_ptr<NSData> dataWithBytes(const void* bytes, size_t length);
  /// dataWithContentsOfFile: the file's bytes; nullptr when it cannot be read.
  static std::shared_ptr<NSData> dataWithContentsOfFile(const std::string& path);

  /// The bytes (nullptr when empty).
  const void* bytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  /// The number of bytes.
  size_t length() const { return bytes_.size(); }
  /// writeToFile:atomically: writes the bytes (through a temporary file when atomic).
  bool writeToFile(const std::string& path, bool atomically) const;

  explicit NSData(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

 private:
  const std::vector<unsigned char> bytes_;
};
