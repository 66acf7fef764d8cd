#pragma once

#include "formatter/resolver/CodePair.h"
#include "lib/Notifier.h"
#include "lib/thread/Lockable.h"

#include <memory>
#include <mutex>

namespace formatter {
namespace trans {
class TransactionHolder;
} // namespace trans

namespace resolver {
class Connection;

/// Receives the events of a receive loop. The loop writes the members under the mutex and then
/// calls notify() without it, on the loop's thread.
class Notifier : public lib::Notifier, public lib::thread::Lockable<std::mutex> {
public:
    ~Notifier() override = default;

    /// Whether the loop should end after this notification.
    virtual bool end_receive_loop();

    /// The accepted message's holder (for a request: the reversed holder, whose response side
    /// is the answer to fill in).
    std::shared_ptr<::formatter::trans::TransactionHolder> holder;
    /// The connection the message came from.
    std::shared_ptr<Connection> connection;
    /// The accepted message's pair; (-1, -1) until a message was accepted.
    CodePair code_pair;
};

} // namespace resolver
} // namespace formatter
