#pragma once

#include <string>

#include "include/cef_values.h"

namespace zeph {
namespace browser {
namespace helper {

/// Reads and writes the start data that the browser process hands to each new render process:
/// element 0 is the page wrapper script. Used on the thread that owns the list (the browser
/// process's IO thread when filling it, the renderer thread when reading it).
class ListInterpret {
public:
    /// Wraps `list` (may be empty: then nothing is written and nothing is read).
    explicit ListInterpret(CefRefPtr<CefListValue> list);

    /// Sets element 0 to `script` (UTF-8, stored as UTF-16).
    void set_wrapper_script(const std::string& script);
    /// Element 0 as UTF-8; empty when it is absent, empty or no string.
    std::string get_wrapper_script() const;

private:
    CefRefPtr<CefListValue> list;
};

} // namespace helper
} // namespace browser
} // namespace zeph
