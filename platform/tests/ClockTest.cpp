#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvancedAndWraps) {
    platform::ScopedVirtualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_TRUE(platform::TimeReached(timeGetTime(), 0xFFFFFFF8u));
    EXPECT_FALSE(platform::TimeReached(0xFFFFFFF8u, timeGetTime()));
}

TEST(ClockTest, ScopedClockRestoresThePreviousSource) {
    platform::ClockSource* before = platform::GetClockSource();
    {
        platform::ScopedVirtualClock outer(100);
        {
            platform::ScopedVirtualClock inner(5);
            EXPECT_EQ(timeGetTime(), 5u);
        }
        EXPECT_EQ(timeGetTime(), 100u);
    }
    EXPECT_EQ(platform::GetClockSource(), before);
}

TEST(ClockTest, SleepMovesAVirtualClockInsteadOfWaiting) {
    platform::ScopedVirtualClock clock(0xFFFFFFFFu);
    Sleep(2);
    EXPECT_EQ(timeGetTime(), 1u);
}
