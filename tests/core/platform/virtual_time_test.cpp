/*
 * Drives timers and a sleeping coroutine from a clock that moves only when advance is called, so
 * spans of a minute are checked without waiting for them.
 */
#include "tests/support/virtual_time.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

TEST(VirtualTime, TimersFireInOrderOnlyAsTimeAdvances) {
    VirtualTime time;
    const auto start = time.nowMicros();
    std::vector<std::pair<std::string, std::int64_t>> fired;
    auto repeating = time.createTimer();
    auto single = time.createTimer();
    // Records the virtual second at which each timer fires, counted from start.
    QObject::connect(repeating.get(), &Timer::timeout,
                     [&] { fired.emplace_back("30s", (time.nowMicros() - start) / 1'000'000); });
    QObject::connect(single.get(), &Timer::timeout,
                     [&] { fired.emplace_back("5s", (time.nowMicros() - start) / 1'000'000); });
    // The second argument says whether the timer fires once: false repeats, true stops after the
    // first timeout.
    repeating->start(30s, false);
    single->start(5s, true);

    QCoreApplication::processEvents();
    EXPECT_TRUE(fired.empty()) << "a timer fired without time passing";

    // Both sides of the limit: nothing at 4999 ms, the timeout at 5000 ms.
    time.advance(4999ms);
    EXPECT_TRUE(fired.empty());
    time.advance(1ms);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], (std::pair<std::string, std::int64_t>{"5s", 5}));
    EXPECT_FALSE(single->isActive());

    // One step from 5 s to 65 s passes two timeouts, and each handler reads its own due time, 30
    // and 60, not 65.
    time.advance(60s);
    const std::vector<std::pair<std::string, std::int64_t>> expected = {{"5s", 5}, {"30s", 30}, {"30s", 60}};
    EXPECT_EQ(fired, expected);
    EXPECT_TRUE(repeating->isActive());

    repeating->stop();
    time.advance(60s);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(VirtualTime, SleepCompletesWhenItsTimeComes) {
    VirtualTime time;
    bool done = false;
    auto sleeper = [&]() -> QCoro::Task<> {
        co_await time.sleep(5s);
        done = true;
    };
    // The coroutine reaches time and done through the closure, so sleeper must outlive the task.
    auto task = sleeper();
    time.advance(4s);
    EXPECT_FALSE(done);
    time.advance(1s);
    EXPECT_TRUE(done);
}

} // namespace
} // namespace quorvel::test
