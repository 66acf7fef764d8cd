#pragma once

#include "include/cef_resource_request_handler.h"

namespace zeph {
namespace browser {
namespace zcef {

/// A resource request handler that keeps CEF's default handling of every request.
class ResourceRequestHandler : public CefResourceRequestHandler {
private:
    IMPLEMENT_REFCOUNTING(ResourceRequestHandler);
};

} // namespace zcef
} // namespace browser
} // namespace zeph
