// C interface: local calls of the program's functions.
#include "tavrin/client_capi.h"

#include "ClientObject.h"
#include "Guard.h"
#include "LocalCallbackMessageHandler.h"
#include "Text.h"
#include "lib/log/Log.h"
#include "protocol/message/LocalCallback.h"
#include "protocol/native/ImplResponseWrapper.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using tavrin::capi::guarded;

namespace {

// Flags of the reply wait: accept the reply to this request (8) and hand it to the handler (1).
constexpr int reply_flags = 9;

// The response structure's `type` for a reply "type" text, or -1 for any other text.
int type_number(const std::string& type)
{
    if (type == "ack")
        return 0;
    if (type == "nack")
        return 1;
    if (type == "not_found")
        return 2;
    if (type == "message")
        return 3;
    return -1;
}

} // namespace

extern "C" {

void local_callback_init(local_callback_request_t* request, local_callback_response_t* response)
{
    if (request)
        std::memset(request, 0, sizeof(*request));
    if (response)
        std::memset(response, 0, sizeof(*response));
}

int local_callback(connection_t* connection, const local_callback_request_t* request,
                   local_callback_response_t* response)
{
    return guarded("local_callback", LOCAL_CALLBACK_INTERNAL_ERROR, [&]() {
        if (!tavrin::capi::client_object(connection) || !request || !response)
            return LOCAL_CALLBACK_INTERNAL_ERROR;
        const std::string name = tavrin::capi::array_text(request->function_name);
        if (name.empty())
            return LOCAL_CALLBACK_EMPTY_NAME;
        // One local call of this connection at a time: each reply then belongs to the one
        // request in flight.
        std::lock_guard<std::mutex> in_flight(tavrin::capi::client_object(connection)->exchange_mutex());

        auto protocol_connection = tavrin::capi::protocol_connection(connection);
        zeph::protocol::message::LocalCallback message(protocol_connection);
        message.set_function_name(name);
        message.set_argument(request->argument ? request->argument : "");
        auto sender = message.request();
        if (!sender->send())
            return LOCAL_CALLBACK_NO_REPLY;

        auto handler = std::make_shared<LocalCallbackMessageHandler>();
        auto reply = std::dynamic_pointer_cast<zeph::protocol::native::ImplResponseWrapper>(sender->response());
        if (!reply)
            return LOCAL_CALLBACK_INTERNAL_ERROR;
        reply->register_response_handler(handler);
        if (reply->receive_specific(reply_flags) == -1)
            return LOCAL_CALLBACK_NO_REPLY;

        const std::string text = handler->get_response();
        const int code = std::stoi(handler->get_code());
        const int type = type_number(handler->get_type());
        // A "type" of no reply kind is taken as NotFound by its keys alone; it is no answer the
        // caller can read, so the call fails and the response stays as it was.
        if (type < 0) {
            lib::log::Log::log(lib::log::Log::ERROR, "%s: Reply of unknown type '%s'", "local_callback",
                               handler->get_type().c_str());
            return LOCAL_CALLBACK_INTERNAL_ERROR;
        }
        // At least one byte, so that an empty answer is still a buffer that free() takes.
        char* data = static_cast<char*>(std::malloc(text.empty() ? 1 : text.size()));
        if (!data)
            return LOCAL_CALLBACK_INTERNAL_ERROR;
        std::memcpy(data, text.data(), text.size());
        response->data = data;
        response->size = text.size();
        response->length = text.size();
        response->release = ::free;
        response->code = code;
        response->type = type;
        return LOCAL_CALLBACK_OK;
    });
}

void local_callback_destroy(local_callback_request_t* request, local_callback_response_t* response)
{
    if (request)
        std::memset(request, 0, sizeof(*request));
    if (response) {
        if (response->data && response->release)
            response->release(response->data);
        std::memset(response, 0, sizeof(*response));
    }
}

} // extern "C"
