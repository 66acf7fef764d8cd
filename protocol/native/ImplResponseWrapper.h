#pragma once

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "formatter/resolver/commun/Response.h"
#include "protocol/ResponseWrapper.h"

namespace zeph {
namespace protocol {
namespace native {

class HandlerNotifier;

/// Response wrapper over a response of the message framework. Used by one thread at a time;
/// only `receive_cancel` is meant for another thread.
class ImplResponseWrapper : public zeph::protocol::ResponseWrapper {
public:
    /// Flags of `receive`: accept the own reply and incoming requests, notify on both.
    static constexpr int RECEIVE_ALL = 15;

    /// Keeps a copy of `response`, which shares its holder, storage, formatter and connection.
    explicit ImplResponseWrapper(const formatter::resolver::commun::Response& response);
    ~ImplResponseWrapper() override;

    /// The first registration makes the dispatcher and installs it as the response's notifier.
    void register_request_handler(std::shared_ptr<zeph::protocol::Handler> handler) override;
    /// Registers the handler of the reply to the own request; same rules as for requests.
    template <class ResponseHandler>
    void register_response_handler(std::shared_ptr<ResponseHandler> handler) {
        register_request_handler(std::move(handler));
    }
    /// Registers the handler of incoming Error requests; same rules as for other requests.
    template <class ErrorHandler>
    void register_error_handler(std::shared_ptr<ErrorHandler> handler) {
        register_request_handler(std::move(handler));
    }

    std::string to_json() const override;
    bool send() override;
    int receive() override;
    int receive_specific(int flags) override;
    void receive_cancel(const std::thread::id& thread) override;
    /// Throws "Key not found in transaction" for an unknown key.
    std::string get_string(const std::string& key) const override;
    /// Throws "Key not foud in transaction" for an unknown key.
    int get_int(const std::string& key) const override;

private:
    formatter::resolver::commun::Response response;
    std::shared_ptr<HandlerNotifier> notifier;
};

} // namespace native
} // namespace protocol
} // namespace zeph
