/*
 * Exercises the library's small building blocks: a wake-up signal, a queue, random strings, a
 * copyable mutex holder, character containers and removal of files by age. The tests share no
 * state. Those that remove files get a fresh temporary directory and one fixed "now" from their
 * fixture, which deletes the directory afterwards. Where behaviour between threads matters, a real
 * second thread is started and joined before its result is used.
 */
#include "lib/File.h"
#include "lib/Random.h"
#include "lib/Waiter.h"
#include "lib/structure/Queue.h"
#include "lib/thread/Lockable.h"
#include "lib/types/MyStringBasic.h"
#include "lib/types/MyVectorBasic.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Waiter, EachNotifyLetsExactlyOneWaitReturn)
{
    // Two notifies before any wait are stored, not merged. The first wait uses one, the 0 ms wait
    // uses the other, and the 20 ms wait then finds nothing and times out with false.
    lib::Waiter waiter;
    EXPECT_FALSE(waiter.notify());
    EXPECT_FALSE(waiter.notify());
    // This wait has no time limit, so it would hang the test if the earlier notifies were lost.
    waiter.wait_for_order();
    EXPECT_TRUE(waiter.wait_for_order(0ms));
    EXPECT_FALSE(waiter.wait_for_order(20ms));

    // The producer may notify before or after the main thread begins to wait, and both orders must
    // pass. The 5000 ms is just an upper limit.
    std::thread producer([&] { waiter.notify(); });
    EXPECT_TRUE(waiter.wait_for_order(5000ms));
    producer.join();
}

TEST(Queue, KeepsOrderAndReportsEmptiness)
{
    lib::structure::Queue<int> queue;
    EXPECT_TRUE(queue.empty());
    int item = 0;
    // An empty queue is reported in two ways: try_pop returns false, while pop throws.
    EXPECT_FALSE(queue.try_pop(item));
    EXPECT_THROW(queue.pop(), std::out_of_range);
    // 1, 2 and 3 are taken out by pop, try_pop and pop in turn, which shows that both calls take
    // from the same front.
    for (int i = 1; i <= 3; ++i)
        queue.push(i);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_TRUE(queue.try_pop(item));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(queue.pop(), 3);
    EXPECT_TRUE(queue.empty());
}

TEST(Random, StringsHaveTheLengthAskedForAndOnlyTableCharacters)
{
    EXPECT_EQ(lib::Random::string(0), "");
    const std::string table(lib::Random::string_table, lib::Random::string_table_length);
    // The table holds 10 digits, 26 capitals and 26 small letters, so 62 characters.
    EXPECT_EQ(table, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string drawn = lib::Random::string(40);
        ASSERT_EQ(drawn.size(), 40u);
        EXPECT_EQ(drawn.find_first_not_of(table), std::string::npos) << drawn;
        seen.insert(drawn);
    }
    // The set drops duplicates, so 20 entries mean that no two draws were equal.
    EXPECT_EQ(seen.size(), 20u);
}

// Whether another thread finds the mutex free (taking it and giving it back at once).
template <class M>
bool free_for_another_thread(M& mutex)
{
    // The attempt needs a thread of its own: a recursive mutex would let its holder in again, and
    // a std::mutex must not be tried by the thread that holds it. The join makes the result ready
    // to read.
    bool free = false;
    std::thread([&] {
        free = mutex.try_lock();
        if (free)
            mutex.unlock();
    }).join();
    return free;
}

TEST(Lockable, CopiesShareTheirMutex)
{
    lib::thread::Lockable<std::mutex> owner;
    const lib::thread::Lockable<std::mutex> copy = owner;
    lib::thread::Lockable<std::mutex> separate;
    {
        // Held through the owner, the copy's mutex is taken; another object's is not.
        std::lock_guard<std::mutex> held(*owner.mutex);
        EXPECT_FALSE(free_for_another_thread(*copy.mutex));
        EXPECT_TRUE(free_for_another_thread(*separate.mutex));
    }
    EXPECT_TRUE(free_for_another_thread(*copy.mutex));

    // A recursive one is taken again by its holder through a copy, and by no other thread.
    lib::thread::Lockable<std::recursive_mutex> recursive;
    const lib::thread::Lockable<std::recursive_mutex> shared = recursive;
    std::lock_guard<std::recursive_mutex> held(*recursive.mutex);
    // This takes a second level of the lock and gives it back. The guard still holds the first
    // level, so the other thread must be refused below.
    ASSERT_TRUE(shared.mutex->try_lock());
    shared.mutex->unlock();
    EXPECT_FALSE(free_for_another_thread(*shared.mutex));
}

TEST(Types, StringAssignmentCopiesCharacters)
{
    using String = lib::types::MyStringBasic<char>;
    // The length is explicit because a plain C string would end at the NUL: 9 characters before
    // it, the NUL itself and 7 after it make 17.
    String source("key with \0 inside", 17);
    String target("old");
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.size(), 17u);
    // Self-assignment must leave the text whole, not clear it before copying.
    target = target;
    EXPECT_EQ(target, source);
    const std::string plain = target;
    EXPECT_EQ(plain.size(), 17u);
}

TEST(Types, ByteVectorConvertsToAndFromStringsKeepingNulBytes)
{
    lib::types::MyVectorBasic<char> bytes;
    const std::string text("ab\0cd", 5);
    bytes = text;
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes.to_string(), text);
    // Assigning an empty string must drop the five bytes held before.
    bytes = std::string();
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(bytes.to_string(), "");
}

class RemoveFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each % becomes a random hexadecimal digit, which keeps concurrent runs apart.
        dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("tavrin-lib-%%%%-%%%%");
        boost::filesystem::create_directories(dir);
        now = std::time(nullptr);
    }
    void TearDown() override { boost::filesystem::remove_all(dir); }

    boost::filesystem::path file_written_at(const std::string& name, std::time_t when)
    {
        const auto path = dir / name;
        std::ofstream(path.string()) << name;
        // The temporary stream is closed at the end of its statement, so the time is set after the
        // last write and stays as given.
        boost::filesystem::last_write_time(path, when);
        return path;
    }

    static lib::File::time_point at(std::time_t seconds)
    {
        return lib::File::time_point(std::chrono::seconds(seconds));
    }

    boost::filesystem::path dir;
    std::time_t now = 0;
};

TEST_F(RemoveFilesTest, BadPathsGiveNegativeCodes)
{
    EXPECT_EQ(lib::File::remove_files_older_than(dir / "missing", at(now)), -1);
    const auto file = file_written_at("plain", now);
    EXPECT_EQ(lib::File::remove_files_older_than(file, at(now)), -2);
    boost::filesystem::remove(file);
    // With the file gone the directory is empty, and 0 is the count of removed entries.
    EXPECT_EQ(lib::File::remove_files_older_than(dir, at(now)), 0);
}

TEST_F(RemoveFilesTest, RemovesOnlyEntriesStrictlyOlderThanTheCutOffSecond)
{
    // The three files lie at the cut, one second before it and 100 seconds after it. The middle
    // case alone is older, hence the result of 1.
    const std::time_t cut = now - 100;
    const auto same_second = file_written_at("same", cut);
    const auto older = file_written_at("older", cut - 1);
    const auto newer = file_written_at("newer", now);
    // The cut-off is truncated to whole seconds, so a fraction past `cut` keeps "same".
    const auto cut_off = at(cut) + std::chrono::microseconds(999999);
    EXPECT_EQ(lib::File::remove_files_older_than(dir, cut_off), 1);
    EXPECT_TRUE(boost::filesystem::exists(same_second));
    EXPECT_FALSE(boost::filesystem::exists(older));
    EXPECT_TRUE(boost::filesystem::exists(newer));
}

TEST_F(RemoveFilesTest, NonEmptyOldSubDirectoryEndsTheScanWithAnError)
{
    const auto sub = dir / "sub";
    boost::filesystem::create_directory(sub);
    std::ofstream((sub / "inner").string()) << "x";
    // The time is set back after "inner" is made, because adding an entry renews the directory's
    // own write time.
    boost::filesystem::last_write_time(sub, now - 1000);
    // Removal does not descend into directories: the old but non-empty one cannot be removed, the
    // call returns -30 and its content stays.
    EXPECT_EQ(lib::File::remove_files_older_than(dir, at(now)), -30);
    EXPECT_TRUE(boost::filesystem::exists(sub / "inner"));
}

} // namespace
