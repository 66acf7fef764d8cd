/*
 * Builds the page object whose four functions share one native handler, which tells them apart by
 * the name given to CreateFunction.
 */
#include "browser/v8/extension/SharedStorageExtension.h"

#include "browser/v8/extension/SharedStorageFunctionHandler.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace extension {

CefRefPtr<CefV8Value> SharedStorageExtension::get_v8_object() const {
    CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
    // An empty reference goes back to the caller, who has to check for it.
    if (!object) return object;
    // The functions hold references to the handler, so it outlives this method.
    CefRefPtr<CefV8Handler> handler = new SharedStorageFunctionHandler();
    for (const char* name : {"get", "put", "exists", "remove"})
        object->SetValue(name, CefV8Value::CreateFunction(name, handler), V8_PROPERTY_ATTRIBUTE_READONLY);
    return object;
}

std::string SharedStorageExtension::get_name() const { return "shared_storage"; }

} // namespace extension
} // namespace v8
} // namespace browser
} // namespace zeph
