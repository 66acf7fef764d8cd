// The launcher's free-port picker.
#include "lib/net/tcp/Helper.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

using lib::net::tcp::Helper;

TEST(Helper, BoundPortIsNotAvailableAndFreedPortIs)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context,
                                            boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::any(), 0));
    const unsigned short port = acceptor.local_endpoint().port();
    EXPECT_FALSE(Helper::is_port_available(port));
    acceptor.close();
    EXPECT_TRUE(Helper::is_port_available(port));
}

TEST(Helper, DrawnPortsLieBelow30000AndAreFree)
{
    for (int i = 0; i < 50; ++i) {
        const unsigned short port = Helper::get_random_available_port();
        EXPECT_LT(port, 30000);
        EXPECT_TRUE(Helper::is_port_available(port));
    }
}
