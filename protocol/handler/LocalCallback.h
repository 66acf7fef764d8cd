#pragma once

#include <string>

#include "protocol/handler/AbstractCallback.h"

namespace zeph {
namespace protocol {
namespace handler {

/// A callback handler for the LocalCallback requests that the client library sends.
class LocalCallback : public AbstractCallback {
public:
    /// The callback transaction's id; writes the "CLIENTT CLocalID: " line on every call.
    std::string id() const override;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
