#pragma once

#include <string>

namespace zeph {
namespace protocol {
namespace handler {

/// A callback handler's answer, sent when its result selects a Message reply.
struct AbstractCallbackResponse {
    /// "code" of the Message reply.
    int code = -2;
    /// "response" of the Message reply.
    std::string response;
};

} // namespace handler
} // namespace protocol
} // namespace zeph
