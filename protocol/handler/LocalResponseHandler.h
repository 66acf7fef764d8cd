#pragma once

#include "protocol/handler/ResponseHandler.h"

#include <string>

namespace zeph {
namespace protocol {
namespace handler {

/// Handler of the reply to a LocalCallback request.
class LocalResponseHandler : public ResponseHandler {
public:
    ~LocalResponseHandler() override = default;

    /// The callback transaction's id (writes the "CLIENTT CLocalID: " line).
    std::string id() const override;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
