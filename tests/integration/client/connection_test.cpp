// The client connection through the C interface: address checks, the start-up wait, the
// connect retries, validity, disconnecting and destroying.
#include "ClientFixture.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using Connection = ClientFixture;

// The cases surround the accepted lengths: 0 and 16 characters are refused, 1 and 15 pass. "x" and
// "not an address" pass too, because the content is not parsed at this stage.
TEST(ConnectionAddress, LengthIsTheOnlyTest)
{
    struct Case {
        const char* text;
        int status;
    };
    const Case cases[] = {
        {nullptr, ADDRESS_NULL},           {"", ADDRESS_BAD_LENGTH},
        {"127.0.0.1", ADDRESS_VALID},      {"x", ADDRESS_VALID},
        {"not an address", ADDRESS_VALID}, {"255.255.255.255", ADDRESS_VALID},
        {"1234567890123456", ADDRESS_BAD_LENGTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "NULL");
        EXPECT_EQ(validate_address(c.text), c.status);
        // A NULL text cannot be copied into the structure, so that case tests `validate_address`
        // alone.
        if (c.text) {
            connection_t connection;
            connection_init(&connection);
            std::strcpy(connection.address, c.text);
            EXPECT_EQ(connection_validate_struct(&connection), c.status);
        }
    }
    EXPECT_EQ(connection_validate_struct(nullptr), ADDRESS_NULL);
}

TEST_F(Connection, ConnectsToTheStartedProgram)
{
    // A fatal failure inside the helper would only leave the helper; the macro makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_VALID);
    EXPECT_TRUE(wait_for_report("accepted"));
}

TEST_F(Connection, DisconnectTwiceThenOnAZeroedStructure)
{
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    EXPECT_EQ(connection_disconnect(&connection), CONNECTION_DISCONNECT_OK);
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_NOT_VALID);
    // The client still exists here and only its link is closed, hence ERROR; once destroy has
    // cleared the pointer, the same call gives NO_CLIENT.
    EXPECT_EQ(connection_disconnect(&connection), CONNECTION_DISCONNECT_ERROR);
    connection_destroy(&connection);
    EXPECT_EQ(connection.client, nullptr);
    EXPECT_EQ(connection.port, 0);
    EXPECT_EQ(connection_disconnect(&connection), CONNECTION_DISCONNECT_NO_CLIENT);
    connection_destroy(&connection); // zeroed: only zeroes
}

TEST_F(Connection, LinkClosedByTheProgramIsNoLongerValid)
{
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    tavrin_terminate(&handle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The client notices the closed link with some delay, so the test polls every 10 ms for up to
    // 5 s. The check after the loop fails if the time ran out.
    while (connection_is_valid(&connection) == CONNECTION_VALID && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(connection_is_valid(&connection), CONNECTION_NOT_VALID);
}

TEST_F(Connection, DestroyOfAConnectedClientStopsItsThread)
{
    // Counted before the client exists, so that the later difference is the client's doing. The
    // count after destroy is read without a wait, so the thread must have ended by the time
    // destroy returns.
    const int before = thread_count();
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    EXPECT_GT(thread_count(), before);
    connection_destroy(&connection);
    EXPECT_EQ(connection.client, nullptr);
    EXPECT_EQ(thread_count(), before);
}

// Nothing waits between the kill and the destroy, so destroy may run before or after the client
// notices the closed link; the thread must be gone either way.
TEST_F(Connection, DestroyAfterTheProgramClosedTheLinkStopsItsThread)
{
    const int before = thread_count();
    ASSERT_NO_FATAL_FAILURE(start_and_connect());
    tavrin_terminate(&handle);
    connection_destroy(&connection);
    EXPECT_EQ(thread_count(), before);
}

TEST_F(Connection, UnparsableAddressIsRefusedAtOnce)
{
    ASSERT_EQ(start(0, "localhost"), TAVRIN_START_OK);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_BAD_ADDRESS);
    EXPECT_EQ(connection.client, nullptr);
    // The limit of 5 s lies below the 10 s start-up wait, so passing it shows that the address was
    // refused without waiting for the signal.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(Connection, FiveFailedConnectsWhenNobodyListens)
{
    script("", "nolisten");
    ASSERT_EQ(start(), TAVRIN_START_OK);
    // Waiting for the program's start-up signal first makes sure that the connect attempts
    // themselves fail, with FAILED, and not the start-up wait, with NO_STARTUP.
    ASSERT_TRUE(wait_for_report("posted"));
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_FAILED);
    EXPECT_EQ(connection.client, nullptr);
}

TEST_F(Connection, OtherAddressTextWaitsInVainForTheStartUpSignal)
{
    // The program signals for "127.0.0.1"; "::1" names another semaphore (10 s wait).
    ASSERT_EQ(start(0, "::1"), TAVRIN_START_OK);
    // The status differs from the one for "localhost": this text gets past the address check, and
    // the wait for the signal is what fails.
    EXPECT_EQ(connection_connect(&connection), CONNECTION_CONNECT_NO_STARTUP);
    EXPECT_EQ(connection.client, nullptr);
}
