#include "lib/net/tcp/Helper.h"

#include <random>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "lib/log/Log.h"

namespace lib {
namespace net {
namespace tcp {

unsigned short Helper::get_random_available_port()
{
    // A fresh generator per call, seeded from the low 16 bits of the local time of day in
    // microseconds: two pickers in one process share nothing.
    const auto now = boost::posix_time::microsec_clock::local_time();
    const auto micros = static_cast<unsigned long long>(now.time_of_day().total_microseconds());
    std::mt19937 generator(static_cast<std::mt19937::result_type>(micros % 65536ULL));
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto candidate = static_cast<unsigned short>(generator() % 30000U);
        if (is_port_available(candidate))
            return candidate;
    }
    lib::log::Log::log(lib::log::Log::ERROR, "%s: Cannot determine available port",
                       "get_random_available_port");
    throw NoAvailablePort();
}

bool Helper::is_port_available(unsigned short port)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    boost::system::error_code error;
    socket.open(boost::asio::ip::tcp::v4(), error);
    if (!error)
        socket.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::any(), port), error);
    boost::system::error_code ignored;
    socket.close(ignored);
    if (error == boost::system::errc::address_in_use)
        return false;
    if (error == boost::system::errc::permission_denied) {
        lib::log::Log::log(lib::log::Log::INFO, "%s: Permission problem", "is_port_available");
        return false;
    }
    // A failure to open the socket, or any other bind error, does not rule the port out.
    return true;
}

} // namespace tcp
} // namespace net
} // namespace lib
