#pragma once

#include <atomic>
#include <cstdint>

namespace tavrin::security {

/// Base of every object handed out as a CFTypeRef: a reference count that starts at 1 (the
/// caller's) and a tag that CFRelease checks before it trusts the pointer. Any thread.
class CFObject {
 public:
  /// Tag of a live object.
  static constexpr uint32_t kAlive = 0x74764346;  // "FCvt"

  CFObject() = default;
  CFObject(const CFObject&) = delete;
  CFObject& operator=(const CFObject&) = delete;

  /// Adds a reference.
  void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
  /// Drops a reference and deletes the object with the last one.
  void release();
  /// True for a pointer that holds a live object of this layer.
  bool alive() const { return tag_ == kAlive; }

 protected:
  virtual ~CFObject() { tag_ = 0; }

 private:
  uint32_t tag_ = kAlive;
  std::atomic<int> refs_{1};
};

}  // namespace tavrin::security
