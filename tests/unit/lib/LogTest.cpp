/*
 * Pins down what the logger writes to standard output: the shape of a line, the cut of long
 * messages, and whole lines under concurrent calls. Each test logs while a StdoutCapture holds
 * descriptor 1, then stops it to get the text back. That text is split by lines_of and matched
 * against line_format, whose one group is the message.
 */
#include "lib/log/Log.h"
#include "StdoutCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lib::log::Log;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Time stamp with microseconds, thread id, the fixed severity text, then the message.
const std::regex line_format(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\] \[0x[0-9a-f]{16}\] \[info\]    (.*)$)");

TEST(Log, LineFormatIsTheSameForEveryLevel)
{
    lib_test::StdoutCapture capture;
    Log::log(Log::INFO, "%s: TCP Server stop", "stop");
    Log::log(Log::ERROR, "%s: Cannot accept connection - %s", "handle_accept", "Operation canceled");
    const auto lines = lines_of(capture.stop());

    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, line_format)) << lines[0];
    EXPECT_EQ(match[1], "stop: TCP Server stop");
    ASSERT_TRUE(std::regex_match(lines[1], match, line_format)) << lines[1];
    EXPECT_EQ(match[1], "handle_accept: Cannot accept connection - Operation canceled");
}

TEST(Log, LongMessagesAreCutAt1999Bytes)
{
    struct Case {
        std::size_t length;
        std::size_t printed;
    };
    // The cases sit on both sides of the limit: 1999 still passes whole, while 2000 is the first
    // length to lose a byte.
    for (const Case c : {Case{1998, 1998}, Case{1999, 1999}, Case{2000, 1999}, Case{10000, 1999}}) {
        const std::string message(c.length, 'x');
        lib_test::StdoutCapture capture;
        Log::log(Log::INFO, "%s", message.c_str());
        const auto lines = lines_of(capture.stop());
        ASSERT_EQ(lines.size(), 1u) << c.length;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[0], match, line_format));
        EXPECT_EQ(match[1].length(), static_cast<long>(c.printed)) << c.length;
    }
}

TEST(Log, ConcurrentCallsGiveWholeLines)
{
    const int threads = 4;
    const int per_thread = 200;
    lib_test::StdoutCapture capture;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers.emplace_back([t] {
            // Each thread repeats its own letter, so a line mixed from two threads would show.
            const std::string filler(300, static_cast<char>('a' + t));
            for (int i = 0; i < per_thread; ++i)
                Log::log(Log::INFO, "%s: %d %s", "logger", t, filler.c_str());
        });
    }
    for (auto& logger : loggers)
        logger.join();
    // Joining first matters: a thread still logging after stop() would write to the real output
    // and its lines would be missing here.
    const auto lines = lines_of(capture.stop());

    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * per_thread));
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, line_format)) << line;
        const std::string message = match[1];
        // "logger: " is eight characters long, so index 8 holds the thread number. For thread 2
        // the filler must be 'a' + 2 = 'c'. This works only while thread numbers have one digit.
        const char expected = static_cast<char>('a' + (message[8] - '0'));
        EXPECT_EQ(message, "logger: " + std::string(1, message[8]) + " " + std::string(300, expected));
    }
}

} // namespace
