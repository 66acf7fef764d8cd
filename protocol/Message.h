#pragma once

#include <memory>

namespace zeph {
namespace protocol {

class RequestWrapper;
class ResponseWrapper;

/// A message bound to one transaction and one connection.
class Message {
public:
    virtual ~Message() = default;

    /// The wrapper that sends this message's request; made on first use, then kept.
    virtual std::shared_ptr<RequestWrapper> request() = 0;
    /// The wrapper that receives incoming requests with registered handlers; made on first use.
    virtual std::shared_ptr<ResponseWrapper> response() = 0;
};

} // namespace protocol
} // namespace zeph
