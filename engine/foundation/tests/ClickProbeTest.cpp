/*
 * Posts messages to the thread's queue and checks which ones the probes report as clicks or user
 * input, and whether they stay queued. The last test runs a wait on a virtual clock that wraps
 * past zero.
 */
#include "engine/foundation/ClickProbe.h"

#include "platform/testing/HeadlessSession.h"
#include "platform/user/Messages.h"

#include <gtest/gtest.h>

namespace {

class ClickProbeTest : public testing::Test {
protected:
    platform::HeadlessSession session{1000};

    // The same message serves as both ends of the filter, and PM_NOREMOVE leaves the queue as it
    // was, so a check does not disturb later ones.
    bool Pending(UINT message) {
        MSG msg;
        return PeekMessage(&msg, nullptr, message, message, PM_NOREMOVE) != FALSE;
    }
};

} // namespace

TEST_F(ClickProbeTest, LeftButtonPressOrReleaseIsPendingAndStaysQueued) {
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        EXPECT_FALSE(IsClickPending());
        PostMessage(nullptr, message, 0, 0);
        EXPECT_TRUE(IsClickPending()) << message;
        EXPECT_TRUE(IsClickPending());
        EXPECT_TRUE(Pending(message)); // still there for the normal handlers
        MSG msg;
        // Empties the queue, since the next round begins by expecting no click.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    }
}

TEST_F(ClickProbeTest, OtherMessagesAreNoClick) {
    for (UINT message : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_KEYDOWN, WM_USER}) {
        PostMessage(nullptr, message, 0, 0);
        EXPECT_FALSE(IsClickPending()) << message;
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    }
}

TEST_F(ClickProbeTest, PeekUserInputSelectsKindsAndRemovesAtMostOne) {
    EXPECT_FALSE(PeekUserInput(nullptr, 0, PM_NOREMOVE));
    PostMessage(nullptr, WM_KEYDOWN, 'A', 0);
    PostMessage(nullptr, WM_RBUTTONDOWN, 0, 0);
    // A key and a right press are waiting, and neither may count as the left button.
    EXPECT_FALSE(PeekUserInput(nullptr, kInputLeftButton, PM_NOREMOVE));
    EXPECT_TRUE(PeekUserInput(nullptr, kInputAnyButton, PM_NOREMOVE));
    EXPECT_TRUE(PeekUserInput(nullptr, kInputKeyboard, PM_NOREMOVE));
    EXPECT_TRUE(PeekUserInput(nullptr, kInputKeyboard | kInputAnyMouse, PM_REMOVE));
    // The mouse kind is tried first: the button press went, the key is still there.
    EXPECT_FALSE(Pending(WM_RBUTTONDOWN));
    EXPECT_TRUE(Pending(WM_KEYDOWN));
    // The key is the last message left, so removing it makes the next call find nothing.
    EXPECT_TRUE(PeekUserInput(nullptr, kInputEverything, PM_REMOVE));
    EXPECT_FALSE(PeekUserInput(nullptr, kInputEverything, PM_NOREMOVE));
}

TEST(WaitMilliseconds, EndsAfterTheDelayAcrossTheClockWrapUnderAVirtualClock) {
    platform::ScopedVirtualClock clock(0xFFFFFFF0u);
    WaitMilliseconds(40);
    // The unsigned sum wraps: 16 ms reach zero and the other 24 leave the clock at 0x18.
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u + 40u);
    WaitMilliseconds(0);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u + 40u);
}
