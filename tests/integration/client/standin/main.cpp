// Stand-in for the browser host program in the client library's tests: it is started by the
// library with (path, address, port, ""), posts the start-up semaphore, listens on 127.0.0.1,
// answers Config, takes ClientStart and then runs the script of TAVRIN_STANDIN_SCRIPT.
//
// Environment:
//   TAVRIN_STANDIN_REPORT  file to which one line per event is appended (the tests read it)
//   TAVRIN_STANDIN_MODE    "normal" (default), "exit" (end at once with code 3), "nolisten" (post
//                          the semaphore but never listen)
//   TAVRIN_STANDIN_SCRIPT  ';'-separated actions after ClientStart:
//     remote:<name>:<argument>   send a RemoteCallback request, report its reply
//     error:<code>:<message>     send an Error request, report its reply
//     serve:<n>                  answer n LocalCallback requests
//     serve-until-close          answer LocalCallback requests until the client closes the link
//     clientend                  send the ClientEnd reply to the ClientStart request
//     raw:<text>                 send <text> as one message body
//     sleep:<ms>                 pause
//     close                      close the link and end (also the end of every script)
//   TAVRIN_STANDIN_REPLY_MS  how long a reply is waited for (default 3000)
//   TAVRIN_STANDIN_GATE      a file whose existence the stand-in waits for (at most 60 s) before
//                            it opens its start-up semaphore and listens
//   TAVRIN_STANDIN_ON_CONFIG actions (as in the script) run instead of answering the first Config;
//                            the link is closed afterwards
//
// LocalCallback functions: "echo" (Message 200 with the argument), "ack", "nack", "silent" (no
// answer), "notype" (a reply without "type", which no reply template takes), "oddtype" (a reply
// whose "type" names no reply kind: {"type":"surprise"}), "http_request"
// (Message 200 "200|text/html|<path>"), "raw" (the argument itself as the reply body); any other
// name gets NotFound.
#include "WireIds.h"

#include "lib/Waiter.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/Packet.h"
#include "lib/net/tcp/Connection.h"
#include "lib/net/tcp/Server.h"
#include "protocol/StartupSync.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using boost::property_tree::ptree;

std::string env(const char* name, const std::string& fallback = std::string())
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

std::mutex report_mutex;

void report(const std::string& line)
{
    std::lock_guard<std::mutex> lock(report_mutex);
    const std::string path = env("TAVRIN_STANDIN_REPORT");
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
}

std::vector<std::string> split(const std::string& text, char separator, std::size_t max_parts = 0)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator && (max_parts == 0 || parts.size() + 1 < max_parts)) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

std::string compact(const ptree& tree)
{
    std::ostringstream out;
    boost::property_tree::write_json(out, tree, false);
    std::string text = out.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

struct Message {
    std::string id;
    ptree data;
    std::string body;
};

/// The accepted link with blocking, bounded reads.
class Link {
public:
    explicit Link(std::shared_ptr<lib::net::tcp::Connection> connection)
        : connection(std::move(connection)), waiter(std::make_shared<lib::Waiter>())
    {
        this->connection->get_receiver()->notifier = waiter;
        this->connection->get_receiver()->async_receive();
    }

    /// The next message, or nothing after `timeout` or when the link ended.
    std::optional<Message> read(std::chrono::milliseconds timeout)
    {
        auto packets = connection->get_receiver()->get_packets();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            lib::net::Packet packet;
            if (packets->try_pop(packet)) {
                Message message;
                message.body = packet.data->to_string();
                std::istringstream in(message.body);
                ptree root;
                boost::property_tree::read_json(in, root);
                message.id = root.get<std::string>("id");
                message.data = root.get_child("data");
                return message;
            }
            if (!connection->is_connected())
                return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waiter->wait_for_order(left))
                return std::nullopt;
        }
    }

    void send(const std::string& id, const ptree& data)
    {
        ptree root;
        root.put("id", id);
        root.add_child("data", data);
        std::ostringstream out;
        boost::property_tree::write_json(out, root, false);
        send_raw(out.str());
    }

    void send_raw(const std::string& body)
    {
        connection->get_sender()->send(lib::net::Packet(body));
    }

    bool connected() { return connection->is_connected(); }
    void close() { connection->close(); }

private:
    std::shared_ptr<lib::net::tcp::Connection> connection;
    std::shared_ptr<lib::Waiter> waiter;
};

ptree reply_of(const std::string& type, int code = 0, const std::string& response = std::string())
{
    ptree data;
    data.put("type", type);
    if (type == "ack" || type == "nack")
        data.put(type, type);
    if (type == "message") {
        data.put("code", std::to_string(code));
        data.put("response", response);
    }
    return data;
}

bool is_local_call(const Message& message)
{
    return message.id == standin::id_callback && message.data.count("function_name") != 0;
}

/// Holds the start-up back until the test creates the gate file (bounded).
void wait_for_gate()
{
    const std::string gate = env("TAVRIN_STANDIN_GATE");
    if (gate.empty())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (access(gate.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            report("gate timed out");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    report("gate open");
}

void answer_local_call(Link& link, const Message& message)
{
    const std::string name = message.data.get<std::string>("function_name", "");
    const std::string argument = message.data.get<std::string>("argument", "");
    report("local " + name + " " + argument);
    if (name == "raw")
        // The test writes the reply itself.
        link.send_raw(argument);
    else if (name == "echo")
        link.send(standin::id_callback, reply_of("message", 200, argument));
    else if (name == "ack")
        link.send(standin::id_callback, reply_of("ack"));
    else if (name == "nack")
        link.send(standin::id_callback, reply_of("nack"));
    else if (name == "http_request")
        link.send(standin::id_callback, reply_of("message", 200, "200|text/html|/tmp/http_request/page"));
    else if (name == "notype") {
        ptree data;
        data.put("code", "1");
        data.put("response", "x");
        link.send(standin::id_callback, data);
    } else if (name == "oddtype") {
        ptree data;
        data.put("type", "surprise");
        link.send(standin::id_callback, data);
    } else if (name != "silent")
        link.send(standin::id_callback, reply_of("not_found"));
}

/// Waits for the reply to a request of `id`, answering local calls that come meanwhile.
void await_reply(Link& link, const std::string& id, const std::string& what)
{
    const std::chrono::milliseconds wait(std::stoi(env("TAVRIN_STANDIN_REPLY_MS", "3000")));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::optional<Message> message;
        if (left.count() > 0)
            message = link.read(left);
        if (!message) {
            report(what + "-reply none");
            return;
        }
        if (is_local_call(*message)) {
            answer_local_call(link, *message);
            continue;
        }
        if (message->id != id) {
            report("unexpected " + message->body);
            continue;
        }
        report(what + "-reply " + compact(message->data));
        return;
    }
}

void serve(Link& link, long count)
{
    for (long served = 0; count < 0 || served < count;) {
        auto message = link.read(std::chrono::milliseconds(count < 0 ? 600000 : 10000));
        if (!message)
            return;
        if (is_local_call(*message)) {
            answer_local_call(link, *message);
            ++served;
        } else {
            report("unexpected " + message->body);
        }
    }
}

void run_script(Link& link, const std::string& script)
{
    for (const std::string& action : split(script, ';')) {
        if (action.empty())
            continue;
        const auto parts = split(action, ':', 3);
        const std::string& verb = parts[0];
        if (verb == "remote" && parts.size() == 3) {
            ptree data;
            data.put("function_name", parts[1]);
            data.put("argument", parts[2]);
            link.send(standin::id_callback, data);
            await_reply(link, standin::id_callback, "remote");
        } else if (verb == "error" && parts.size() == 3) {
            ptree data;
            data.put("message", parts[2]);
            data.put("code", parts[1]);
            link.send(standin::id_error, data);
            await_reply(link, standin::id_error, "error");
        } else if (verb == "serve" && parts.size() == 2) {
            serve(link, std::stol(parts[1]));
        } else if (verb == "serve-until-close") {
            serve(link, -1);
        } else if (verb == "clientend") {
            ptree data;
            data.put("0", "client_end");
            link.send(standin::id_start, data);
        } else if (verb == "raw") {
            link.send_raw(action.substr(4));
        } else if (verb == "sleep" && parts.size() == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(parts[1])));
        } else if (verb == "close") {
            break;
        } else {
            report("bad action " + action);
        }
    }
}

/// Answers Config requests until ClientStart, which ends the phase without an answer.
bool configuration_phase(Link& link)
{
    while (true) {
        auto message = link.read(std::chrono::milliseconds(60000));
        if (!message)
            return false;
        if (message->id == standin::id_config) {
            report("config " + compact(message->data));
            if (const std::string on_config = env("TAVRIN_STANDIN_ON_CONFIG"); !on_config.empty()) {
                run_script(link, on_config);
                return false;
            }
            const std::string path = message->data.get<std::string>("cache_path", "");
            link.send(standin::id_config, reply_of(!path.empty() && path[0] == '/' ? "ack" : "nack"));
        } else if (message->id == standin::id_start) {
            report("client_start " + compact(message->data));
            return true;
        } else {
            report("unexpected " + message->body);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    report("pid " + std::to_string(getpid()));
    std::ostringstream args;
    args << "args " << argc;
    for (int i = 0; i < argc; ++i)
        args << " [" << argv[i] << "]";
    report(args.str());

    const std::string mode = env("TAVRIN_STANDIN_MODE", "normal");
    if (mode == "exit")
        return 3;
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <address> <port> \"\"\n";
        return 2;
    }
    const unsigned short port = static_cast<unsigned short>(std::stoul(argv[2]));

    wait_for_gate();
    // Whatever the address argument says, the server and its semaphore use 127.0.0.1.
    zeph::protocol::StartupSync startup("127.0.0.1", port);
    if (mode == "nolisten") {
        startup.post();
        report("posted");
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }

    auto connections = std::make_shared<lib::net::tcp::Server::ConnectionQueue>();
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    auto server = std::make_shared<lib::net::tcp::Server>(endpoint, connections, lib::net::tcp::ServerOptions());
    auto accepted = std::make_shared<lib::Waiter>();
    server->notifier = accepted;
    startup.post();
    std::thread server_thread([server]() {
        try {
            server->start();
        } catch (const std::exception& e) {
            report(std::string("server failed ") + e.what());
        }
    });

    int exit_code = 0;
    if (accepted->wait_for_order(std::chrono::seconds(30))) {
        Link link(connections->pop());
        report("accepted");
        try {
            if (configuration_phase(link))
                run_script(link, env("TAVRIN_STANDIN_SCRIPT"));
        } catch (const std::exception& e) {
            report(std::string("failed ") + e.what());
            exit_code = 1;
        }
        report(link.connected() ? "closing" : "closed by client");
        link.close();
    } else {
        report("no client");
        exit_code = 1;
    }
    server->stop();
    server_thread.join();
    return exit_code;
}
