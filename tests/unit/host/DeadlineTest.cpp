#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "TestDoubles.h"
#include "browser/helper/Deadline.h"

namespace {

using zeph::browser::helper::Deadline;

TEST(HostDeadline, OneThreadServesEveryWatchAndADisarmedWatchNeverExpires) {
    // The watch thread may already run (started by an earlier watch); it counts once.
    { Deadline warm(std::chrono::steady_clock::now() + std::chrono::hours(1), [] {}); }
    const int before = htest::thread_count();

    constexpr int watches = 64;
    std::vector<std::atomic<int>> fired(watches);
    htest::Latch all_due;
    std::atomic<int> due_count{0};
    std::vector<std::unique_ptr<Deadline>> armed;
    const auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < watches; ++i) {
        // Even watches are due at once, odd ones far later; all of them overlap.
        const bool due = i % 2 == 0;
        armed.push_back(std::make_unique<Deadline>(due ? now : now + std::chrono::hours(1), [&, i] {
            ++fired[i];
            if (++due_count == watches / 2)
                all_due.open();
        }));
    }
    EXPECT_EQ(htest::thread_count(), before);
    ASSERT_TRUE(all_due.wait());
    armed.clear();
    for (int i = 0; i < watches; ++i)
        EXPECT_EQ(fired[i].load(), i % 2 == 0 ? 1 : 0) << "watch " << i;
    EXPECT_EQ(htest::thread_count(), before);
    EXPECT_EQ(Deadline::watch_threads_started(), 1);
}

TEST(HostDeadline, DisarmWaitsForAnExpireThatHasBegun) {
    htest::Latch entered;
    htest::Latch go;
    std::atomic<bool> finished{false};
    auto watch = std::make_unique<Deadline>(std::chrono::steady_clock::now(), [&] {
        entered.open();
        go.wait();
        finished = true;
    });
    ASSERT_TRUE(entered.wait());
    std::thread disarm([&] {
        watch.reset();
        // The destructor returned: the expire must have ended before.
        EXPECT_TRUE(finished.load());
    });
    go.open();
    disarm.join();
    // A watch armed after that is still served.
    htest::Latch later;
    Deadline next(std::chrono::steady_clock::now(), [&] { later.open(); });
    EXPECT_TRUE(later.wait());
}

} // namespace
