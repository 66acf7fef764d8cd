#pragma once
/// NSObject: the base of the window layer's objects. Objects are held by std::shared_ptr; a
/// queued call keeps its receiver alive until it has run, as a retained receiver would be.

#include <cstddef>
#include <functional>
#include <memory>

class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  virtual ~NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  /// Queues `call` on the main thread's loop (any thread). With `waitUntilDone` the caller
  /// blocks until it has run; on the main thread it then runs at once.
  void performSelectorOnMainThread(std::function<void()> call, bool waitUntilDone);

  /// Queues the member function `selector` of this object without an argument.
  template <typename T>
  void performSelectorOnMainThread(void (T::*selector)(), std::nullptr_t withObject,
                                   bool waitUntilDone) {
    (void)withObject;
    T* self = static_cast<T*>(this);
    performSelectorOnMainThread([self, selector] { (self->*selector)(); }, waitUntilDone);
  }

  /// Queues the member function `selector` of this object with `withObject` as its argument.
  template <typename T, typename Arg>
  void performSelectorOnMainThread(void (T::*selector)(Arg), Arg withObject, bool waitUntilDone) {
    T* self = static_cast<T*>(this);
    performSelectorOnMainThread([self, selector, withObject] { (self->*selector)(withObject); },
                                waitUntilDone);
  }
};
