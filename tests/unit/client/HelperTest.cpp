// The launcher's free-port picker.
#include "lib/net/tcp/Helper.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

using lib::net::tcp::Helper;

TEST(Helper, BoundPortIsNotAvailableAndFreedPortIs)
{
    // A listener on either address holds the port for a bind to 0.0.0.0.
    for (const char* address : {"0.0.0.0", "127.0.0.1"}) {
        SCOPED_TRACE(address);
        boost::asio::io_context context;
        boost::asio::ip::tcp::acceptor acceptor(
            context, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address(address), 0));
        const unsigned short port = acceptor.local_endpoint().port();
        EXPECT_FALSE(Helper::is_port_available(port));
        acceptor.close();
        EXPECT_TRUE(Helper::is_port_available(port));
    }
}

TEST(Helper, DrawnPortsLieBelow30000AndAreFree)
{
    for (int i = 0; i < 50; ++i) {
        const unsigned short port = Helper::get_random_available_port();
        EXPECT_LT(port, 30000);
        // Checked with a socket of the test's own rather than with the picker's own test.
        boost::asio::io_context context;
        boost::asio::ip::tcp::acceptor acceptor(context);
        boost::system::error_code error;
        acceptor.open(boost::asio::ip::tcp::v4(), error);
        if (!error)
            acceptor.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::any(), port), error);
        EXPECT_FALSE(error) << "port " << port << ": " << error.message();
    }
}
