#pragma once

// The client library's side of a real loopback connection, played from a script: raw envelope
// texts out, raw envelope texts in. The program's side is `near`.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Loopback.h"
#include "TestSupport.h"
#include "formatter/trans/holder/ConcreteTransactionHolder.h"
#include "lib/types/MyVectorBasic.h"
#include "protocol/Catalogue.h"

namespace htest {

template <class Transaction>
std::string id_of() {
    return formatter::trans::holder::ConcreteTransactionHolder<Transaction>::static_id();
}

/// One packet body as the client writes it.
using ftest::envelope;

class ScriptedPeer {
public:
    /// The program's end of the link.
    std::shared_ptr<formatter::resolver::connection::TCPServer> near() const { return link.near; }

    /// Writes one body as the client would.
    bool send(const std::string& body) {
        lib::types::MyVectorBasic<char> bytes;
        bytes = body;
        return link.far->send(bytes);
    }

    /// The next body from the program, or the empty text when none came within `limit`.
    std::string next_body(std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::mutex mutex;
        std::condition_variable done;
        bool received = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done.wait_for(lock, limit, [&] { return received; }))
                link.far->cancel_receive();
        });
        const auto body = link.far->receive();
        {
            std::lock_guard<std::mutex> lock(mutex);
            received = true;
        }
        done.notify_one();
        watchdog.join();
        return body ? std::string(body->begin(), body->end()) : std::string();
    }

    /// Closes the client's end; the program sees the link lost.
    void close() { link.far->close(); }

private:
    ftest::Loopback link;
};

} // namespace htest
