#pragma once

#include "browser/v8/extension/GetSetStruct.h"
#include "include/cef_v8.h"
#include "shared_storage/SharedStorage.h"
#include "shared_storage/io/IORawFile.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace extension {

/// The native body of the four functions of one "shared_storage" object. Renderer thread only;
/// lives as long as script holds one of the functions.
class SharedStorageFunctionHandler : public CefV8Handler {
public:
    /// Runs get(address), put(address, data), exists(address) or remove(address), where address is
    /// {namespace: <text>, key: <text>}. A failure sets `exception` to its text and still counts as
    /// handled; false only for a function name that is none of the four.
    bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString& exception) override;

private:
    GetSetStruct transfer;
    zeph::shared_storage::SharedStorage<zeph::shared_storage::io::IORawFile> storage;

    IMPLEMENT_REFCOUNTING(SharedStorageFunctionHandler);
};

} // namespace extension
} // namespace v8
} // namespace browser
} // namespace zeph
