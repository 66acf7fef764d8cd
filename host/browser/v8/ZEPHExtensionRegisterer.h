#pragma once

#include <memory>
#include <vector>

#include "browser/v8/ZEPHExtension.h"

namespace zeph {
namespace browser {
namespace v8 {

/// The page extensions of the program ("shared_storage"); owns them. Made for one context's
/// "corvantis_extension" object on the renderer thread.
class ZEPHExtensionRegisterer {
public:
    /// Registers every extension of the program.
    ZEPHExtensionRegisterer();
    ZEPHExtensionRegisterer(const ZEPHExtensionRegisterer&) = delete;
    ZEPHExtensionRegisterer& operator=(const ZEPHExtensionRegisterer&) = delete;
    virtual ~ZEPHExtensionRegisterer();

    /// The extensions in registration order; the pointers stay valid while this registrar lives.
    std::vector<ZEPHExtension*> get_registered_extensions() const;

private:
    std::vector<std::unique_ptr<ZEPHExtension>> extensions;
};

} // namespace v8
} // namespace browser
} // namespace zeph
