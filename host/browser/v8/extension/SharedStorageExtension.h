#pragma once

#include <string>

#include "browser/v8/ZEPHExtension.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace extension {

/// The "shared_storage" page extension: get, put, exists and remove over the user's stored values.
class SharedStorageExtension : public zeph::browser::v8::ZEPHExtension {
public:
    /// A new object with the four read-only functions, all served by one new handler (renderer
    /// thread, inside the context the object is for).
    CefRefPtr<CefV8Value> get_v8_object() const override;
    /// "shared_storage".
    std::string get_name() const override;
};

} // namespace extension
} // namespace v8
} // namespace browser
} // namespace zeph
