// Framed send/receive throughput over a loopback connection between a lib client connection and
// a lib server. The transport logs several lines per read, so standard output goes to /dev/null
// while the benchmarks run and the results are reported on standard error.

#include "lib/Waiter.h"
#include "lib/net/IOServiceTask.h"
#include "lib/net/Packet.h"
#include "lib/net/tcp/Connection.h"
#include "lib/net/tcp/Server.h"

#include <benchmark/benchmark.h>

#include <boost/asio/ip/tcp.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

// One server with one accepted connection and the client connection talking to it.
class Link {
public:
    Link()
    {
        // Port 0 lets the system pick a free port, which is read back through local_endpoint()
        // once the server listens.
        server = std::make_shared<lib::net::tcp::Server>(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0),
                                                         queue, lib::net::tcp::ServerOptions{});
        server->notifier = accepted;
        loop = std::thread([this] { server->start(); });
        // start() runs on the other thread, so poll for up to 10000 sleeps of 1 ms (at least 10 s)
        // before using the endpoint.
        for (int i = 0; i < 10000 && !server->is_listening(); ++i)
            std::this_thread::sleep_for(1ms);
        if (!server->is_listening())
            throw std::runtime_error("server did not start");

        tcp::socket socket(client_task->get_io_service());
        socket.connect(server->local_endpoint());
        client = std::make_shared<lib::net::tcp::Connection>(client_task, std::move(socket));
        if (!accepted->wait_for_order(10000ms))
            throw std::runtime_error("no connection accepted");
        served = queue->pop();
        // The notifier is set before receiving begins, so the first body cannot arrive without a
        // waiter to signal.
        served->get_receiver()->notifier = received;
        served->get_receiver()->async_receive();
    }

    ~Link()
    {
        // Both ends close while the server loop still runs, so the pending receive can finish
        // there. The join comes last because the loop's thread uses this object's members.
        client->close();
        served->close();
        served->get_receiver()->async_wait_for_end(10000ms);
        server->stop();
        loop.join();
    }

    // Sends one body and waits until the server side has it.
    bool transfer(const lib::net::Packet& packet)
    {
        // Returns only after the body has arrived, so one body at a time is in flight and the two
        // waiters' wake-ups count in the timing. Only the size is compared, not the bytes.
        if (!client->get_sender()->send(packet) || !received->wait_for_order(10000ms))
            return false;
        lib::net::Packet body;
        return served->get_receiver()->get_packets()->try_pop(body) && body.data->size() == packet.data->size();
    }

private:
    std::shared_ptr<lib::net::tcp::Server::ConnectionQueue> queue = std::make_shared<lib::net::tcp::Server::ConnectionQueue>();
    std::shared_ptr<lib::Waiter> accepted = std::make_shared<lib::Waiter>();
    std::shared_ptr<lib::Waiter> received = std::make_shared<lib::Waiter>();
    std::shared_ptr<lib::net::tcp::Server> server;
    std::thread loop;
    std::shared_ptr<lib::net::IOServiceTask> client_task = std::make_shared<lib::net::IOServiceTask>();
    std::shared_ptr<lib::net::tcp::Connection> client;
    std::shared_ptr<lib::net::tcp::Connection> served;
};

void BM_FramedTransfer(benchmark::State& state)
{
    // Connecting and filling the packet happen outside the timed loop; each iteration sends the
    // same buffer again.
    Link link;
    const lib::net::Packet packet(std::make_shared<lib::net::Packet::buffer_type>(static_cast<std::size_t>(state.range(0)), 'x'));
    for (auto _ : state) {
        if (!link.transfer(packet)) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Bodies run from 64 bytes to 64 << 20 = 67108864 bytes. Wall time is used because this thread
// mostly waits while other threads do the work.
BENCHMARK(BM_FramedTransfer)->Arg(64)->Arg(4 << 10)->Arg(128 << 10)->Arg(4 << 20)->Arg(64 << 20)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Flushed first, so text already buffered still reaches the real standard output.
    std::fflush(stdout);
    const int quiet = ::open("/dev/null", O_WRONLY);
    // Replacing descriptor 1 itself silences every writer to standard output. If the open fails,
    // the run goes on with the log visible.
    if (quiet >= 0) {
        ::dup2(quiet, 1);
        ::close(quiet);
    }
    benchmark::ConsoleReporter reporter(::isatty(2) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    // The reporter writes to std::cout by default, which now ends in /dev/null.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
