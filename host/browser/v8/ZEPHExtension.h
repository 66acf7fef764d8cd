#pragma once

#include <string>

#include "include/cef_v8.h"

namespace zeph {
namespace browser {
namespace v8 {

/// A page extension: one read-only member of the window's "corvantis_extension" object.
class ZEPHExtension {
public:
    virtual ~ZEPHExtension() = default;

    /// A new object for one script context (renderer thread, inside that context).
    virtual CefRefPtr<CefV8Value> get_v8_object() const = 0;
    /// The member name under "corvantis_extension".
    virtual std::string get_name() const = 0;
};

} // namespace v8
} // namespace browser
} // namespace zeph
