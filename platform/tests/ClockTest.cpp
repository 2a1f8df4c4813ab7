/*
 * Checks that time calls read from a replaceable source, which a scope installs and restores, and
 * that a virtual clock moves only when told to. Scopes nest, so each must end before the one
 * around it.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvancedAndWraps) {
    // Starts 16 ms before the 32-bit counter wraps, so advancing by 0x20 gives 0x10.
    platform::ScopedVirtualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);
    // 0x10 - 0xFFFFFFF8 is 0x18 in 32 bits: 24 ms past, although the plain number is smaller.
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
            platform::VirtualClock other(77);
            platform::ScopedClockSource installed(&other);
            EXPECT_EQ(timeGetTime(), 77u);
        }
        EXPECT_EQ(timeGetTime(), 100u);
        EXPECT_EQ(platform::SetClockSource(nullptr), &outer.Clock()) << "the setter returns what it replaces";
        EXPECT_EQ(platform::SetClockSource(&outer.Clock()), nullptr);
    }
    EXPECT_EQ(platform::GetClockSource(), before);
}

TEST(ClockTest, SleepMovesAVirtualClockInsteadOfWaiting) {
    platform::ScopedVirtualClock clock(0xFFFFFFFFu);
    Sleep(2);
    EXPECT_EQ(timeGetTime(), 1u);
}

TEST(ClockTest, TimeOfDayFollowsAnInstalledClockAndIsTheWallClockOtherwise) {
    {
        platform::ScopedVirtualClock clock(123456);
        // 123456 ms are 123 whole seconds; the rest is dropped.
        EXPECT_EQ(platform::TimeOfDaySeconds(), 123u);
        clock.Advance(1000);
        EXPECT_EQ(platform::TimeOfDaySeconds(), 124u);
    }
    // 2020-01-01 in seconds since 1970: any real time of day is later.
    EXPECT_GT(platform::TimeOfDaySeconds(), 1577836800u);
}
