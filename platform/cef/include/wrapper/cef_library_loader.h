#pragma once
/// Loading the framework at run time, from the bundle location of the calling role.

/// Opens the framework at `path` and resolves every entry point; 1 on success, 0 on failure
/// (the reason printed on standard error). A second load without unload fails.
int cef_load_library(const char* path);
/// Closes the framework; 1 on success.
int cef_unload_library();

/// Loads the framework for the lifetime of the object.
class CefScopedLibraryLoader {
 public:
  CefScopedLibraryLoader() = default;
  CefScopedLibraryLoader(const CefScopedLibraryLoader&) = delete;
  CefScopedLibraryLoader& operator=(const CefScopedLibraryLoader&) = delete;
  ~CefScopedLibraryLoader();

  /// Browser-host role: "../Frameworks" beside the executable's directory.
  bool LoadInMainProcess() { return Load(false); }
  /// Sub-process role: "../../.." from the directory of the module holding this code.
  bool LoadInHelper() { return Load(true); }

 private:
  bool Load(bool helper);
  bool loaded_ = false;
};
