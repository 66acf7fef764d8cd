#pragma once

#include "formatter/resolver/CodePair.h"
#include "formatter/resolver/Commun.h"
#include "formatter/resolver/Notifier.h"
#include "lib/thread/intercom/SemaphoreGuard.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace formatter {
namespace trans {
namespace processer {
class Response;
} // namespace processer
} // namespace trans

namespace resolver {
namespace commun {

/// The answering side of one transaction on one connection: sends its holder's response group and
/// runs the receive loop. Used by one thread at a time, except receive_cancel (any thread).
class Response : public Commun {
public:
    /// Flag bits of receive().
    enum flags : int {
        notify_reply = 1,   ///< call the notifier when a reply was accepted
        notify_request = 2, ///< call the notifier (with the reversed holder) when a request was accepted
        accept_request = 4, ///< accept requests of the transactions in the response storage
        accept_reply = 8,   ///< accept a reply to this response's own holder and return its pair
    };

    /// `storage` becomes the response storage; with a holder, selects its response group.
    /// Without a holder the response only receives requests.
    Response(std::shared_ptr<Connection> connection, std::shared_ptr<Formatter> formatter,
             std::shared_ptr<::formatter::trans::HolderStorage> storage,
             std::shared_ptr<::formatter::trans::TransactionHolder> holder);
    Response(const Response&) = default;
    Response& operator=(const Response&) = default;
    ~Response() = default;

    /// Sends the holder's response group as one message; false when it cannot be generated or
    /// written. Requires a holder.
    bool send();
    std::string format() const override;

    /// The receive loop on the calling thread (blocks): returns the pair of the accepted reply,
    /// or (-1, -1) when the connection failed, the loop was cancelled or a notifier ended it.
    CodePair receive(int flags);
    /// Asks the loop of this response that runs on `thread` to end. Any thread.
    void receive_cancel(const std::thread::id& thread);

    /// The matching step for a reply to the own holder.
    CodePair try_process_transaction_response(const std::string& id, const ::formatter::base::StringTree& data,
                                              int flags, lib::thread::intercom::SemaphoreGuard& guard);
    /// The matching step for a request of the response storage.
    CodePair try_proccess_request(const std::string& id, const ::formatter::base::StringTree& data, int flags,
                                  lib::thread::intercom::SemaphoreGuard& guard);
    /// Hands an accepted message to the notifier, then reads end_receive_loop().
    void call_notifier(std::shared_ptr<::formatter::trans::TransactionHolder> accepted,
                       std::shared_ptr<::formatter::trans::processer::Response> processer);

    /// A cancel is pending for the thread named in the cancel_thread of the response on which
    /// it was asked.
    static std::atomic<bool> cancel;

    /// Told of accepted messages; assigned by the owner before receive().
    std::weak_ptr<Notifier> notifier;
    /// Set from the notifier's end_receive_loop() after each notification.
    bool end_loop = false;
    /// The thread that last entered receive() (written and read on that thread).
    std::thread::id receive_thread;

    /// The thread named by the last receive_cancel() on this response (or one of its copies).
    std::thread::id cancel_thread() const;

private:
    // Shared by the copies of a response, so that a cancel asked on any copy reaches the loop.
    std::shared_ptr<std::atomic<std::thread::id>> cancel_target;
};

} // namespace commun
} // namespace resolver
} // namespace formatter
