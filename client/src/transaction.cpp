// C interface: settings and the client transaction.
#include "tavrin/client_capi.h"

#include "ClientObject.h"
#include "ErrorHandler.h"
#include "Guard.h"
#include "RemoteCallbackHandler.h"
#include "Text.h"
#include "lib/log/Log.h"
#include "protocol/message/Config.h"
#include "protocol/message/TransactionStart.h"
#include "protocol/native/ImplResponseWrapper.h"

#include <cstring>
#include <memory>

using tavrin::capi::guarded;
using tavrin::capi::guarded_void;
using zeph::protocol::message::TransactionStart;

namespace {

// Item codes that a receive loop reports for the replies of interest.
constexpr int item_ack = 1;
constexpr int item_nack = 2;
constexpr int item_client_end = 4;

} // namespace

extern "C" {

// Sends one Config message and then blocks in receive for the reply. A connection without a client
// gives SETTINGS_NO_CLIENT even when settings is null, because that check comes first.
int settings_send_to_browser(connection_t* connection, const settings_t* settings)
{
    return guarded("settings_send_to_browser", SETTINGS_INTERNAL_ERROR, [&]() {
        if (!tavrin::capi::client_object(connection))
            return SETTINGS_NO_CLIENT;
        if (!settings)
            return SETTINGS_INTERNAL_ERROR;
        auto protocol_connection = tavrin::capi::protocol_connection(connection);
        zeph::protocol::message::Config config(protocol_connection);
        config.set_window_size(settings->width, settings->height);
        config.set_url(tavrin::capi::array_text(settings->url));
        config.set_cache_path(tavrin::capi::array_text(settings->cache_path));
        auto request = config.request();
        if (!request->send())
            return SETTINGS_SEND_FAILED;
        // Code 1 becomes SETTINGS_ACK and 2 SETTINGS_NACK; any other result, 4 included, becomes
        // SETTINGS_NO_REPLY.
        const int code = request->response()->receive();
        if (code == item_ack)
            return SETTINGS_ACK;
        return code == item_nack ? SETTINGS_NACK : SETTINGS_NO_REPLY;
    });
}

// Call this before the first start: transaction_start takes a non-null message for a started
// transaction, so leftover bytes would make it refuse. Set the callbacks afterwards, since they
// are cleared too.
void transaction_init(transaction_t* transaction)
{
    if (transaction)
        std::memset(transaction, 0, sizeof(*transaction));
}

int transaction_start(connection_t* connection, transaction_t* transaction)
{
    return guarded("transaction_start", TRANSACTION_START_INTERNAL_ERROR, [&]() {
        if (!tavrin::capi::client_object(connection) || !transaction)
            return TRANSACTION_START_INTERNAL_ERROR;
        // A started transaction may be waited on by another thread and goes only with
        // transaction_destroy; a second start is refused and sends nothing.
        if (transaction->message) {
            lib::log::Log::log(lib::log::Log::ERROR,
                               "%s: The structure already holds a started transaction; destroy it first",
                               "transaction_start");
            return TRANSACTION_START_INTERNAL_ERROR;
        }
        auto protocol_connection = tavrin::capi::protocol_connection(connection);
        // Owned locally until the send succeeds, so a failed send frees the message and leaves the
        // structure unstarted, ready for another attempt.
        auto message = std::make_unique<TransactionStart>(protocol_connection);
        if (!message->request()->send())
            return TRANSACTION_START_SEND_FAILED;
        // Ownership passes to the structure as a raw pointer, which transaction_destroy later
        // deletes.
        transaction->message = message.release();
        return TRANSACTION_START_OK;
    });
}

// Receives on the message that transaction_start stored, without taking it over; it stays in the
// structure until transaction_destroy.
int transaction_wait_for_end(transaction_t* transaction)
{
    return guarded("transaction_wait_for_end", TRANSACTION_WAIT_FAILED, [&]() {
        if (!transaction || !transaction->message)
            return TRANSACTION_WAIT_NOT_STARTED;
        auto* message = static_cast<TransactionStart*>(transaction->message);
        // A fresh response wrapper per call, so every wait registers its handlers anew.
        auto response = std::dynamic_pointer_cast<zeph::protocol::native::ImplResponseWrapper>(
            message->request()->response());
        // The cast gives an empty pointer for any other response type; handlers are registered
        // through the wrapper, so the wait fails before receiving.
        if (!response)
            return TRANSACTION_WAIT_FAILED;
        // Handlers are registered before receive, which needs them while it runs. The callbacks
        // are read here, not at the start, so they may be set until this call; a null one
        // registers nothing.
        if (transaction->remote_callback)
            response->register_request_handler(std::make_shared<RemoteCallbackHandler>(transaction->remote_callback));
        if (transaction->error_callback)
            response->register_error_handler(std::make_shared<ErrorHandler>(transaction->error_callback));
        // Only code 4 counts as the client's end; every other result is reported as
        // TRANSACTION_WAIT_ENDED.
        return response->receive() == item_client_end ? TRANSACTION_WAIT_CLIENT_END : TRANSACTION_WAIT_ENDED;
    });
}

// Call this only after transaction_wait_for_end has returned, because the wait uses the message
// deleted here.
void transaction_destroy(transaction_t* transaction)
{
    if (!transaction)
        return;
    auto* message = static_cast<TransactionStart*>(transaction->message);
    guarded_void("transaction_destroy", [&]() { delete message; });
    // Clearing the pointer makes a second destroy delete null, which does nothing, and lets the
    // structure be started again once its callbacks are set anew.
    std::memset(transaction, 0, sizeof(*transaction));
}

} // extern "C"
