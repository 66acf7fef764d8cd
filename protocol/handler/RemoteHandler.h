#pragma once

#include "protocol/handler/AbstractCallback.h"

#include <string>

namespace zeph {
namespace protocol {
namespace handler {

/// Handler of the program's RemoteCallback requests (pages calling the host application).
class RemoteHandler : public AbstractCallback {
public:
    ~RemoteHandler() override = default;

    /// The callback transaction's id.
    std::string id() const override;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
