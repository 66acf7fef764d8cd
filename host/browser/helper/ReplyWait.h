#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "protocol/Message.h"

namespace zeph {
namespace browser {
namespace helper {

/// Sends a request and waits a bounded time for its reply. The receive loop runs on a thread of
/// its own so that the caller can stop waiting: when the limit passes, that loop is cancelled and
/// the caller gets no reply.
class ReplyWait {
public:
    /// What came back.
    struct Reply {
        /// The accepted reply item's code (0 NotFound, 1 ACK, 2 NACK, 3 Message), or -1 for none.
        int code = -1;
        /// The reply object as JSON text (empty without a reply).
        std::string json;
    };

    /// How long a cancelled loop may take to end before it is left to end on its own.
    static const std::chrono::milliseconds cancel_grace;

    /// Sends `message`'s request and waits at most `limit` for the reply (any thread); `message`
    /// must be bound to a connection.
    static Reply send_and_receive(std::shared_ptr<zeph::protocol::Message> message, std::chrono::milliseconds limit);
};

} // namespace helper
} // namespace browser
} // namespace zeph
