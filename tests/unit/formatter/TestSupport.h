#pragma once

// Small helpers shared by the message framework's tests.

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>
#include <string>

namespace ftest {

/// The wire form of a message: the envelope around `data` (a compact JSON object), solidi of
/// the id escaped, one line feed at the end.
inline std::string envelope(const std::string& id, const std::string& data)
{
    std::string escaped;
    for (char c : id) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return "{\"id\":\"" + escaped + "\",\"data\":" + data + "}\n";
}

/// The string tree of a JSON text.
inline boost::property_tree::ptree tree_of(const std::string& json)
{
    std::istringstream in(json);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

} // namespace ftest

#include "formatter/resolver/Connection.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ftest {

/// A message connection in memory: records what is sent and hands out queued bodies.
class MemoryConnection : public formatter::resolver::Connection {
public:
    bool is_valid() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return valid;
    }
    bool send(const lib::types::MyVectorBasic<char>& body) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(body.to_string());
        return valid;
    }
    void close() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        valid = false;
        ++closed;
    }
    std::shared_ptr<lib::types::MyVectorBasic<char>> receive() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (incoming.empty()) {
            // A drained connection may act as a lost link, so that a loop over it ends.
            if (close_when_drained)
                valid = false;
            return nullptr;
        }
        auto body = std::make_shared<lib::types::MyVectorBasic<char>>(incoming.front());
        incoming.pop_front();
        return body;
    }
    void cancel_receive() override {}

    /// Queues a body for receive().
    void deliver(const std::string& body)
    {
        std::lock_guard<std::mutex> lock(mutex);
        incoming.push_back(body);
    }

    std::mutex mutex;
    bool valid = true;
    bool close_when_drained = false;
    int closed = 0;
    std::vector<std::string> sent;
    std::deque<std::string> incoming;
};

} // namespace ftest
