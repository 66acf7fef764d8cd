#pragma once
/// Reference counting, the reference pointer and the basic integer names of the CEF-shaped API.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

/// A plain pointer that the callee neither keeps nor frees (scoped objects handed to a callback).
template <typename T>
using CefRawPtr = T*;

/// Base of every reference-counted object of the API; the count belongs to the implementation.
class CefBaseRefCounted {
 public:
  /// Adds one reference (any thread).
  virtual void AddRef() const = 0;
  /// Drops one reference; true when this was the last one and the object is gone.
  virtual bool Release() const = 0;
  /// True when exactly one reference exists.
  virtual bool HasOneRef() const = 0;
  /// True when at least one reference exists.
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  virtual ~CefBaseRefCounted() = default;
};

/// Base of objects that are owned by one side only and never counted.
class CefBaseScoped {
 public:
  virtual ~CefBaseScoped() = default;
};

/// The atomic counter behind IMPLEMENT_REFCOUNTING: starts at 0.
class CefRefCount {
 public:
  CefRefCount() = default;
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  /// Adds one.
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  /// Subtracts one; true when the count has reached 0.
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  /// Count equals 1.
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  /// Count above 0.
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) > 0; }

 private:
  mutable std::atomic<int> count_{0};
};

/// Implements the four counting operations of CefBaseRefCounted in a concrete class.
#define IMPLEMENT_REFCOUNTING(ClassName)                                                  \
 public:                                                                                   \
  void AddRef() const override { tavrin_ref_count_.AddRef(); }                             \
  bool Release() const override {                                                          \
    if (tavrin_ref_count_.Release()) {                                                     \
      delete static_cast<const ClassName*>(this);                                          \
      return true;                                                                         \
    }                                                                                      \
    return false;                                                                          \
  }                                                                                        \
  bool HasOneRef() const override { return tavrin_ref_count_.HasOneRef(); }                \
  bool HasAtLeastOneRef() const override { return tavrin_ref_count_.HasAtLeastOneRef(); } \
                                                                                           \
 private:                                                                                  \
  CefRefCount tavrin_ref_count_

/// Deletes the copy operations of a class.
#define DISALLOW_COPY_AND_ASSIGN(TypeName) \
  TypeName(const TypeName&) = delete;      \
  TypeName& operator=(const TypeName&) = delete

/// A counted reference to a CefBaseRefCounted object (AddRef on take, Release on drop).
template <class T>
class CefRefPtr {
 public:
  using element_type = T;

  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.ptr_) {}
  CefRefPtr(CefRefPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  template <typename U>
  CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
  template <typename U>
  CefRefPtr(CefRefPtr<U>&& other) noexcept : ptr_(other.release_unsafe()) {}
  ~CefRefPtr() {
    if (ptr_) ptr_->Release();
  }

  CefRefPtr& operator=(T* p) {
    CefRefPtr(p).swap(*this);
    return *this;
  }
  CefRefPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  CefRefPtr& operator=(const CefRefPtr& other) {
    CefRefPtr(other).swap(*this);
    return *this;
  }
  CefRefPtr& operator=(CefRefPtr&& other) noexcept {
    CefRefPtr(std::move(other)).swap(*this);
    return *this;
  }
  template <typename U>
  CefRefPtr& operator=(const CefRefPtr<U>& other) {
    CefRefPtr(other).swap(*this);
    return *this;
  }

  /// The object, or nullptr.
  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  /// Drops the reference.
  void reset() { CefRefPtr().swap(*this); }
  void swap(CefRefPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

  /// Hands the reference over without releasing it (used by the converting move).
  T* release_unsafe() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }

 private:
  T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const CefRefPtr<T>& a, const CefRefPtr<U>& b) { return a.get() != b.get(); }
template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const U* b) { return a.get() == b; }
template <class T, class U>
bool operator!=(const CefRefPtr<T>& a, const U* b) { return a.get() != b; }
template <class T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) { return !a; }
template <class T>
bool operator!=(const CefRefPtr<T>& a, std::nullptr_t) { return static_cast<bool>(a); }
template <class T>
bool operator==(std::nullptr_t, const CefRefPtr<T>& a) { return !a; }
template <class T>
bool operator!=(std::nullptr_t, const CefRefPtr<T>& a) { return static_cast<bool>(a); }
template <class T>
bool operator<(const CefRefPtr<T>& a, const CefRefPtr<T>& b) { return a.get() < b.get(); }
