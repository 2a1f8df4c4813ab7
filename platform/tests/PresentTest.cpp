// Presenting only what changed: the screen's changed rectangles, and nothing for a frame at rest.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/gdi/Screen.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Backend.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Box = std::array<LONG, 4>; // left, top, right, bottom

// Turns the rectangles into arrays, which compare element by element and which gtest can print
// when a check fails.
std::vector<Box> Boxes(const std::vector<RECT>& rects) {
    std::vector<Box> boxes;
    for (const RECT& r : rects)
        boxes.push_back({r.left, r.top, r.right, r.bottom});
    return boxes;
}

TEST(PresentTest, AFrameWithNoChangePresentsNothing) {
    platform::HeadlessSession session;
    platform::Surface8& screen = platform::ScreenSurface();
    screen.FillRect(0, 0, 640, 480, 3);
    platform::PresentScreen();
    ASSERT_EQ(session.Backend().FramesPresented(), 1u);
    EXPECT_EQ(Boxes(session.Backend().LastChangedRects()), (std::vector<Box>{{0, 0, 640, 480}}))
        << "the first present shows everything";

    for (int i = 0; i < 5; ++i)
        platform::PresentScreen();
    EXPECT_EQ(session.Backend().FramesPresented(), 1u) << "an unchanged screen is not presented again";

    // FillRect takes a width and a height, while a changed rectangle holds its exclusive right and
    // bottom edges: 100 + 20 = 120 and 50 + 10 = 60.
    screen.FillRect(100, 50, 20, 10, 9);
    platform::PresentScreen();
    ASSERT_EQ(session.Backend().FramesPresented(), 2u);
    EXPECT_EQ(Boxes(session.Backend().LastChangedRects()), (std::vector<Box>{{100, 50, 120, 60}}));
    platform::PresentScreen();
    EXPECT_EQ(session.Backend().FramesPresented(), 2u);

    // The same pixels under another palette: everything is shown again.
    platform::HardwarePalette()[9] = platform::RGBColor{1, 2, 3};
    // The frame is shown whole, not just the 20 by 10 pixels painted with entry 9: a palette
    // change is not narrowed to the pixels that use it.
    platform::PresentScreen();
    ASSERT_EQ(session.Backend().FramesPresented(), 3u);
    EXPECT_EQ(Boxes(session.Backend().LastChangedRects()), (std::vector<Box>{{0, 0, 640, 480}}));

    // A new backend has shown nothing yet: its first present is whole.
    platform::StopBackend();
    platform::StartBackend("headless");
    platform::PresentScreen();
    // The cast holds because the backend was just started by the name "headless". Its frame count
    // starts afresh, so one present makes it 1.
    auto& fresh = static_cast<platform::HeadlessBackend&>(platform::CurrentBackend());
    EXPECT_EQ(fresh.FramesPresented(), 1u);
}

// Consecutive changed rows form one run, and a run gives one rectangle from its leftmost to its
// rightmost change. Rows 0 to 1 changed at columns 0 to 3 and row 2 at columns 10 to 11 give {0,
// 0, 12, 3}, unchanged pixels included; an unchanged row in between keeps two runs apart.
TEST(PresentTest, ChangedRectsFollowRunsOfChangedRows) {
    struct Case {
        const char* what;
        std::vector<Box> paint; // each filled with a new colour
        std::vector<Box> expected;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 7, 6, 8}}, {{5, 7, 6, 8}}},
        {"two apart", {{0, 0, 4, 2}, {10, 5, 12, 6}}, {{0, 0, 4, 2}, {10, 5, 12, 6}}},
        {"touching rows join", {{0, 0, 4, 2}, {10, 2, 12, 3}}, {{0, 0, 12, 3}}},
        {"the right edge", {{30, 9, 32, 10}}, {{30, 9, 32, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Surface8 shown(32, 10);
        platform::Surface8 now = shown;
        for (const Box& b : c.paint)
            now.FillRect(b[0], b[1], b[2] - b[0], b[3] - b[1], 1);
        EXPECT_EQ(Boxes(platform::ChangedRects(shown, now)), c.expected);
    }
}

TEST(PresentTest, ManySeparateChangesAreCappedAndStillCovered) {
    platform::Surface8 shown(8, 100);
    platform::Surface8 now = shown;
    // One pixel on every second row makes 50 runs of a single row, the unchanged rows holding them
    // apart.
    for (int y = 0; y < 100; y += 2)
        now.At(y % 8, y) = 1;
    // The list stops at kMaxChangedRects, so the rest of the changes have to be taken in by larger
    // rectangles; the loop below checks that no painted pixel is left out.
    const std::vector<RECT> rects = platform::ChangedRects(shown, now);
    ASSERT_EQ(rects.size(), platform::kMaxChangedRects);
    for (int y = 0; y < 100; y += 2) {
        bool covered = false;
        for (const RECT& r : rects)
            covered = covered || (y >= r.top && y < r.bottom && y % 8 >= r.left && y % 8 < r.right);
        EXPECT_TRUE(covered) << "row " << y;
    }
}

} // namespace
