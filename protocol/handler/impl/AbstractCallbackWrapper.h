#pragma once

#include "formatter/resolver/commun/Response.h"
#include "protocol/HandlerWrapper.h"
#include "protocol/handler/AbstractCallbackResponse.h"

namespace zeph {
namespace protocol {
namespace handler {

class AbstractCallback;

namespace impl {

/// Reads a callback request into its handler, runs the handler's `callback` and sends the reply
/// that the result selects. Runs on the receive loop's thread, under the dispatcher's mutex.
class AbstractCallbackWrapper : public zeph::protocol::HandlerWrapper {
public:
    /// A wrapper for `owner`, which owns it.
    explicit AbstractCallbackWrapper(AbstractCallback* owner);
    ~AbstractCallbackWrapper() override;

    /// Always false: a callback request never ends the loop.
    bool end_receive_loop() override;
    /// Fills the handler, runs its callback and answers by the result.
    void execute() override;
    /// Replaces the handler's map with the request's "function_name" and "argument".
    void fill_handler();

    /// Makes `response` an ACK reply.
    void choose_ack(formatter::resolver::commun::Response response);
    /// Makes `response` a NACK reply.
    void choose_nack(formatter::resolver::commun::Response response);
    /// Makes `response` a NotFound reply.
    void choose_not_found(formatter::resolver::commun::Response response);
    /// Makes `response` a Message reply carrying `answer`'s code and text.
    void choose_message(formatter::resolver::commun::Response response, AbstractCallbackResponse& answer);

    /// The handler that owns this wrapper; not owned.
    AbstractCallback* owner;
};

} // namespace impl
} // namespace handler
} // namespace protocol
} // namespace zeph
