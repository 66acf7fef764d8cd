#pragma once

#include <memory>

namespace formatter {
namespace resolver {
class Connection;
}
namespace trans {
class TransactionHolder;
}
} // namespace formatter

namespace zeph {
namespace protocol {

/// Executes a handler for the message that the dispatcher has just handed to it.
/// Runs on the thread of the receive loop that accepted the message.
class HandlerWrapper {
public:
    virtual ~HandlerWrapper() = default;

    /// Whether the receive loop ends after this handler has run.
    virtual bool end_receive_loop() = 0;
    /// Handles the message that the dispatcher has just stored in `holder` and `connection`.
    virtual void execute() = 0;

    /// The transaction of the message being handled; set by the dispatcher before each `execute()`
    /// and kept until the next one.
    std::shared_ptr<formatter::trans::TransactionHolder> holder;
    /// The connection that message arrived on; set like `holder`.
    std::shared_ptr<formatter::resolver::Connection> connection;
};

} // namespace protocol
} // namespace zeph
