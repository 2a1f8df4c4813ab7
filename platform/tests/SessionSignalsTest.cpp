// The signals that end a desktop session: caught while the object stands, each taken once on the
// main thread, the message loop woken from the watcher thread, and the old handlers back after.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/base/Exceptions.h"
#include "platform/base/SessionSignals.h"

namespace {

// Waits (briefly) for the watcher thread to call the wake function `count` times in all.
bool WokenAtLeast(const std::atomic<int>& wakes, int count) {
    for (int i = 0; i < 2000 && wakes.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return wakes.load() >= count;
}

TEST(SessionSignals, TermAndHupEndTheSessionIntClosesEachTakenOnceAndTheLoopIsWoken) {
    // A handler of the test's own stands before: it hears nothing while the object stands, and
    // the next signal after.
    static std::atomic<int> seen{0};
    seen = 0;
    const auto previous = std::signal(SIGHUP, [](int) { ++seen; });
    ASSERT_NE(previous, SIG_ERR);
    std::atomic<int> wakes{0};
    {
        platform::TSessionSignals signals([&wakes] { ++wakes; });
        EXPECT_THROW(platform::TSessionSignals([] {}), CNotSupportedException) << "one per process";
        EXPECT_FALSE(signals.TakeSessionEnd());
        EXPECT_FALSE(signals.TakeCloseRequest());

        int expectedWakes = 0;
        for (int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(signal);
            ASSERT_EQ(std::raise(signal), 0); // the process goes on
            EXPECT_TRUE(WokenAtLeast(wakes, ++expectedWakes));
            EXPECT_FALSE(signals.TakeCloseRequest());
            EXPECT_TRUE(signals.TakeSessionEnd());
            EXPECT_FALSE(signals.TakeSessionEnd()) << "taken once";
        }
        ASSERT_EQ(std::raise(SIGINT), 0);
        EXPECT_TRUE(WokenAtLeast(wakes, ++expectedWakes));
        EXPECT_FALSE(signals.TakeSessionEnd());
        EXPECT_TRUE(signals.TakeCloseRequest());
    }
    EXPECT_EQ(seen.load(), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_EQ(seen.load(), 1);
    std::signal(SIGHUP, previous);
    platform::TSessionSignals again([] {}); // and it can be made again
}

} // namespace
