/*
 * Creates the page extensions in the constructor and hands them out as raw pointers, while the
 * unique pointers in the member vector keep ownership.
 */
#include "browser/v8/ZEPHExtensionRegisterer.h"

#include "browser/v8/extension/SharedStorageExtension.h"

namespace zeph {
namespace browser {
namespace v8 {

ZEPHExtensionRegisterer::ZEPHExtensionRegisterer() {
    extensions.push_back(std::make_unique<extension::SharedStorageExtension>());
}

ZEPHExtensionRegisterer::~ZEPHExtensionRegisterer() = default;

std::vector<ZEPHExtension*> ZEPHExtensionRegisterer::get_registered_extensions() const {
    // A fresh list for each call: changing it leaves the registered extensions alone.
    std::vector<ZEPHExtension*> list;
    list.reserve(extensions.size());
    for (const auto& extension : extensions) list.push_back(extension.get());
    return list;
}

} // namespace v8
} // namespace browser
} // namespace zeph
