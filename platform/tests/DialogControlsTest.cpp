/*
 * Exercises dialog controls from outside: simulated mouse and key input goes into a headless
 * session, and the checks look at text, selections, notifications, scroll reports and pixels. The
 * fixture parses a resource script and installs it, and each test builds modeless dialogs from it
 * by number. Input is only queued, so a test has to pump the messages before it looks at the
 * outcome. A recording dialog procedure appends what the controls report to vectors in the
 * fixture, and the table-driven tests empty those vectors so that a row sees only its own reports.
 * Rows in one table often continue from the state the row before left behind, so their order
 * matters.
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
#include "platform/user/Menu.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace dialog_controls_test {

namespace {

// The tests depend on ids, texts and order here. A label's mnemonic goes to the control that
// follows it, so "&Users:" must stay directly before list box 21, and edit 20 must stay the first
// tab stop of dialog 300. Dialogs 310 and 311 differ only in the MENU line, which lets a test put
// any difference in their geometry down to the menu bar.
constexpr const char* kTemplates = R"(DIALOG 200
  RECT 0 0 160 90
  STYLE 0x90C80800
  CAPTION "Owner drawn"
  CONTROL Button 10 "Logo" 0x5001000B 6 6 60 30
  CONTROL Button 11 "Plain" 0x50010000 80 6 50 14
  CONTROL Button 1 "OK" 0x50010001 80 24 50 14
END
DIALOG 300
  RECT 0 0 230 150
  STYLE 0x90C80800
  CAPTION "Every control"
  CONTROL Static -1 "&Name:" 0x50000000 6 6 30 8
  CONTROL Edit 20 "" 0x50810080 40 4 70 12
  CONTROL Static -1 "&Users:" 0x50000000 6 22 40 8
  CONTROL ListBox 21 "" 0x50A10003 6 32 80 42
  CONTROL Static -1 "&Drives:" 0x50000000 100 22 40 8
  CONTROL ComboBox 22 "" 0x50210103 100 32 80 60
  CONTROL Button -1 "Volume" 0x50020007 96 50 120 40
  CONTROL Static -1 "7" 0x50000003 102 62 10 10
  CONTROL ScrollBar 23 "" 0x50010000 120 64 90 10
  CONTROL Static -1 "" 0x50000007 6 80 80 30
  CONTROL Button 24 "&Add..." 0x50010000 170 4 50 14
  CONTROL Button 1 "OK" 0x50030001 110 120 50 14
  CONTROL Button 2 "Cancel" 0x50010000 170 120 50 14
END
DIALOG 310
  RECT 0 0 160 60
  STYLE 0x90C80800
  CAPTION "Adult"
  MENU 1018
  CONTROL Button 1 "OK" 0x50030001 6 6 50 14
  CONTROL Button 2 "&Close" 0x50010000 60 6 50 14
END
DIALOG 311
  RECT 0 0 160 60
  STYLE 0x90C80800
  CAPTION "Adult"
  CONTROL Button 1 "OK" 0x50030001 6 6 50 14
  CONTROL Button 2 "&Close" 0x50010000 60 6 50 14
END
MENU 1018
  POPUP "&File"
    MENUITEM "&Exit" 57665
  END
  POPUP "&Help"
    MENUITEM "System &Information..." 5006
  END
END
ICON 7
  COLOR . none
  COLOR r ff0000
  COLOR b 0000ff
  ROW rrrr....
  ROW rrrr....
  ROW ....bbbb
  ROW ....bbbb
END
)";

// Shared fixture. The session and the parsed resources are members, so they exist before SetUp
// runs and outlive TearDown. The platform holds a pointer to the resources while a test runs,
// which is why the earlier set has to be put back before this object is destroyed.
class DialogControls : public testing::Test {
protected:
    // The call hands back the set that was in force before, which TearDown needs to restore it.
    void SetUp() override { installed = platform::SetProgramResources(&resources); }
    void TearDown() override { platform::SetProgramResources(installed); }

    // A program's loop for a modeless dialog.
    static void Pump(HWND dialog) {
        MSG msg;
        // PeekMessage returns false on an empty queue where GetMessage would wait, so control
        // comes back to the test once everything queued has been handled. A WM_QUIT also ends the
        // loop.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
            // IsDialogMessage deals with Tab, Enter, Escape and mnemonics and dispatches what it
            // accepts. Only messages it declines are dispatched here; doing it for the others too
            // would deliver them twice.
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    // A dialog procedure recording the notifications of controls 20 to 24 and the scroll reports.
    DLGPROC Recorder() {
        // The closure keeps a pointer to the fixture and writes into its vectors, so it must not
        // be called after the fixture is gone.
        return [this](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            // TRUE leaves the initial focus to the dialog, which gives it to the first tab stop.
            // Tests that expect edit 20 to be focused at the start rely on this.
            if (message == WM_INITDIALOG)
                return TRUE;
            if (message == WM_COMMAND) {
                // The low word is the control or menu id, the high word the notification code. The
                // id goes into both vectors, so a test can check plain commands without the codes.
                commands.push_back(LOWORD(wParam));
                notes.emplace_back(LOWORD(wParam), HIWORD(wParam));
                // Enter and Escape reach a dialog as these two ids. Ending the dialog here makes a
                // key that was meant for a control, but got through to the dialog, show up in the
                // checks.
                if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                    EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            if (message == WM_HSCROLL) {
                // A scroll bar control passes its own window in lParam, which tells its reports
                // from those of a window's built-in bar.
                EXPECT_EQ(reinterpret_cast<HWND>(lParam), GetDlgItem(dialog, 23));
                // The low word is the scroll code. The high word carries a position for the thumb
                // codes, and the tests expect 0 there for the others.
                scrolls.emplace_back(LOWORD(wParam), HIWORD(wParam));
                return TRUE;
            }
            return FALSE;
        };
    }

    // The notifications of one control.
    std::vector<WORD> NotesOf(int id) const {
        std::vector<WORD> out;
        // Order of arrival is kept, so comparing the result with a list checks the sequence of
        // notifications as well as their number.
        for (const auto& [control, code] : notes)
            if (control == id)
                out.push_back(code);
        return out;
    }

    static POINT ScreenPointIn(HWND control, int x, int y) {
        POINT p = {x, y};
        // The session's mouse calls take screen coordinates, while the tests reason in the client
        // area of a control.
        ClientToScreen(control, &p);
        return p;
    }

    void ClickAt(POINT p, bool twice = false) {
        // The pointer is moved first so that the press happens where the mouse already is. The
        // clicks are handled when the caller pumps.
        session.MoveMouse(p.x, p.y);
        session.Press(p.x, p.y);
        session.Release(p.x, p.y);
        if (twice) {
            session.Press(p.x, p.y);
            session.Release(p.x, p.y);
        }
    }

    static std::string Text(HWND dialog, int id) { return platform::DlgItemText(dialog, id); }
    static std::pair<int, int> Selection(HWND dialog, int id) {
        // EM_GETSEL packs the start into the low word and the end into the high word. The end is
        // exclusive: {2, 5} covers three characters, and two equal numbers mean a bare caret.
        const auto sel = static_cast<uintptr_t>(SendDlgItemMessage(dialog, id, EM_GETSEL, 0, 0));
        return {LOWORD(sel), HIWORD(sel)};
    }

    // Pairs of control id and notification code, in order of arrival.
    std::vector<std::pair<int, int>> notes;
    // Pairs of scroll code and position, in order of arrival.
    std::vector<std::pair<int, int>> scrolls;
    platform::HeadlessSession session;
    platform::ResourceSet resources = platform::ParseResourceScript(kTemplates, "controls.resources");
    // The resource set to put back in TearDown; the fixture does not own it.
    const platform::ResourceSet* installed = nullptr;
    std::vector<int> commands;
};

// A copy of the fields the test compares. The DRAWITEMSTRUCT behind lParam belongs to the sender
// and may be used only while the message is being handled.
struct DrawCall {
    UINT id, action, state;
    RECT rect;
};

// The dialog procedure paints button 10 in a colour that depends on its pushed state. Each step
// can then be checked twice: by the sequence of draw requests and by the pixel that ends up on the
// screen.
TEST_F(DialogControls, OwnerDrawnButtonAsksItsParentToDrawEachStateChange) {
    std::vector<DrawCall> draws;
    HWND dialog = CreateDialog(nullptr, 200, nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(item->CtlType, ODT_BUTTON);
            EXPECT_EQ(item->CtlID, wParam);
            // The parent is reached through the item because `dialog` receives its value only
            // after CreateDialog returns, and this procedure leaves its own window parameter
            // unnamed.
            EXPECT_EQ(item->hwndItem, GetDlgItem(GetParent(item->hwndItem), 10));
            draws.push_back({item->CtlID, item->itemAction, item->itemState, item->rcItem});
            // Red when pushed, green otherwise.
            HBRUSH brush = CreateSolidBrush(item->itemState & ODS_SELECTED ? RGB(255, 0, 0) : RGB(0, 255, 0));
            // The whole item rectangle is filled, corners included, so that a later pixel of
            // another colour would mean the button had painted something itself.
            FillRect(item->hDC, &item->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return message == WM_COMMAND || message == WM_INITDIALOG;
    });
    HWND logo = GetDlgItem(dialog, 10);
    EXPECT_EQ(GetFocus(), logo); // the first tab stop
    // Creation only marks the button for painting; the draw request arrives when the pending
    // messages are dispatched.
    session.DispatchPending();
    ASSERT_FALSE(draws.empty());
    // The last request is the one that describes the settled state, so the test does not depend on
    // how many came before it.
    const DrawCall whole = draws.back();
    EXPECT_EQ(whole.action, ODA_DRAWENTIRE);
    EXPECT_EQ(whole.state, ODS_FOCUS);
    RECT client;
    GetClientRect(logo, &client);
    EXPECT_EQ(whole.rect.right, client.right);
    EXPECT_EQ(whole.rect.bottom, client.bottom);
    auto colourAt = [&](int x, int y) {
        HDC dc = GetDC(logo);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(logo, dc);
        return c;
    };
    EXPECT_EQ(colourAt(client.right / 2, client.bottom / 2), RGB(0, 255, 0));
    // The button paints nothing of its own: not even its corners.
    EXPECT_EQ(colourAt(0, 0), RGB(0, 255, 0));

    // The steps form one story and cannot be reordered: the press leaves the button held down, so
    // that the red state can be read, and the next step lets it go. Enter clicks without any draw
    // request, while Space asks for two, one pushed and one released.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<UINT, UINT>> draws; // action, state
        std::vector<int> commands;
        COLORREF centre;
    } steps[] = {
        {"losing the focus", [&] { SetFocus(GetDlgItem(dialog, 11)); }, {{ODA_FOCUS, 0}}, {}, RGB(0, 255, 0)},
        {"a press takes the focus and pushes it",
         [&] {
             // Window coordinates are screen coordinates already, so no conversion is needed. Four
             // pixels in from the corner lies inside the button.
             RECT r;
             GetWindowRect(logo, &r);
             session.MoveMouse(r.left + 4, r.top + 4);
             session.Press(r.left + 4, r.top + 4);
         },
         {{ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}},
         {},
         RGB(255, 0, 0)},
        {"releasing over it clicks",
         [&] {
             RECT r;
             GetWindowRect(logo, &r);
             session.Release(r.left + 4, r.top + 4);
         },
         {{ODA_SELECT, ODS_FOCUS}},
         {10},
         RGB(0, 255, 0)},
        {"Enter on the focused owner-drawn button presses it", [&] { platform::PressKey(VK_RETURN); }, {}, {10}, RGB(0, 255, 0)},
        {"Space pushes and releases it",
         [&] { platform::PressKey(VK_SPACE); },
         {{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}},
         {10},
         RGB(0, 255, 0)},
    };
    // Both vectors are emptied before the action, so a step is compared with its own requests and
    // commands only.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        draws.clear();
        commands.clear();
        step.act();
        Pump(dialog);
        std::vector<std::pair<UINT, UINT>> seen;
        for (const DrawCall& d : draws)
            seen.emplace_back(d.action, d.state);
        EXPECT_EQ(seen, step.draws);
        EXPECT_EQ(commands, step.commands);
        EXPECT_EQ(colourAt(client.right / 2, client.bottom / 2), step.centre);
    }

    // Disabling the focused button must end in a complete redraw whose state is ODS_DISABLED
    // alone, without ODS_FOCUS. Only the last request is checked.
    draws.clear();
    EnableWindow(logo, FALSE);
    Pump(dialog);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().action, ODA_DRAWENTIRE);
    EXPECT_EQ(draws.back().state, ODS_DISABLED);
    // To the dialog's keyboard handling the owner-drawn button describes itself as an ordinary
    // push button that is not the default one.
    EXPECT_EQ(SendMessage(logo, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// Each case gets a new dialog, so neither text nor caret carries over. The edit is entered by
// Shift+Tab from the list box, which selects its whole text, and the keys of the case start from
// that selection.
TEST_F(DialogControls, EditTypesWithinItsLimitAndEditsItsSelection) {
    struct Key {
        int vk;
        bool shift = false;
    };
    // With "Annabel", Tab selects 0 to 7, Left collapses that to 0, and typing "x" gives
    // "xAnnabel" with the caret at 1. Selections count characters of the code page: "Zoë Jürgen
    // 5€" is 13 long although its source literal takes more bytes.
    struct Case {
        const char* what;
        const char* initial;
        std::vector<Key> keys;
        std::string typed; // typed after the keys
        std::string text;
        std::pair<int, int> selection;
        // One notification for each refused character. Typing 25 against the limit of 20 gives 5.
        // In the full edit, X replaces the selected last letter and brings the length back to 20,
        // so only Y is refused, which gives 1.
        int maxTextNotes;
    } cases[] = {
        {"typing appends at the caret", "", {}, "Tom Smith", "Tom Smith", {9, 9}, 0},
        {"the focus from Tab selects all, typing replaces it", "Ann", {}, "Bo", "Bo", {2, 2}, 0},
        {"Home then typing inserts at the start", "Ann", {{VK_HOME}}, "Jo ", "Jo Ann", {3, 3}, 0},
        {"accented letters arrive in the code page", "", {}, "Zoë Jürgen 5€", "Zo\xEB J\xFCrgen 5\x80", {13, 13}, 0},
        {"Shift+Left extends the selection back",
         "Annabel",
         {{VK_END}, {VK_LEFT, true}, {VK_LEFT, true}},
         "",
         "Annabel",
         {5, 7},
         0},
        {"Backspace deletes before the caret", "Annabel", {{VK_END}, {VK_BACK}, {VK_BACK}}, "", "Annab", {5, 5}, 0},
        {"Delete deletes after the caret", "Annabel", {{VK_HOME}, {VK_DELETE}}, "", "nnabel", {0, 0}, 0},
        {"Left with a selection goes to its start", "Annabel", {{VK_LEFT}}, "x", "xAnnabel", {1, 1}, 0},
        {"25 characters are cut to the limit of 20", "", {}, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", {20, 20}, 5},
        {"a full edit still replaces a selection",
         "abcdefghijklmnopqrst",
         {{VK_END}, {VK_LEFT, true}},
         "XY",
         "abcdefghijklmnopqrsX",
         {20, 20},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
        // Later typing is measured against this limit of 20 characters.
        SendDlgItemMessage(dialog, 20, EM_LIMITTEXT, 20, 0);
        SetDlgItemText(dialog, 20, c.initial);
        // The focus has to be elsewhere first, or Shift+Tab would leave the edit and not enter it.
        SetFocus(GetDlgItem(dialog, 21));
        platform::PressKey(VK_TAB, true); // back into the edit: all its text selected
        Pump(dialog);                     // keys go where the focus is when they are pressed
        for (const Key& k : c.keys)
            platform::PressKey(k.vk, k.shift);
        platform::TypeText(c.typed);
        // The case's input is still waiting in the queue here. Clearing now drops the
        // notifications caused by the setup, and what the next Pump brings belongs to the case.
        notes.clear();
        // The backend counts beeps for the whole session, so only the difference is meaningful.
        const int beeps = session.Backend().BeepCount();
        Pump(dialog);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 20));
        EXPECT_EQ(Text(dialog, 20), c.text);
        EXPECT_EQ(Selection(dialog, 20), c.selection);
        const std::vector<WORD> edit = NotesOf(20);
        EXPECT_EQ(std::count(edit.begin(), edit.end(), EN_MAXTEXT), c.maxTextNotes);
        EXPECT_EQ(session.Backend().BeepCount() - beeps, c.maxTextNotes);
        // EN_CHANGE has to appear exactly when the text ends up different: moving or extending the
        // selection must not report a change.
        EXPECT_EQ(std::count(edit.begin(), edit.end(), EN_CHANGE) > 0, std::string(c.text) != c.initial);
        DestroyWindow(dialog);
    }
}

// A character the machine's code page cannot hold types nothing: the ones around it arrive and
// the program beeps, as for a key it cannot take.
TEST_F(DialogControls, TypedCharacterBeyondTheCodePageBeepsAndTypesNothing) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    Pump(dialog);
    const int beeps = session.Backend().BeepCount();
    // Ł and Ż are refused, one beep each, while the space and ó between and after them arrive. The
    // result holds ó as the single byte F3.
    platform::TypeText("Łukasz Żó");
    Pump(dialog);
    EXPECT_EQ(Text(dialog, 20), "ukasz \xF3");
    EXPECT_EQ(session.Backend().BeepCount() - beeps, 2);
    DestroyWindow(dialog);
}

TEST_F(DialogControls, EditSelectionMessagesAndFocusNotes) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 20)); // the first tab stop; its (empty) text selected
    // The limit before any EM_LIMITTEXT has been sent.
    EXPECT_EQ(SendDlgItemMessage(dialog, 20, EM_GETLIMITTEXT, 0, 0), 30000);
    notes.clear();
    SetDlgItemText(dialog, 20, "Grandpa");
    // Setting the text from the program also notifies the parent, once before the redraw and once
    // after the change, and puts the caret at the start.
    EXPECT_EQ(NotesOf(20), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(0, 0));
    SendDlgItemMessage(dialog, 20, EM_SETSEL, 2, 5);
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(2, 5));
    // An end of -1 means the end of the text, here 7 for "Grandpa". The end of 99 further down is
    // cut back to the same 7.
    SendDlgItemMessage(dialog, 20, EM_SETSEL, 3, -1);
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(3, 7));
    SendDlgItemMessage(dialog, 20, EM_SETSEL, 0, 99);
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(0, 7));
    // The range 1 to 4 is "ran", so the replacement gives "G" + "olly " + "dpa" and leaves the
    // caret at 6, behind the inserted space.
    SendDlgItemMessage(dialog, 20, EM_SETSEL, 1, 4);
    SendDlgItemMessage(dialog, 20, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("olly "));
    EXPECT_EQ(Text(dialog, 20), "Golly dpa");
    // The text has 9 characters, so a limit of 10 leaves room for one more. Of "xyz" only the x
    // goes in, at the caret, and the rest is dropped.
    SendDlgItemMessage(dialog, 20, EM_LIMITTEXT, 10, 0);
    SendDlgItemMessage(dialog, 20, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("xyz")); // only one fits
    EXPECT_EQ(Text(dialog, 20), "Golly xdpa");

    notes.clear();
    platform::PressKey(VK_TAB);
    Pump(dialog);
    EXPECT_EQ(NotesOf(20), (std::vector<WORD>{EN_KILLFOCUS}));

    // A click places the caret; a drag selects.
    HWND edit = GetDlgItem(dialog, 20);
    RECT r;
    GetClientRect(edit, &r);
    // Two pixels from the left edge falls on the start of the text, so the caret is expected at 0.
    const POINT start = ScreenPointIn(edit, 2, r.bottom / 2);
    ClickAt(start);
    Pump(dialog);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(0, 0));
    const POINT end = ScreenPointIn(edit, r.right - 3, r.bottom / 2);
    session.MoveMouse(start.x, start.y);
    session.Press(start.x, start.y);
    // The button is still down during this move, which is what makes it a selection. It ends near
    // the right edge and takes in all ten characters of "Golly xdpa".
    session.MoveMouse(end.x, end.y);
    session.Release(end.x, end.y);
    Pump(dialog);
    EXPECT_EQ(Selection(dialog, 20), std::make_pair(0, 10));
}

TEST_F(DialogControls, ListBoxSortsIgnoringCaseAndFinds) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    // Names that differ only in case show both that sorting ignores case and how ties are settled.
    const char* names[] = {"tom", "Guest", "Anna", "Tom", "bob", "anna"};
    for (size_t i = 0; i < 6; ++i) {
        const LRESULT at = SendDlgItemMessage(dialog, 21, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
        ASSERT_GE(at, 0);
        // The data records the order of adding, so after sorting it tells which of two equal names
        // is which and proves that data moves along with its item.
        SendDlgItemMessage(dialog, 21, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(100 + i));
    }
    // Equal names keep their order of adding.
    EXPECT_EQ(platform::ListItemTexts(dialog, 21), (std::vector<std::string>{"Anna", "anna", "bob", "Guest", "tom", "Tom"}));
    // The sorted order in terms of the original indexes is 2, 5, 4, 1, 0, 3, each plus 100.
    const LPARAM data[] = {102, 105, 104, 101, 100, 103};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), data[i]) << i;

    // `after` is the index the search starts behind, with -1 for a search from the top. Exact
    // searches need the whole text and the others only its beginning, both ignoring case: "To" is
    // not found exactly, while "gu" finds Guest at 3. An empty beginning matches the first item.
    struct Find {
        UINT message;
        int after;
        const char* text;
        LRESULT found;
    } finds[] = {
        {LB_FINDSTRINGEXACT, -1, "TOM", 4},     {LB_FINDSTRINGEXACT, 4, "tom", 5},
        {LB_FINDSTRINGEXACT, 5, "tom", 4}, // round from the end
        {LB_FINDSTRINGEXACT, -1, "To", LB_ERR}, {LB_FINDSTRING, -1, "gu", 3},
        {LB_FINDSTRING, -1, "Tommy", LB_ERR},   {LB_FINDSTRING, -1, "", 0},
        {LB_SELECTSTRING, -1, "B", 2},          {LB_SELECTSTRING, -1, "zed", LB_ERR},
    };
    // The searches run in order, and "B" near the end selects bob. The last search fails, and the
    // check after the loop wants bob still selected.
    for (const Find& f : finds)
        EXPECT_EQ(SendDlgItemMessage(dialog, 21, f.message, static_cast<WPARAM>(f.after), reinterpret_cast<LPARAM>(f.text)),
                  f.found)
            << f.text;
    EXPECT_EQ(platform::SelectedItemText(dialog, 21), "bob"); // the failed select changed nothing

    // Deleting before the selection moves it; deleting it removes it.
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_DELETESTRING, 0, 0), 5);
    // bob was at 2 and has moved to 1 because an item before it went. The same item stays selected
    // under its new index.
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETCURSEL, 0, 0), 1);
    SendDlgItemMessage(dialog, 21, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETCURSEL, 0, 0), LB_ERR);
    // Four items are left, so 9 is out of range for reading and for selecting alike.
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETTEXTLEN, 9, 0), LB_ERR);
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_SETCURSEL, 9, 0), LB_ERR);

    // Refused past the capacity.
    platform::SetListItemCapacity(4);
    // The capacity now equals the number of items, so the list refuses the next one and its count
    // stays at 4.
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zoe")), LB_ERRSPACE);
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETCOUNT, 0, 0), 4);
    SendDlgItemMessage(dialog, 21, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, 21, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(DialogControls, ListBoxTellsItsParentWhatTheUserSelects) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    // The names are already in alphabetical order, so their place here is also their index in the
    // sorted list, and there are too many to be in view at once.
    const char* names[] = {"Ann", "Ben", "Cat", "Dan", "Eve", "Fay", "Gus", "Hal", "Ida"};
    for (const char* name : names)
        SendDlgItemMessage(dialog, 21, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    HWND list = GetDlgItem(dialog, 21);

    // Each step starts from the selection the previous one left. Typing "b" with Ida selected
    // searches past the end, wraps round to Ben at 1 and scrolls up until Ben is the top line. The
    // first click also brings the focus, which accounts for LBN_SETFOCUS.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string selected;
        std::vector<WORD> notes;
        int top; // -1: not checked
    } steps[] = {
        {"a click selects", [&] { platform::SelectListItem(dialog, 21, "Cat"); }, "Cat", {LBN_SETFOCUS, LBN_SELCHANGE}, 0},
        {"a click on the selected item tells nothing", [&] { platform::SelectListItem(dialog, 21, "Cat"); }, "Cat", {}, 0},
        {"Down moves on", [&] { platform::PressKey(VK_DOWN); }, "Dan", {LBN_SELCHANGE}, -1},
        {"End goes to the last and scrolls it into view", [&] { platform::PressKey(VK_END); }, "Ida", {LBN_SELCHANGE}, -1},
        {"a letter selects the next item beginning with it", [&] { platform::TypeText("b"); }, "Ben", {LBN_SELCHANGE}, 1},
        {"Home at the top", [&] { platform::PressKey(VK_HOME); }, "Ann", {LBN_SELCHANGE}, 0},
        {"a double click selects and tells both",
         [&] { platform::SelectListItem(dialog, 21, "Ben", true); },
         "Ben",
         {LBN_SELCHANGE, LBN_DBLCLK},
         -1},
        {"an item out of view is scrolled to and clicked",
         [&] { platform::SelectListItem(dialog, 21, "Hal"); },
         "Hal",
         {LBN_SELCHANGE},
         -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        notes.clear();
        session.Clock().Advance(1000); // no click makes a double click with the step before
        step.act();
        Pump(dialog);
        EXPECT_EQ(platform::SelectedItemText(dialog, 21), step.selected);
        EXPECT_EQ(NotesOf(21), step.notes);
        if (step.top >= 0) {
            EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), step.top);
        }
        // The selection is always in view.
        const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
        const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
        RECT client, item;
        GetClientRect(list, &client);
        // Item rectangles are relative to the client area as it is scrolled now. An index not
        // above the top line and a bottom edge inside the client area together place the item in
        // view.
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item));
        EXPECT_GE(selected, top);
        EXPECT_LE(item.bottom, client.bottom);
    }

    // The scroll bar's arrows scroll without selecting.
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    RECT client;
    GetClientRect(list, &client);
    notes.clear();
    // Six pixels in from the bottom right corner lies on the arrow. One click moves the top line
    // from 0 to 1.
    ClickAt(ScreenPointIn(list, client.right - 6, client.bottom - 6)); // the down arrow
    Pump(dialog);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_TRUE(NotesOf(21).empty());
}

TEST_F(DialogControls, ComboBoxDropsItsListAndRefusesBeyondItsCapacity) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    HWND combo = GetDlgItem(dialog, 22);
    // Room for two lines only, so that the third one is refused.
    platform::SetListItemCapacity(2);
    const char* lines[] = {"D: <CD-ROM>", "C: <Fixed>", "E: <Network>"};
    std::vector<LRESULT> answers;
    for (const char* line : lines)
        answers.push_back(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)));
    // D: goes in at 0, then C: sorts before it and is also answered with 0. The third finds the
    // list full.
    EXPECT_EQ(answers, (std::vector<LRESULT>{0, 0, CB_ERRSPACE}));
    platform::SetListItemCapacity(10);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A: <Removable>"));
    EXPECT_EQ(platform::ListItemTexts(dialog, 22), (std::vector<std::string>{"A: <Removable>", "C: <Fixed>", "D: <CD-ROM>"}));
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    // Selecting matches the beginning of a line and ignores case. It leaves C: selected at 1, the
    // state the first step below starts from; the exact search after it only looks and does not
    // move the selection.
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("c:")), 1);
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("d: <cd-rom>")), 2);
    RECT r;
    GetClientRect(combo, &r);
    EXPECT_LT(r.bottom, 30); // one line high, whatever the template's drop height

    // The steps build on one another: the click on an item needs the list that the step before it
    // left open. Taking an item reports CBN_CLOSEUP before CBN_SELCHANGE, and closing without a
    // choice reports no CBN_SELCHANGE.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string selected;
        std::vector<WORD> notes;
        bool dropped;
    } steps[] = {
        {"Down while closed selects the next",
         [&] {
             // Done inside the step so that CBN_SETFOCUS counts among its notifications.
             SetFocus(combo);
             platform::PressKey(VK_DOWN);
         },
         "D: <CD-ROM>",
         {CBN_SETFOCUS, CBN_SELCHANGE},
         false},
        {"Down at the end changes nothing", [&] { platform::PressKey(VK_DOWN); }, "D: <CD-ROM>", {}, false},
        {"a click drops the list", [&] { ClickAt(ScreenPointIn(combo, r.right - 5, 5)); }, "D: <CD-ROM>", {CBN_DROPDOWN}, true},
        {"a click on an item takes it and closes",
         [&] {
             // The dropped list is a window of its own and not a child of the dialog, so it is
             // looked up by its class name, and its item rectangles are in its own coordinates.
             HWND list = FindWindow("ComboLBox", nullptr);
             // A failed assertion returns from this lambda only; the step's checks still run.
             ASSERT_NE(list, nullptr);
             RECT item;
             SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
             ClickAt(ScreenPointIn(list, 5, (item.top + item.bottom) / 2));
         },
         "A: <Removable>",
         {CBN_CLOSEUP, CBN_SELCHANGE},
         false},
        {"F4 drops, Escape closes unchanged",
         [&] {
             // Function key codes are consecutive, so this is F4. Down then moves to another line
             // in the open list, and Escape has to discard that move.
             platform::PressKey(VK_F1 + 3);
             platform::PressKey(VK_DOWN);
             platform::PressKey(VK_ESCAPE);
         },
         "A: <Removable>",
         {CBN_DROPDOWN, CBN_CLOSEUP},
         false},
        {"Alt+Down drops, Enter takes the item under the keys",
         [&] {
             platform::InputKey(VK_MENU, true);
             platform::PressKey(VK_DOWN);
             // Alt is released before the second Down, which then moves from A: to C: as a plain
             // arrow key and is not taken as another Alt+Down.
             platform::InputKey(VK_MENU, false);
             platform::PressKey(VK_DOWN);
             platform::PressKey(VK_RETURN);
         },
         "C: <Fixed>",
         {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE},
         false},
        {"a click outside the dropped list closes it",
         [&] {
             ClickAt(ScreenPointIn(combo, r.right - 5, 5));
             // The first click has to be handled, and the list opened, before the click outside it
             // is aimed at the dialog.
             Pump(dialog);
             ClickAt(ScreenPointIn(dialog, 4, 4));
         },
         "C: <Fixed>",
         {CBN_DROPDOWN, CBN_CLOSEUP},
         false},
        {"the driver selects by keys",
         [&] { platform::SelectListItem(dialog, 22, "A: <Removable>"); },
         "A: <Removable>",
         {CBN_SELCHANGE},
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        notes.clear();
        step.act();
        Pump(dialog);
        EXPECT_EQ(platform::SelectedItemText(dialog, 22), step.selected);
        EXPECT_EQ(NotesOf(22), step.notes);
        EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, step.dropped);
        // The control's own answer and the existence of the list window must agree, so a list that
        // is merely marked closed would be noticed.
        EXPECT_EQ(FindWindow("ComboLBox", nullptr) != nullptr, step.dropped);
        EXPECT_TRUE(IsWindow(dialog)); // Escape and Enter went to the dropped list, not the dialog
    }
    // The commands are not cleared between the steps, so this covers Escape in the whole table.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IDCANCEL), 0);
}

TEST_F(DialogControls, ScrollBarReportsWhatTheUserDoes) {
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    HWND bar = GetDlgItem(dialog, 23);
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 20, FALSE));
    // SetScrollPos answers with the position before the call, here 0. The 25 asked for is cut to
    // the range's upper end of 20.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 25, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20); // kept in the range
    // Halfway through 0 to 20, so the thumb sits in the middle of the bar with free track on
    // either side. The clicks and the drag below are aimed on that assumption.
    SetScrollPos(bar, SB_CTL, 10, TRUE);
    EXPECT_FALSE(SetScrollRange(dialog, SB_CTL, 0, 5, FALSE)); // not a scroll bar
    RECT r;
    GetClientRect(bar, &r);
    const int middle = r.bottom / 2;

    using Reports = std::vector<std::pair<int, int>>;
    // The arrows are as wide as the bar is high, so r.bottom + 2 is just past the left arrow and
    // r.right - r.bottom - 2 just before the right one. The clicks also give the bar the focus,
    // which the step with the keys needs.
    struct Step {
        const char* what;
        std::function<void()> act;
        Reports reports;
    } steps[] = {
        {"the left arrow", [&] { ClickAt(ScreenPointIn(bar, 2, middle)); }, {{SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}},
        {"the right arrow", [&] { ClickAt(ScreenPointIn(bar, r.right - 2, middle)); }, {{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}}},
        {"the track left of the thumb",
         [&] { ClickAt(ScreenPointIn(bar, r.bottom + 2, middle)); },
         {{SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}}},
        {"the track right of the thumb",
         [&] { ClickAt(ScreenPointIn(bar, r.right - r.bottom - 2, middle)); },
         {{SB_PAGERIGHT, 0}, {SB_ENDSCROLL, 0}}},
        {"keys",
         [&] {
             platform::PressKey(VK_RIGHT);
             platform::PressKey(VK_HOME);
         },
         {{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}, {SB_LEFT, 0}, {SB_ENDSCROLL, 0}}},
        {"a drag of the thumb past the end",
         [&] {
             // The middle of the bar is where the thumb lies, because the position is still 10 in
             // every step.
             const POINT thumb = ScreenPointIn(bar, r.right / 2, middle);
             session.MoveMouse(thumb.x, thumb.y);
             session.Press(thumb.x, thumb.y);
             Pump(dialog); // the press captures the mouse: the move off the screen reaches it
             // Far beyond the right end of the bar, so the tracked position stops at the range's
             // maximum of 20.
             session.MoveMouse(thumb.x + 400, thumb.y);
             session.Release(thumb.x + 400, thumb.y);
         },
         {{SB_THUMBTRACK, 20}, {SB_THUMBPOSITION, 20}, {SB_ENDSCROLL, 0}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        scrolls.clear();
        step.act();
        Pump(dialog);
        EXPECT_EQ(scrolls, step.reports);
        // The recorder only notes the reports and never calls SetScrollPos, so the position has to
        // stay at 10 even after the drag reported 20.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10); // the parent moves it, not the control
    }
    EXPECT_EQ(GetFocus(), bar);

    // A program class that takes the control over still finds the range in it.
    WNDPROC previous = SetWindowProc(bar, [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint mark the window as painted; without them WM_PAINT would keep
            // coming back. The other messages go on to the previous procedure.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return previous(hwnd, message, wParam, lParam);
    });
    // Starting values outside the range, so outputs that were never written would be noticed.
    int low = -1, high = -1;
    EXPECT_TRUE(GetScrollRange(bar, SB_CTL, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 20);
    // The position 10 lies inside 5 to 15 and stays. Setting it to 2 afterwards answers with the
    // old 10 and stores the lower end, 5.
    SendMessage(bar, SBM_SETRANGE, 5, 15);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 2, FALSE), 10);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

// Each case opens dialog 300 with "Bea" in the edit, puts the focus on one control, sends the keys
// and checks where the focus ends, which button was pressed and what the edit holds.
TEST_F(DialogControls, MnemonicsMoveTheFocusOrPressTheirButton) {
    struct Case {
        const char* what;
        int startFocus;
        std::function<void()> keys;
        int endFocus;
        std::vector<int> commands;
        std::string editText;
    } cases[] = {
        {"Alt+a label's letter focuses the control after it", 24, [] { platform::PressAltKey('U'); }, 21, {}, "Bea"},
        {"a label's letter focuses the edit and selects its text", 21, [] { platform::PressAltKey('N'); }, 20, {}, "Bea"},
        {"Alt+a button's letter presses it", 20, [] { platform::PressAltKey('A'); }, 20, {24}, "Bea"},
        {"the letter alone presses it while the focus takes no characters", 24, [] { platform::TypeText("a"); }, 24, {24}, "Bea"},
        {"in the edit the letter is typed",
         20,
         [] {
             // Setting the text left the caret at the start, so End is needed for the letter to be
             // added behind "Bea".
             platform::PressKey(VK_END);
             platform::TypeText("a");
         },
         20,
         {},
         "Beaa"},
        {"a letter no control has only beeps", 24, [] { platform::PressAltKey('Q'); }, 24, {}, "Bea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector belongs to the fixture and would otherwise still hold the clicks of the case
        // before.
        notes.clear();
        HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
        SendDlgItemMessage(dialog, 21, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zed")); // no item begins with a
        SetDlgItemText(dialog, 20, "Bea");
        SetFocus(GetDlgItem(dialog, c.startFocus));
        c.keys();
        Pump(dialog);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.endFocus));
        std::vector<int> clicked;
        // BN_CLICKED is 0, and a code alone does not say which kind of control sent it, so the id
        // is checked as well.
        for (const auto& [id, code] : notes)
            if (code == BN_CLICKED && id >= 24)
                clicked.push_back(id);
        EXPECT_EQ(clicked, c.commands);
        EXPECT_EQ(Text(dialog, 20), c.editText);
        // Coming in through the label selects the whole text, 0 to 3 for "Bea". A case that began
        // in the edit makes no claim about the selection.
        if (c.endFocus == 20 && c.startFocus != 20) {
            EXPECT_EQ(Selection(dialog, 20), std::make_pair(0, 3));
        }
        DestroyWindow(dialog);
    }
}

// Adds nothing to the fixture; the separate suite name lets a test filter run or leave out the
// image comparison on its own.
class DialogControlsGolden : public DialogControls {};

TEST_F(DialogControlsGolden, EveryControlKind) {
    // An edit with a selection and the caret, a sorted list with a selection and its scroll bar, a
    // combo box, a group box with an icon, a scroll bar, a black frame, buttons.
    HWND dialog = CreateDialog(nullptr, 300, nullptr, Recorder());
    SetDlgItemText(dialog, 20, "Grandma");
    // Selects "Grand" and leaves "ma" unselected, so the picture shows both kinds of text.
    SendDlgItemMessage(dialog, 20, EM_SETSEL, 0, 5);
    const char* names[] = {"Sam", "Guest", "Ann", "Zoe", "Max", "Kim"};
    for (const char* name : names)
        SendDlgItemMessage(dialog, 21, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // Sorted, the list begins Ann, Guest, so index 1 is Guest.
    SendDlgItemMessage(dialog, 21, LB_SETCURSEL, 1, 0);
    SendDlgItemMessage(dialog, 22, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("C: <Fixed>"));
    SendDlgItemMessage(dialog, 22, CB_SETCURSEL, 0, 0);
    SetScrollRange(GetDlgItem(dialog, 23), SB_CTL, 0, 20, FALSE);
    SetScrollPos(GetDlgItem(dialog, 23), SB_CTL, 5, FALSE);
    // Everything has to be painted before the picture is taken; the calls above only change state.
    session.DispatchPending();
    RECT r;
    GetWindowRect(dialog, &r);
    const platform::Surface8 shot = platform::ScreenShot(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "dialog-controls", shot), "");
}

// Both dialogs have the same size, caption and buttons in their templates, so subtracting one's
// measurements from the other's leaves only what the menu adds.
TEST_F(DialogControls, TemplateMenuBecomesTheDialogsBarBelowTheCaption) {
    HWND withMenu = CreateDialog(nullptr, 310, nullptr, Recorder());
    HWND without = CreateDialog(nullptr, 311, nullptr, Recorder());
    RECT a, b;
    GetWindowRect(withMenu, &a);
    GetWindowRect(without, &b);
    EXPECT_EQ((a.bottom - a.top) - (b.bottom - b.top), kMenuBarHeight);
    // The bar is a child window with a reserved id, so it can be found like any other control.
    HWND bar = GetDlgItem(withMenu, static_cast<int>(kMenuBarId));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(GetMenu(withMenu), nullptr);
    // Only the top level is counted, the two popups and not the items inside them.
    EXPECT_EQ(GetMenuItemCount(GetMenu(withMenu)), 2);
    RECT barRect, ok, plainOk;
    GetWindowRect(bar, &barRect);
    GetWindowRect(GetDlgItem(withMenu, IDOK), &ok);
    GetWindowRect(GetDlgItem(without, IDOK), &plainOk);
    EXPECT_EQ(barRect.top - a.top, platform::kDialogFrame + platform::kDialogCaptionHeight);
    // The bar fills the width between the left and right frames.
    EXPECT_EQ(barRect.right - barRect.left, (a.right - a.left) - 2 * platform::kDialogFrame);
    EXPECT_EQ(ok.top - a.top, plainOk.top - b.top + kMenuBarHeight); // the controls move down

    // A chosen item comes to the dialog as a command; the bar is not in the tab order.
    EXPECT_TRUE(platform::ChooseMenuCommand(withMenu, 57665));
    // The last button is the starting point: Tab from here wraps round to the first control in the
    // order, and that must be OK.
    SetFocus(GetDlgItem(withMenu, 2));
    platform::PressKey(VK_TAB);
    Pump(withMenu);
    EXPECT_EQ(commands, (std::vector<int>{57665}));
    EXPECT_EQ(GetFocus(), GetDlgItem(withMenu, IDOK));
    // Going backwards from OK has to wrap to button 2, so the bar is passed over in this direction
    // too.
    EXPECT_EQ(GetNextDlgTabItem(withMenu, GetDlgItem(withMenu, IDOK), TRUE), GetDlgItem(withMenu, 2));
}

} // namespace

} // namespace dialog_controls_test
