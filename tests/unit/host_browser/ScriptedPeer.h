/*
 * Plays the remote end of a link from a thread of its own, which takes one script entry per
 * incoming request, answers as the entry says and then records the request. The thread ends with
 * the script or when receive gives no body, so later requests stay unread. Tests look at the
 * requests through wait_for, which shares the list with the thread under a mutex and is woken for
 * each new entry. The destructor closes the link first, because the thread may still be blocked in
 * receive.
 */
#pragma once
// The client library's side of a real loopback protocol link, scripted: it reads each request the
// program sends and answers ACK, NACK or nothing, in the order given.

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formatter/resolver/connection/TCPServer.h"

namespace host_browser_test {

class ScriptedPeer {
public:
    enum Answer { ACK, NACK, SILENT };

    // The thread starts while the object is still being built. That works because it is the last
    // member declared, so everything run() uses already exists.
    ScriptedPeer(std::shared_ptr<formatter::resolver::connection::TCPServer> link, std::vector<Answer> script)
        : link(std::move(link)), script(std::move(script)), thread([this] { run(); }) {}
    ~ScriptedPeer() {
        // Closing comes before joining: it is what gets a waiting run() out of receive when the
        // script has entries left.
        link->close();
        thread.join();
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    /// Waits (bounded) until `count` requests have arrived; the requests' envelopes.
    std::vector<boost::property_tree::ptree> wait_for(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        // After 60 seconds the result may hold fewer than `count` envelopes, so callers check its
        // size. It is a copy made under the lock.
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return received.size() >= count; });
        return received;
    }

private:
    void run() {
        for (Answer answer : script) {
            std::shared_ptr<lib::types::MyVectorBasic<char>> body = link->receive();
            if (!body) {
                return;
            }
            boost::property_tree::ptree envelope;
            // A request that is not valid JSON is still answered and counted; its reply then
            // carries an empty id.
            try {
                std::istringstream in(body->to_string());
                boost::property_tree::read_json(in, envelope);
            } catch (const std::exception&) {
            }
            if (answer != SILENT) {
                boost::property_tree::ptree reply;
                // The request's id is sent back so that the sender can match the reply to its
                // wait. An ACK looks like {"id":"...","data":{"type":"ack","ack":"ack"}}.
                reply.put("id", envelope.get<std::string>("id", ""));
                reply.put("data.type", answer == ACK ? "ack" : "nack");
                reply.put(answer == ACK ? "data.ack" : "data.nack", answer == ACK ? "ack" : "nack");
                std::ostringstream out;
                boost::property_tree::write_json(out, reply, false);
                link->send(lib::types::MyVectorBasic<char>(out.str()));
            }
            // Locked only for the record, never during receive or send, so wait_for is not held up
            // by a quiet link.
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(envelope);
            changed.notify_all();
        }
    }

    std::shared_ptr<formatter::resolver::connection::TCPServer> link;
    const std::vector<Answer> script;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<boost::property_tree::ptree> received;
    // Has to stay the last member, since it uses all the others from its first moment.
    std::thread thread;
};

} // namespace host_browser_test
