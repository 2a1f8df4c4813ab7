/*
 * Drives dialogs built from text templates through a headless session and checks their layout,
 * focus, keyboard and mouse handling, drawing and modal loops. The fixture installs the templates
 * and offers a dialog procedure that logs command ids, which the input tests compare with what
 * they expect. Modeless tests send input and then run Pump, because messages have to be dispatched
 * before a result can be read. DialogBox holds the thread until the dialog ends, so modal tests
 * act from inside it, through a timer, the dialog procedure or a DialogScript prepared beforehand.
 * Painting is likewise dispatched before pixels are sampled.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/Surface.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_test {

namespace {

// Every kind of control built so far: a static, an automatic check box, a group of three
// automatic radio buttons, the default OK, Cancel and a disabled button.
constexpr const char* kTemplates = R"(DIALOG 100
  RECT 20 10 160 90
  STYLE 0x90C80000
  CAPTION "Fixture"
  FONT 8 "MS Sans Serif"
  CONTROL Static -1 "&Name:" 0x50000000 7 7 60 8
  CONTROL Button 10 "&Sound" 0x50030003 7 20 60 10
  CONTROL Button 11 "Easy" 0x50030009 7 32 60 10
  CONTROL Button 12 "Hard" 0x50000009 7 44 60 10
  CONTROL Button 13 "Expert" 0x50000009 7 56 60 10
  CONTROL Button 1 "OK" 0x50030001 100 7 50 14
  CONTROL Button 2 "Cancel" 0x50010000 100 24 50 14
  CONTROL Button 14 "Help" 0x58010000 100 41 50 14
END
DIALOG 101
  RECT 0 0 100 40
  STYLE 0x90C80800
  CAPTION "Nested"
  CONTROL Button 1 "OK" 0x50010001 25 20 50 14
END
DIALOG 102
  RECT 0 0 120 60
  STYLE 0x90C80800
  CAPTION "Options"
  CONTROL Static -1 "Level:" 0x50000000 6 6 40 8
  CONTROL Button 10 "Sound" 0x50030003 6 18 50 10
  CONTROL Button 11 "Easy" 0x50030009 6 30 50 10
  CONTROL Button 1 "OK" 0x50030001 64 6 50 14
  CONTROL Button 2 "Cancel" 0x58010000 64 24 50 14
END
)";

// The session is declared first, so it is constructed before the other members and destroyed after
// them. The resource set is registered by address, so it must stay alive from SetUp to TearDown.
class Dialog : public testing::Test {
protected:
    // The call hands back the set that was installed before, which is kept for TearDown to
    // restore.
    void SetUp() override { installed = platform::SetProgramResources(&resources); }
    // gtest runs this before the members are destroyed, so the registered pointer is replaced
    // while the fixture's own set still exists.
    void TearDown() override { platform::SetProgramResources(installed); }

    // A dialog procedure that records the commands it gets and ends the dialog on OK and Cancel.
    DLGPROC Recorder(LPARAM* initParam = nullptr) {
        // The lambda keeps the fixture and the caller's pointer, not copies, so both must outlive
        // any dialog that uses it. The TRUE and FALSE answers tell the dialog manager whether the
        // message was dealt with.
        return [this, initParam](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (message == WM_INITDIALOG) {
                if (initParam)
                    *initParam = lParam;
                // With WM_INITDIALOG, wParam is the control about to get the default focus. It is
                // saved so that a test can compare the offer with where the focus really lands.
                initFocus = reinterpret_cast<HWND>(wParam);
                // TRUE asks the dialog manager to set the focus itself; FALSE would leave it
                // wherever the procedure put it.
                return TRUE;
            }
            if (message == WM_COMMAND) {
                // The low word is the control id, the high word a notification code that is
                // ignored here. The id is logged before the dialog is ended, so the closing
                // command is part of the list too.
                commands.push_back(LOWORD(wParam));
                if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                    EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        };
    }

    // A program's loop for a modeless dialog.
    static void Pump(HWND dialog) {
        // Drains what is waiting and returns instead of blocking, so a test can look at the result
        // between two batches of input.
        MSG msg;
        // Unlike GetMessage, PeekMessage returns nonzero for WM_QUIT as well, so quitting has to
        // be tested separately to stop the loop.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
            // IsDialogMessage turns Tab, the arrows, Enter and Escape into dialog actions and
            // dispatches what it accepts. Dispatching such a message again would deliver it twice.
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    // Measures from the dialog's outer top left corner, not from its client area, so expected
    // positions must add the frame and, vertically, the caption.
    static RECT RectIn(HWND dialog, HWND control) {
        RECT d, c;
        GetWindowRect(dialog, &d);
        GetWindowRect(control, &c);
        return {c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
    }

    platform::HeadlessSession session;
    platform::ResourceSet resources = platform::ParseResourceScript(kTemplates, "fixture.resources");
    const platform::ResourceSet* installed = nullptr;
    // Grows for as long as the test runs, across dialogs, so a test that opens several has to
    // clear it between them.
    std::vector<int> commands;
    HWND initFocus = nullptr;
};

// A horizontal dialog unit is a quarter of the font's base width, a vertical one an eighth of its
// height. With a base of 6 by 13 pixels, the template's 160 by 90 units become 240 by 146 pixels
// of client area.
TEST_F(Dialog, TemplateBecomesWindowsMeasuredInTheDialogFontsUnits) {
    LPARAM param = 0;
    HWND dialog = CreateDialogParam(nullptr, 100, nullptr, Recorder(&param), 1234);
    ASSERT_NE(dialog, nullptr);
    const SIZE units = platform::DialogBaseUnits(*platform::FindDialogTemplate(100));
    // An 8-point sans-serif face at 96 pixels per inch: about 5 to 7 pixels wide, 11 to 15 high.
    EXPECT_GE(units.cx, 5);
    EXPECT_LE(units.cx, 7);
    EXPECT_GE(units.cy, 11);
    EXPECT_LE(units.cy, 15);
    // MulDiv rounds to the nearest whole number where plain division would cut: 7 units at a base
    // width of 6 are 10.5 and give 11. Expected values must round the same way to match exactly.
    auto px = [&](int du) { return MulDiv(du, units.cx, 4); };
    auto py = [&](int du) { return MulDiv(du, units.cy, 8); };
    const int f = platform::kDialogFrame, caption = platform::kDialogCaptionHeight;

    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, px(20)); // no owner: placed on the screen
    EXPECT_EQ(r.top, py(10));
    // The template's size is that of the client area, so the window is larger by a frame on both
    // sides and, in height, by the caption.
    EXPECT_EQ(r.right - r.left, px(160) + 2 * f);
    EXPECT_EQ(r.bottom - r.top, py(90) + caption + 2 * f);
    const RECT hard = RectIn(dialog, GetDlgItem(dialog, 12));
    EXPECT_EQ(hard.left, f + px(7));
    EXPECT_EQ(hard.top, f + caption + py(44));
    EXPECT_EQ(hard.right - hard.left, px(60));
    // The template box of control 12, written as edges: 7 + 60 = 67 and 44 + 10 = 54. Mapping it
    // must give the size the control was created with.
    RECT mapped = {7, 44, 67, 54};
    ASSERT_TRUE(MapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.right - mapped.left, hard.right - hard.left);
    EXPECT_EQ(mapped.bottom - mapped.top, hard.bottom - hard.top);

    EXPECT_EQ(GetWindowTextString(dialog), "Fixture");
    EXPECT_EQ(platform::DlgItemText(dialog, 14), "Help");
    EXPECT_EQ(platform::DlgItemText(dialog, 0xFFFF), "&Name:"); // id -1
    EXPECT_EQ(param, 1234);
    EXPECT_EQ(initFocus, GetDlgItem(dialog, 10)); // the first tab stop, not the static
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    EXPECT_EQ(platform::RequireDialog(100), dialog);
    EXPECT_EQ(platform::DialogTemplateId(dialog), 100u);
    // The two lookups differ when the dialog isn't open: this one returns null, while
    // RequireDialog throws.
    EXPECT_EQ(platform::FindOpenDialog(101), nullptr);
    EXPECT_THROW(platform::RequireDialog(101), platform::HeadlessScriptError);
    // DM_GETDEFID answers with the default button's id in the low word and DC_HASDEFID in the high
    // word, so both are checked in one comparison.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));

    EXPECT_EQ(CreateDialog(nullptr, 555, nullptr, Recorder()), nullptr); // no such template
    // DialogBox returns what was passed to EndDialog, so a failure to create the dialog needs a
    // value of its own, -1.
    EXPECT_EQ(DialogBox(nullptr, 555, nullptr, Recorder()), -1);
}

TEST_F(Dialog, InitDialogAnsweringFalseKeepsTheFocusItChose) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, [](HWND d, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG)
            return FALSE;
        // Cancel is neither the first tab stop nor the default button, so focus found there can
        // only have come from this call.
        SetFocus(GetDlgItem(d, 2));
        return FALSE;
    });
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 2));
}

TEST_F(Dialog, AMessageBoxGivesTheFocusBackToTheControlThatHadIt) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
    // Control 12 isn't where a new dialog puts its focus, so finding it focused afterwards shows a
    // real restore and not a fresh default.
    SetFocus(GetDlgItem(dialog, 12));
    // The answer has to be waiting before the call, because MessageBox returns only once it has
    // been answered.
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBox(dialog, "Please check the folder.", "Problem...", MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 12));
    DestroyWindow(dialog);
}

TEST_F(Dialog, InitDialogAnsweringTrueFocusesTheFirstTabStopAsTheDialogThenStands) {
    // The procedure makes a button and puts it first in the tab order (the lowest window here):
    // the focus goes to it, not to the control that was first when WM_INITDIALOG was sent.
    static HWND made = nullptr;
    // The lambda captures nothing and reaches the new button through the static variable.
    HWND dialog = CreateDialog(nullptr, 100, nullptr, [](HWND d, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG)
            return FALSE;
        made = CreateWindow("Button", "Made", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 20, d, 77, nullptr);
        // Only the place in the window order changes; the two flags make the zero position and
        // size be ignored.
        SetWindowPos(made, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetFocus(), made);
    DestroyWindow(dialog);
    // The static outlives the test, so it is reset; on a repeated run the null check above would
    // otherwise pass on a stale handle.
    made = nullptr;
}

TEST_F(Dialog, KeysMoveTheFocusAndPressButtons) {
    struct Key {
        int vk;
        bool shift;
    };
    // One row is a start focus, the keys and the state expected afterwards. In the first row four
    // Tabs go from 10 to 11, OK, Cancel and back to 10: 12 and 13 are no tab stops, and 14 is
    // disabled. Tabbing onto a radio button neither checks it nor sends a command, whereas an
    // arrow key does both.
    struct Case {
        const char* what;
        int startFocus;
        std::vector<Key> keys;
        int endFocus; // 0: none (the dialog ended and was hidden)
        std::vector<int> commands;
        int checkedRadio; // 0: none
    } cases[] = {
        {"Tab visits the tab stops in order, skips the disabled one and wraps",
         10,
         {{VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}},
         10,
         {},
         0},
        {"Shift+Tab goes back and wraps", 10, {{VK_TAB, true}}, 2, {}, 0},
        {"Down moves within the group and checks the radio button", 11, {{VK_DOWN, false}}, 12, {12}, 12},
        {"Up from the group's first wraps to its last", 11, {{VK_UP, false}}, 13, {13}, 13},
        {"Enter on a check box presses the default button", 10, {{VK_RETURN, false}}, 0, {IDOK}, 0},
        {"Enter on a push button presses that button", 2, {{VK_RETURN, false}}, 0, {IDCANCEL}, 0},
        {"Escape cancels", 12, {{VK_ESCAPE, false}}, 0, {IDCANCEL}, 0},
        {"Space presses the focused check box", 10, {{VK_SPACE, false}}, 10, {10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder appends to one list shared by the cases, so commands of the previous case
        // must go first.
        commands.clear();
        HWND dialog = CreateDialog(nullptr, 100, nullptr, Recorder());
        // Replaces the focus set at creation, so a case can start from any control.
        SetFocus(GetDlgItem(dialog, c.startFocus));
        for (const Key& key : c.keys)
            platform::PressKey(key.vk, key.shift);
        Pump(dialog);
        // When the dialog has ended no control has the focus, and the id read for a null window is
        // the 0 the table uses for that.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), static_cast<UINT_PTR>(c.endFocus));
        EXPECT_EQ(commands, c.commands);
        for (int id = 11; id <= 13; ++id)
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == c.checkedRadio ? BST_CHECKED : BST_UNCHECKED) << id;
        // The check box changes only in the Space case, the one row whose command list is exactly
        // {10}.
        EXPECT_EQ(IsDlgButtonChecked(dialog, 10), c.commands == std::vector<int>{10} ? BST_CHECKED : BST_UNCHECKED);
        // The dialog ended by OK or Cancel is only hidden, since it is modeless, so it still has
        // to be destroyed before the next case opens the same template.
        DestroyWindow(dialog);
    }
}

// The program leaving the front (another program's window chosen) and coming back: the control
// that had the focus has it again, so Enter presses the button the user was on, not the default.
TEST_F(Dialog, TheFocusComesBackToItsControlWhenTheProgramIsActiveAgain) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, Recorder());
    // Cancel is neither the default button nor the first tab stop. If the focus came back to the
    // wrong place, Enter would log IDOK and the last check would fail.
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    platform::InputAppActive(false);
    EXPECT_EQ(GetFocus(), nullptr);
    platform::InputAppActive(true);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    platform::PressKey(VK_RETURN);
    Pump(dialog);
    EXPECT_EQ(commands, (std::vector<int>{IDCANCEL}));
    DestroyWindow(dialog);
}

TEST_F(Dialog, EnterOnADisabledDefaultButtonOnlyBeeps) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, Recorder());
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    // A check box doesn't take Enter itself, so the key goes to the default button, which is the
    // disabled one.
    SetFocus(GetDlgItem(dialog, 10));
    platform::PressKey(VK_RETURN);
    Pump(dialog);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(session.Backend().BeepCount(), 1);
}

TEST_F(Dialog, MouseClicksToggleCheckAndReleasingOutsideCancelsThePress) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, Recorder());
    // The two radio clicks go to 13 first and then 12, so the checks below also show that choosing
    // one button clears the other in its group.
    platform::ClickDlgItem(dialog, 10);
    platform::ClickDlgItem(dialog, 13);
    platform::ClickDlgItem(dialog, 12);
    platform::ClickDlgItem(dialog, 14); // disabled: nothing
    Pump(dialog);
    EXPECT_EQ(commands, (std::vector<int>{10, 13, 12}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_UNCHECKED);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 12));

    RECT ok;
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    // The button's rectangle is in screen coordinates, which the session's mouse calls take
    // directly.
    session.MoveMouse(ok.left + 5, ok.top + 5);
    session.Press(ok.left + 5, ok.top + 5);
    // Pumped while the button is still held, so that the pushed state can be seen before the
    // release.
    Pump(dialog);
    EXPECT_EQ(SendDlgItemMessage(dialog, IDOK, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // The pointer leaves the button before the release. That must cancel the press: the list stays
    // at its three earlier entries and the pushed look is gone.
    session.MoveMouse(ok.right + 20, ok.top + 5);
    session.Release(ok.right + 20, ok.top + 5);
    Pump(dialog);
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_EQ(SendDlgItemMessage(dialog, IDOK, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(Dialog, ButtonsAreDrawnRaisedAndSunkInWhenPushed) {
    HWND dialog = CreateDialog(nullptr, 100, nullptr, Recorder());
    CheckDlgButton(dialog, 10, BST_CHECKED);
    session.DispatchPending();
    // Id 2 is Cancel. The default button is avoided because Windows draws it with an extra dark
    // outline, which would shift the edges sampled below.
    HWND ok = GetDlgItem(dialog, 2); // a plain push button without focus
    HDC dc = GetDC(ok);
    RECT r;
    GetClientRect(ok, &r);
    // Light falls from the top left: a white edge there, black at the bottom right with a grey
    // line just inside it, and the face colour within.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, r.right - 2, r.bottom - 2), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(192, 192, 192));
    ReleaseDC(ok, dc);

    // BM_SETSTATE changes only the highlight and sends no command, so the dialog stays open while
    // its pushed look is examined.
    SendMessage(ok, BM_SETSTATE, TRUE, 0);
    session.DispatchPending();
    dc = GetDC(ok);
    // Pushed in, opposite corners have the same grey, where the raised button had white and black.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom - 1), RGB(128, 128, 128));
    ReleaseDC(ok, dc);

    // The check box's well is square and white, with the tick in it when checked.
    auto inkInWell = [&](int id, int size, POINT white) {
        HWND box = GetDlgItem(dialog, id);
        RECT b;
        GetClientRect(box, &b);
        HDC boxDc = GetDC(box);
        // The well sits at the left edge and is centred in the control's height, so only its top
        // has to be worked out.
        const int top = (b.bottom - size) / 2;
        int ink = 0;
        // Two pixels of border are skipped on each side, so a well of 13 is counted over 9 by 9
        // pixels and one of 12 over 8 by 8.
        for (int y = top + 2; y < top + size - 2; ++y)
            for (int x = 2; x < size - 2; ++x)
                ink += GetPixel(boxDc, x, y) == RGB(0, 0, 0);
        const COLORREF well = GetPixel(boxDc, white.x, top + white.y);
        ReleaseDC(box, boxDc);
        EXPECT_EQ(well, RGB(255, 255, 255));
        return ink;
    };
    // A lower bound rather than an exact count, so the tick's shape may vary; without a tick the
    // well would have no such amount of black.
    EXPECT_GT(inkInWell(10, 13, {2, 2}), 10);
    // A radio button's well is round: white inside, the face colour at its corners, black only
    // on its inner ring above left until checked, when a dot of 12 pixels fills its middle.
    CheckRadioButton(dialog, 11, 13, 11);
    // The buttons must repaint first, or the pixels would still show the state before the change.
    session.DispatchPending();
    constexpr int kRing = 5; // black pixels of the inner ring inside the counted square
    EXPECT_EQ(inkInWell(12, 12, {3, 3}), kRing);
    EXPECT_EQ(inkInWell(11, 12, {3, 3}), kRing + 12);
    HWND radio = GetDlgItem(dialog, 12);
    RECT b;
    GetClientRect(radio, &b);
    HDC radioDc = GetDC(radio);
    const int top = (b.bottom - 12) / 2;
    for (POINT corner : {POINT{0, 0}, POINT{11, 0}, POINT{0, 11}, POINT{11, 11}})
        EXPECT_EQ(GetPixel(radioDc, corner.x, top + corner.y), RGB(192, 192, 192)) << corner.x << "," << corner.y;
    EXPECT_EQ(GetPixel(radioDc, 4, top), RGB(128, 128, 128)) << "the outer ring, above";
    EXPECT_EQ(GetPixel(radioDc, 11, top + 5), RGB(255, 255, 255)) << "the outer ring, right";
    ReleaseDC(radio, radioDc);
}

TEST_F(Dialog, ModalLoopServesTimersAndPaintsWhileTheOwnerIsDisabled) {
    WNDCLASS wc;
    wc.lpszClassName = "Owner";
    int ownerTicks = 0, ownerPaints = 0;
    wc.lpfnWndProc = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_TIMER)
            ++ownerTicks;
        if (message == WM_PAINT)
            ++ownerPaints;
        return DefWindowProc(hwnd, message, wParam, lParam);
    };
    RegisterClass(&wc);
    HWND owner = CreateWindow("Owner", "Game", WS_POPUP | WS_VISIBLE, 40, 30, 400, 300, nullptr, 0, nullptr);
    // Works off the owner's first paint, so that after the reset below only later paints are
    // counted.
    session.DispatchPending();
    ownerPaints = 0;
    // The timer and the invalid area are set up before DialogBox, so only the modal loop can
    // deliver them.
    SetTimer(owner, 1, 50, nullptr);
    InvalidateRect(owner, nullptr, TRUE);

    std::vector<BOOL> ownerEnabled;
    const uint32_t framesBefore = session.Backend().FramesPresented();
    const INT_PTR result = DialogBox(nullptr, 100, owner, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            // Three ticks of 120 ms end the dialog after at least 360 ms. The owner's 50 ms timer
            // fits into that 7 times, and the check asks for 6 to leave some slack.
            SetTimer(dialog, 7, 120, nullptr);
            return TRUE;
        }
        if (message == WM_TIMER) {
            // Sampled from inside the loop, since the owner is enabled again by the time DialogBox
            // returns.
            ownerEnabled.push_back(IsWindowEnabled(owner));
            if (ownerEnabled.size() == 3)
                EndDialog(dialog, 42);
            return TRUE;
        }
        return FALSE;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ownerEnabled, (std::vector<BOOL>{FALSE, FALSE, FALSE}));
    EXPECT_GE(ownerTicks, 6);
    EXPECT_GE(ownerPaints, 1);
    EXPECT_GT(session.Backend().FramesPresented(), framesBefore); // the loop's paints were shown
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(platform::FindOpenDialog(100), nullptr);
    EXPECT_GE(session.Now(), 360u);

    RECT r;
    GetWindowRect(owner, &r);
    EXPECT_EQ(r.left, 40);
}

TEST_F(Dialog, ModalLoopShowsTheDialogOnceEveryControlHasPainted) {
    // Each control paints on its own WM_PAINT; showing the screen between them would show a dialog
    // with blank holes where its controls are still to paint.
    uint32_t framesAtTick = 0;
    const uint32_t framesBefore = session.Backend().FramesPresented();
    DialogBox(nullptr, 100, nullptr, [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            SetTimer(dialog, 7, 10, nullptr); // timers come after every pending paint
            return TRUE;
        }
        if (message == WM_TIMER) {
            // Read before the dialog is ended, so frames shown while it closes don't count.
            framesAtTick = session.Backend().FramesPresented();
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    });
    EXPECT_EQ(framesAtTick - framesBefore, 1u);
}

TEST_F(Dialog, HookStepsThroughANestedDialogOpenedInsideTheLoop) {
    // Steps are lined up before the first dialog opens and are taken in order, one for each dialog
    // that opens.
    platform::DialogScript script;
    HWND outer = nullptr;
    script
        .Then(100,
              [&](HWND dialog) {
                  // Kept for the second step, which compares the nested dialog with its owner.
                  outer = dialog;
                  EXPECT_EQ(platform::DlgItemText(dialog, 2), "Cancel");
                  platform::PressKey(VK_RETURN); // focus on the check box: the default OK
              })
        .Then(101, [&](HWND dialog) {
            EXPECT_FALSE(IsWindowEnabled(outer)); // its owner, disabled under it
            RECT o, n;
            GetWindowRect(outer, &o);
            GetWindowRect(dialog, &n);
            EXPECT_EQ((n.left + n.right) / 2, (o.left + o.right) / 2); // DS_CENTER centres on the owner
            platform::ClickDlgItem(dialog, IDOK);
        });
    // The result travels outwards: OK has id 1, so the nested dialog ends with 100 + 1 = 101, and
    // the outer procedure passes that on as its own result.
    const INT_PTR result = DialogBox(nullptr, 100, nullptr, [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            const INT_PTR nested = DialogBox(nullptr, 101, dialog, [](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
                if (m == WM_COMMAND)
                    EndDialog(d, 100 + LOWORD(w));
                return m == WM_COMMAND;
            });
            EndDialog(dialog, nested);
            return TRUE;
        }
        return FALSE;
    });
    EXPECT_EQ(result, 101);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{100, 101}));
    EXPECT_EQ(script.StepsLeft(), 0u);
}

TEST_F(Dialog, UnexpectedDialogFailsTheScriptAndLeavesNothingBehind) {
    // Opened before the script exists, so it uses up no step and doesn't appear in the list of
    // opened dialogs.
    HWND owner = CreateDialog(nullptr, 101, nullptr, nullptr);
    platform::DialogScript script;
    script.Then(101, nullptr);
    // The exception leaves through the modal loop, which must still enable the owner and remove
    // the dialog on the way out.
    EXPECT_THROW(DialogBox(nullptr, 100, owner, nullptr), platform::HeadlessScriptError);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(platform::FindOpenDialog(100), nullptr);
    // The mismatched step was used up: the next dialog finds no step left.
    EXPECT_THROW(DialogBox(nullptr, 101, owner, nullptr), platform::HeadlessScriptError);
    // Dialogs that failed the script are listed as well, in the order they opened.
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{100, 101}));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialog, QuitInsideTheLoopEndsItAsCancelAndReachesTheOuterLoop) {
    platform::DialogScript script;
    // Posted from inside the modal loop, the quit message must end that loop and still be there
    // for the caller's; 3 is the exit code it carries.
    script.Then(100, [](HWND) { PostQuitMessage(3); });
    EXPECT_EQ(DialogBox(nullptr, 100, nullptr, nullptr), IDCANCEL);
    MSG msg;
    // GetMessage returns zero only for WM_QUIT, so a false result here means the quit message came
    // through.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

// Adds nothing to the fixture but gives the image comparison a suite name that test filters can
// select.
class DialogGolden : public Dialog {};

TEST_F(DialogGolden, SmallDialogInTheThreeDLook) {
    // Caption bar, raised frame, a static, a checked check box and radio button, the focused
    // default button and a disabled button's engraved text, centred on the screen.
    HWND dialog = CreateDialog(nullptr, 102, nullptr, Recorder());
    // Sets the marks directly instead of clicking, so no command is sent and the focus stays put
    // until it is placed on OK.
    CheckDlgButton(dialog, 10, BST_CHECKED);
    CheckDlgButton(dialog, 11, BST_CHECKED);
    SetFocus(GetDlgItem(dialog, IDOK));
    // The screenshot copies what is on the screen, so pending paints have to be done first.
    session.DispatchPending();
    RECT r;
    GetWindowRect(dialog, &r);
    const platform::Surface8 shot = platform::ScreenShot(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "dialog-options", shot), "");
}

} // namespace

} // namespace dialog_test
