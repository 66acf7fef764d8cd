#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "formatter/resolver/Notifier.h"

namespace zeph {
namespace protocol {

class Handler;

namespace native {

/// Dispatches each request that a receive loop accepted to the handler registered for its
/// transaction id. `notify` and `end_receive_loop` run on the loop's thread under the notifier's
/// mutex, so handlers sharing one notifier never run at the same time.
class HandlerNotifier : public formatter::resolver::Notifier {
public:
    HandlerNotifier();
    ~HandlerNotifier() override;

    /// Runs the handler of the stored holder's id; logs and does nothing when there is none.
    bool notify() override;
    /// The handler's answer whether the loop ends; true when the id has no handler.
    bool end_receive_loop() override;

    /// Adds `handler` under its id unless the id is taken. Not locked: call before the loop runs.
    void register_handler(std::shared_ptr<zeph::protocol::Handler> handler);

    /// Handlers by transaction id.
    std::unordered_map<std::string, std::shared_ptr<zeph::protocol::Handler>> handlers;

private:
    std::shared_ptr<zeph::protocol::Handler> find_handler(const char* operation) const;
};

} // namespace native
} // namespace protocol
} // namespace zeph
