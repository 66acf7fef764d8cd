#pragma once
/// The program-side table of the framework's entry points, filled by cef_load_library.

#include <cstdio>
#include <cstdlib>

#include "adapter/EntryPoints.h"
#include "include/wrapper/cef_library_loader.h"

namespace tavrin::cef::adapter {

/// One function pointer per entry point (all null until the framework is loaded).
struct EntryTable {
  const char* (*cef_api_hash)(int) = nullptr;
#define TAVRIN_CEF_ENTRY(name, ret, params) ret(*name) params = nullptr;
#include "adapter/entry_points.def"
#undef TAVRIN_CEF_ENTRY
};

/// The process's table (any thread; written only while loading).
EntryTable& entries();

/// `fn`, or, when the framework is not loaded, a message on standard error and abort: calling the
/// API without a framework is a programming error.
template <typename F>
F require(F fn, const char* name) {
  if (!fn) {
    std::fprintf(stderr, "CEF framework not loaded: %s\n", name);
    std::abort();
  }
  return fn;
}

/// True when the loaded framework carries the API hash of these headers; otherwise a message on
/// standard error and false.
bool api_hash_matches();

}  // namespace tavrin::cef::adapter

/// Calls entry point `name` of the loaded framework.
#define TAVRIN_CEF_CALL(name, ...) \
  (::tavrin::cef::adapter::require(::tavrin::cef::adapter::entries().name, #name)(__VA_ARGS__))
