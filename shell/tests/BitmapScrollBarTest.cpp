/*
 * Drives the bitmap scroll bar inside a real dialog on a headless session and checks position,
 * thumb offset, messages to the parent and final pixels. The fixture installs a small dialog
 * template and generated thumb bitmaps, creates the dialog and records the messages its procedure
 * receives. Tests attach a bar to the dialog's control, queue mouse or key input, pump the queue,
 * then compare the bar's state and the recorded list. Input has no effect until it is pumped, and
 * a bar is unsubclassed before another one attaches to the same control within a test.
 */
#include "shell/BitmapScrollBar.h"

#include "engine/foundation/GdiHelpers.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/Surface.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// These rectangles are in dialog units, so the control's pixel size depends on the font; SetUp
// therefore sets the pixel width on which the tests' arithmetic rests.
constexpr const char* kTemplates = R"(DIALOG 1013
  RECT 0 0 120 60
  STYLE 0x90C80800
  CAPTION "Volume"
  CONTROL ScrollBar 8023 "" 0x50010000 6 6 80 16
  CONTROL Button 2 "&Close" 0x50010000 6 40 50 14
END
)";

// The thumb's cells: a 9 x 16 block with cut corners, in a different colour per cell (normal,
// pressed, focused); the mask is 0 inside the block and all ones outside.
bool InThumb(int x, int y) { return !((x == 0 || x == 8) && (y == 0 || y == 15)); }

// Outside the block the colour is 0 and the mask 255, so ANDing with the mask and then ORing the
// colours leaves the background unchanged there.
HBITMAP MakeThumb(int32_t id) {
    const uint8_t cellColour[3] = {249, 250, 252};
    // CreateBitmap expects word-aligned rows, so 27 pixels take 28 bytes; the last byte of each
    // row stays 0.
    std::vector<uint8_t> bits(28 * 16); // rows of an even number of bytes
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 27; ++x) {
            // The three cells lie side by side: x = 13 is column 4 of cell 1, which gets colour
            // 250.
            const bool inside = InThumb(x % 9, y);
            bits[static_cast<size_t>(y * 28 + x)] =
                id == kScrollThumbMaskBitmap ? (inside ? 0 : 255) : (inside ? cellColour[x / 9] : 0);
        }
    return CreateBitmap(27, 16, 1, 8, bits.data());
}

HBITMAP LoadFixtureBitmap(int32_t id) {
    return id == kScrollThumbBitmap || id == kScrollThumbMaskBitmap ? MakeThumb(id) : nullptr;
}

class BitmapScrollBar : public testing::Test {
protected:
    void SetUp() override {
        // The template must be installed before CreateDialog looks up 1013. The previous set is
        // kept for TearDown to put back.
        installed = platform::SetProgramResources(&resources);
        dialog = CreateDialog(nullptr, 1013, nullptr, [this](HWND, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            // No expected list contains WM_HSCROLL, so recording it makes a stray standard scroll
            // notification fail the comparisons.
            if (message == kScrollBarFocusMessage || message == kScrollBarPositionMessage || message == WM_HSCROLL)
                told.emplace_back(message, static_cast<int>(wParam));
            return message == WM_INITDIALOG;
        });
        control = GetDlgItem(dialog, 8023);
        // 110 pixels: 100 for the range, 5 per unit over 0 to 20.
        SetWindowPos(control, nullptr, 0, 0, 110, 30, SWP_NOMOVE | SWP_NOZORDER);
        // Focus starts on the button, so the first click on the scroll bar causes a focus change
        // that can be observed.
        SetFocus(GetDlgItem(dialog, 2));
    }
    void TearDown() override {
        DestroyWindow(dialog);
        platform::SetProgramResources(installed);
    }

    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Going through IsDialogMessage exposes the bar to dialog keyboard navigation, where
            // arrow keys can move the focus instead of reaching the control.
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    POINT At(int x, int y) const {
        POINT p = {x, y};
        ClientToScreen(control, &p);
        return p;
    }
    void ClickAt(int x, int y) {
        const POINT p = At(x, y);
        session.Clock().Advance(1000); // never a double click
        session.MoveMouse(p.x, p.y);
        session.Press(p.x, p.y);
        session.Release(p.x, p.y);
        Pump();
    }
    // A drag from (x, 8) by dx, the press served before the moves (it captures the mouse).
    void Drag(int x, int dx) {
        const POINT p = At(x, 8);
        session.Clock().Advance(1000);
        session.MoveMouse(p.x, p.y);
        session.Press(p.x, p.y);
        Pump();
        session.MoveMouse(p.x + dx, p.y);
        // The release point settles the result: with the thumb at 35, a drag of 12 leaves it at
        // 47, or 9.4 units, which becomes 9; a drag of 13 gives 48, or 9.6, which becomes 10.
        session.Release(p.x + dx, p.y);
        Pump();
    }

    using Told = std::vector<std::pair<UINT, int>>;

    // Members are built in this order and destroyed in reverse, so the session exists before the
    // loader and resources and outlives them.
    platform::HeadlessSession session;
    ScopedBitmapResourceLoader loader{LoadFixtureBitmap};
    platform::ResourceSet resources = platform::ParseResourceScript(kTemplates, "volume.resources");
    const platform::ResourceSet* installed = nullptr;
    HWND dialog = nullptr;
    HWND control = nullptr;
    Told told;
};

TEST_F(BitmapScrollBar, AttachSetsPositionScaleAndTickStep) {
    // The scale is (width - 10) / (maximum - minimum) and the thumb sits at (position - minimum) *
    // scale, cut to whole pixels: width 73 gives 63 / 20 = 3.15, and position 9 gives 28.35, so
    // 28. A position of 25 in 0 to 20 becomes 0, not 20, and tick steps of 0 or -2 become 1.
    struct Case {
        int minimum, maximum, position, tickStep, width;
        int expectPosition;
        float expectScale;
        int expectThumbX, expectStep;
    } cases[] = {
        {0, 20, 0, 1, 110, 0, 5.0f, 0, 1},  {0, 20, 25, 1, 110, 0, 5.0f, 0, 1},    {0, 20, 9, 1, 110, 9, 5.0f, 45, 1},
        {0, 20, -1, 1, 110, 0, 5.0f, 0, 1}, {0, 20, 20, 1, 110, 20, 5.0f, 100, 1}, {10, 30, 15, 5, 110, 15, 5.0f, 25, 5},
        {0, 20, 9, 0, 110, 9, 5.0f, 45, 1}, {0, 20, 9, -2, 110, 9, 5.0f, 45, 1},   {0, 20, 9, 2, 73, 9, 3.15f, 28, 2},
        {5, 5, 5, 1, 110, 5, 0.0f, 0, 1}, // an empty range
        {0, 20, 9, 1, 8, 0, 0.0f, 0, 1},  // too narrow: no pixel per unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position << " width " << c.width);
        SetWindowPos(control, nullptr, 0, 0, c.width, 30, SWP_NOMOVE | SWP_NOZORDER);
        CBitmapScrollBar bar;
        ASSERT_TRUE(bar.Attach(8023, dialog, c.minimum, c.maximum, c.position, c.tickStep, TRUE));
        EXPECT_EQ(bar.Position(), c.expectPosition);
        EXPECT_FLOAT_EQ(bar.PixelsPerUnit(), c.expectScale);
        EXPECT_EQ(bar.ThumbX(), c.expectThumbX);
        EXPECT_EQ(bar.TickStep(), c.expectStep);
        int low = 0, high = 0;
        // Attach must also hand the range to the underlying scroll bar control, not only keep it
        // in the object.
        GetScrollRange(control, SB_CTL, &low, &high);
        EXPECT_EQ(low, c.minimum);
        EXPECT_EQ(high, c.maximum);
    }
    CBitmapScrollBar missing;
    EXPECT_FALSE(missing.Attach(9999, dialog, 0, 20, 5, 1, TRUE));
}

TEST_F(BitmapScrollBar, KeysClicksAndDragsMoveItAndTellTheParent) {
    CBitmapScrollBar bar;
    ASSERT_TRUE(bar.Attach(8023, dialog, 0, 20, 7, 1, TRUE));
    struct Step {
        const char* what;
        int start;
        std::function<void()> act;
        int position;
        // The exact messages in order. Left at the minimum still reports 0, while a click beyond
        // the thumb at the maximum reports nothing.
        Told told;
    } steps[] = {
        {"Right at 7", 7, [&] { platform::PressKey(VK_RIGHT); }, 8, {{kScrollBarPositionMessage, 8}}},
        {"Left at 7", 7, [&] { platform::PressKey(VK_LEFT); }, 6, {{kScrollBarPositionMessage, 6}}},
        {"Left at the minimum stays", 0, [&] { platform::PressKey(VK_LEFT); }, 0, {{kScrollBarPositionMessage, 0}}},
        {"Up and Down are swallowed",
         7,
         [&] {
             platform::PressKey(VK_UP);
             platform::PressKey(VK_DOWN);
         },
         7,
         {}},
        {"a click left of the thumb", 7, [&] { ClickAt(10, 8); }, 6, {{kScrollBarPositionMessage, 6}}},
        {"a click right of the thumb", 7, [&] { ClickAt(90, 20); }, 8, {{kScrollBarPositionMessage, 8}}},
        {"a click right of the thumb at the maximum", 20, [&] { ClickAt(109, 20); }, 20, {}},
        {"a click left of the thumb at the minimum", 0, [&] { ClickAt(0, 20); }, 0, {}},
        {"a click below the slider's reach", 7, [&] { ClickAt(10, 29); }, 7, {}},
        {"a drag past the right end stops at the maximum", 7, [&] { Drag(37, 400); }, 20, {{kScrollBarPositionMessage, 20}}},
        {"a drag past the left end stops at the minimum", 7, [&] { Drag(37, -300); }, 0, {{kScrollBarPositionMessage, 0}}},
        {"a release rounds down below half a unit", 7, [&] { Drag(39, 12); }, 9, {{kScrollBarPositionMessage, 9}}},
        {"a release rounds up from half a unit", 7, [&] { Drag(39, 13); }, 10, {{kScrollBarPositionMessage, 10}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        CBitmapScrollBar fresh;
        // Releases the control from the outer bar so that the fresh one can subclass it; each step
        // then starts from its own position.
        bar.UnsubclassWindow();
        ASSERT_TRUE(fresh.Attach(8023, dialog, 0, 20, step.start, 1, TRUE));
        SetFocus(control);
        Pump();
        // Focusing the control may itself notify the parent, so the list is emptied after that
        // pump and holds only what the step causes.
        told.clear();
        step.act();
        Pump();
        EXPECT_EQ(fresh.Position(), step.position);
        // After a drag the thumb rests on a whole unit, 5 pixels each, not where the mouse let go.
        EXPECT_EQ(fresh.ThumbX(), step.position * 5);
        EXPECT_EQ(told, step.told);
        EXPECT_EQ(GetCapture(), nullptr);
        fresh.UnsubclassWindow();
    }
}

TEST_F(BitmapScrollBar, FocusIsToldAndNotificationCanBeOff) {
    CBitmapScrollBar bar;
    ASSERT_TRUE(bar.Attach(8023, dialog, 0, 20, 7, 1, TRUE));
    told.clear();
    ClickAt(10, 8); // the press takes the focus, then moves one unit
    EXPECT_EQ(told, (Told{{kScrollBarFocusMessage, 0}, {kScrollBarPositionMessage, 6}}));
    bar.UnsubclassWindow();

    // Moving the focus away makes the next click a focus change again, so the empty list shows
    // that FALSE silences the focus message as well as the position message.
    SetFocus(GetDlgItem(dialog, 2));
    CBitmapScrollBar quiet;
    ASSERT_TRUE(quiet.Attach(8023, dialog, 0, 20, 7, 1, FALSE));
    told.clear();
    ClickAt(10, 8);
    // The click has moved the bar to 6, with the thumb at 30, so x = 32 grabs it; 30 + 50 = 80
    // pixels is position 16.
    Drag(32, 50);
    EXPECT_EQ(quiet.Position(), 16);
    EXPECT_TRUE(told.empty());
}

TEST_F(BitmapScrollBar, EmptyRangeIgnoresDrags) {
    CBitmapScrollBar bar;
    ASSERT_TRUE(bar.Attach(8023, dialog, 3, 3, 3, 1, TRUE));
    told.clear();
    // With a scale of 0 the thumb stays at 0, so x = 4 presses on it; the focus is still reported,
    // but no position is.
    Drag(4, 60);
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(bar.ThumbX(), 0);
    EXPECT_EQ(told, (Told{{kScrollBarFocusMessage, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Adds nothing to the fixture; the separate name puts the image comparison in its own suite, which
// a test filter can select.
class BitmapScrollBarGolden : public BitmapScrollBar {};

TEST_F(BitmapScrollBarGolden, RangeOfTwentyWithTheFocusedThumb) {
    // The groove, 21 ticks (long at 0, 10 and 20) and the thumb's focused cell at position 9.
    CBitmapScrollBar bar;
    ASSERT_TRUE(bar.Attach(8023, dialog, 0, 20, 9, 1, TRUE));
    SetFocus(control);
    Pump();
    // Pending work has to be carried out before the capture, so that the screen shows the focused
    // cell.
    session.DispatchPending();
    RECT r;
    GetWindowRect(control, &r);
    const platform::Surface8 shot = platform::ScreenShot(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "volume-slider", shot), "");
}

} // namespace
