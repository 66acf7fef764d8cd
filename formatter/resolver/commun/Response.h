#pragma once

#include "formatter/resolver/CodePair.h"
#include "formatter/resolver/Commun.h"
#include "formatter/resolver/Notifier.h"

#include <atomic>
#include <functional>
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
    /// With the reply bit, throws UnfitReply when a message under the holder's id fits none of
    /// the transaction's messages (the wait would otherwise never end).
    CodePair receive(int flags);
    /// Asks the loop of this response that runs on `thread` to end. Any thread.
    void receive_cancel(const std::thread::id& thread);

    /// The matching step for a reply to the own holder; `taken` runs once the reply is accepted,
    /// before the notifier.
    CodePair try_process_transaction_response(const std::string& id, const ::formatter::base::StringTree& data,
                                              int flags, const std::function<void()>& taken);
    /// The matching step for a request of the response storage; `taken` runs once the request is
    /// accepted for a notifier, before the notifier.
    CodePair try_proccess_request(const std::string& id, const ::formatter::base::StringTree& data, int flags,
                                  const std::function<void()>& taken);
    /// Hands an accepted message to the notifier, then reads end_receive_loop().
    void call_notifier(std::shared_ptr<::formatter::trans::TransactionHolder> accepted,
                       std::shared_ptr<::formatter::trans::processer::Response> processer);

    /// Told of accepted messages; assigned by the owner before receive().
    std::weak_ptr<Notifier> notifier;
    /// Set from the notifier's end_receive_loop() after each notification.
    bool end_loop = false;
    /// The thread that last entered receive() (written and read on that thread).
    std::thread::id receive_thread;

    /// The thread named by the last receive_cancel() on this response (or one of its copies).
    std::thread::id cancel_thread() const;
    /// Whether a cancel is pending that names receive_thread.
    bool cancel_pending() const;

private:
    struct CancelMark {
        std::atomic<bool> pending{false};
        std::atomic<std::thread::id> thread{};
    };
    // True when `data` under `id` (the holder's id) fits some message of the holder's
    // transaction or of the response storage: then it is not a broken reply.
    bool fits_transaction(const std::string& id, const ::formatter::base::StringTree& data) const;

    // Shared by the copies of a response, so that a cancel asked on any copy reaches the loop.
    std::shared_ptr<CancelMark> cancel_mark;
};

} // namespace commun
} // namespace resolver
} // namespace formatter
