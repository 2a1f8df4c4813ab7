/*
 * Takes menus and accelerator tables from resource script text through loading, lookup, changes of
 * state and choice by command, key or click, and checks that damaged scripts are refused. The
 * window tests share a fixture that installs the parsed script as the program's resources, creates
 * an owner window and logs its menu and command messages in order of arrival. Menu choices are
 * posted, so a test must dispatch messages before it reads the commands. One test compares the
 * drawn bar and popup with a stored picture, and the last two call the parser directly, without a
 * window.
 */
#include "platform/user/Menu.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Settings.h"
#include "platform/classlib/WinApp.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/Surface.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tests rely on positions as well as ids: File is 0, View 1 and the plain command Refresh 2.
// The menu and the accelerator table share the number 1000 without clashing. Command 5004 has two
// keys and no menu item, and 5007 is greyed in the menu although it has a key.
constexpr const char* kMenuScript = R"(MENU 1000
  POPUP "&File"
    MENUITEM "&Print...\tCtrl+P" 57607
    MENUITEM SEPARATOR
    MENUITEM "E&xit" 57665
  END
  POPUP "&View"
    MENUITEM "MainMen&u\tCtrl+Shift+F5" 5011 CHECKED
    MENUITEM "&Cover Desktop\tCtrl+Alt+Shift+F" 5007 GRAYED
    POPUP "Pre&ferences"
      MENUITEM "Re&set" 5015
      MENUITEM "&Read" 5013 DISABLED
    END
  END
  MENUITEM "&Refresh" 5019
END
ACCELERATORS 1000
  57607 Ctrl+P
  5011 Ctrl+Shift+F5
  5007 Ctrl+Alt+Shift+F
  5004 Ctrl+Shift+A
  5004 Ctrl+Alt+A
  5019 F5
END
)";

// One logged message. For WM_INITMENU and WM_INITMENUPOPUP wParam is the menu's handle; for
// WM_COMMAND its low word is the id and its high word tells an accelerator, 1, from a menu, 0.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpszClassName = "MenuOwner";
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Logged before the hook below runs, so the log keeps the order of arrival whatever
            // the hook does to the menu.
            if (m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_COMMAND || m == WM_SYSCOMMAND)
                seen.push_back({m, w, l});
            // Plays the part of a program that updates its items as a popup opens. It is empty
            // unless a test sets it.
            if (m == WM_INITMENUPOPUP && onInitPopup)
                onInitPopup(reinterpret_cast<HMENU>(w));
            return DefWindowProc(h, m, w, l);
        };
        ASSERT_NE(RegisterClass(&wc), 0);
        window = CreateWindow("MenuOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_NE(window, nullptr);
    }

    // The ids of the WM_COMMAND messages delivered so far, oldest first. WM_SYSCOMMAND is left
    // out, which lets the system menu test expect an empty list.
    std::vector<UINT> Commands() const {
        std::vector<UINT> out;
        for (const Seen& s : seen)
            if (s.message == WM_COMMAND)
                out.push_back(LOWORD(s.wParam));
        return out;
    }

    platform::HeadlessSession session{1000};
    platform::ResourceSet resources = platform::ParseResourceScript(kMenuScript, "menu.resources");
    // Holds a pointer to the set above, so the set must be declared first: it is then built
    // earlier and destroyed later.
    platform::ScopedProgramResources installed{&resources};
    HWND window = nullptr;
    std::vector<Seen> seen;
    std::function<void(HMENU)> onInitPopup;
};

TEST_F(MenuTest, LoadedMenuHoldsTheScriptsItemsTextsAndStates) {
    HMENU menu = LoadMenu(nullptr, 1000);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(LoadMenu(nullptr, 1001), nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    HMENU file = GetSubMenu(menu, 0);
    HMENU view = GetSubMenu(menu, 1);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(view, nullptr);
    // Refresh stands on the bar as a command, so there is no popup to return.
    EXPECT_EQ(GetSubMenu(menu, 2), nullptr);
    EXPECT_EQ(GetMenuItemID(menu, 2), 5019u);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1)) << "a popup has no command";
    EXPECT_EQ(GetMenuItemID(file, 1), 0u) << "a separator";
    EXPECT_EQ(GetMenuStringText(menu, 0, MF_BYPOSITION), "&File");
    // By command, nested popups are searched too.
    EXPECT_EQ(GetMenuStringText(menu, 57607, MF_BYCOMMAND), "&Print...\tCtrl+P");
    EXPECT_EQ(GetMenuStringText(menu, 5013, MF_BYCOMMAND), "&Read");
    // Room for four characters and the terminator. The text is cut to fit, and the count returned
    // leaves the terminator out.
    char buffer[5];
    EXPECT_EQ(GetMenuString(menu, 5011, buffer, sizeof buffer, MF_BYCOMMAND), 4);
    EXPECT_STREQ(buffer, "Main");

    EXPECT_EQ(GetMenuState(menu, 5011, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 5007, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 5013, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    // Position 2 of View is Preferences, which holds two items, so the state is MF_POPUP with 2 <<
    // 8 = 0x200 added.
    EXPECT_EQ(GetMenuState(view, 2, MF_BYPOSITION), MF_POPUP | (2u << 8)) << "a popup's item count in the high byte";
    EXPECT_EQ(GetMenuState(menu, 4242, MF_BYCOMMAND), static_cast<UINT>(-1));

    // CheckMenuItem returns the state from before the call. The first call therefore still reports
    // checked, and the second proves that the first took effect.
    EXPECT_EQ(CheckMenuItem(menu, 5011, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 5011, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    // The earlier state again, this time greyed; the next line reads the new one. For an id in no
    // popup both calls return -1.
    EXPECT_EQ(EnableMenuItem(menu, 5007, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 5007, MF_BYCOMMAND), 0u);
    EXPECT_EQ(EnableMenuItem(menu, 4242, MF_BYCOMMAND), -1);
    EXPECT_EQ(CheckMenuItem(menu, 4242, MF_BYCOMMAND), static_cast<DWORD>(-1));

    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(view)) << "the popups go with their menu";
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(MenuTest, ChoosingAnItemInitialisesItsPopupFirstAndPostsOnlyUsableCommands) {
    HMENU menu = LoadMenu(nullptr, 1000);
    ASSERT_TRUE(SetMenu(window, menu));
    EXPECT_EQ(GetMenu(window), menu);
    // The program greys and checks while the popup is initialised: what it decides then counts.
    onInitPopup = [&](HMENU popup) {
        // Both changes go against the script, where Exit is usable and 5007 greyed, so the results
        // below show which of the two states was used.
        if (popup == GetSubMenu(menu, 0))
            EnableMenuItem(popup, 57665, MF_BYCOMMAND | MF_GRAYED);
        if (popup == GetSubMenu(menu, 1))
            EnableMenuItem(popup, 5007, MF_BYCOMMAND | MF_ENABLED);
    };

    // The popup is initialised before the item is judged, so the hook greys Exit in time to have
    // it refused.
    EXPECT_FALSE(platform::ChooseMenuCommand(window, 57665)) << "greyed by the popup's initialisation";
    ASSERT_GE(seen.size(), 2u);
    // The menu as a whole is announced first, then the popup that holds the item. The low word of
    // lParam is the popup's position on the bar, 0 for File.
    EXPECT_EQ(seen[0].message, WM_INITMENU);
    EXPECT_EQ(seen[0].wParam, reinterpret_cast<WPARAM>(menu));
    EXPECT_EQ(seen[1].message, WM_INITMENUPOPUP);
    EXPECT_EQ(seen[1].wParam, reinterpret_cast<WPARAM>(GetSubMenu(menu, 0)));
    EXPECT_EQ(LOWORD(seen[1].lParam), 0);

    EXPECT_TRUE(platform::ChooseMenuCommand(window, 5007)) << "enabled by the popup's initialisation";
    EXPECT_FALSE(platform::ChooseMenuCommand(window, 5013)) << "disabled";
    EXPECT_TRUE(platform::ChooseMenuCommand(window, 5015)) << "in a nested popup";
    EXPECT_TRUE(platform::ChooseMenuCommand(window, 5019)) << "on the bar itself";
    EXPECT_FALSE(platform::ChooseMenuCommand(window, 4242));
    // Three choices were accepted by now, but they wait in the queue until the dispatch below,
    // which delivers them in the order they were made.
    EXPECT_TRUE(Commands().empty()) << "choices are posted";
    session.DispatchPending();
    EXPECT_EQ(Commands(), (std::vector<UINT>{5007, 5015, 5019}));

    EXPECT_TRUE(SetMenu(window, nullptr));
    EXPECT_FALSE(platform::ChooseMenuCommand(window, 5019)) << "no bar";
    EXPECT_TRUE(IsMenu(menu)) << "removing a bar does not destroy its menu";
    EXPECT_EQ(GetDlgItem(window, static_cast<int>(kMenuBarId)), nullptr);
    // Once taken off the window the menu no longer goes with it, so the test has to destroy it.
    DestroyMenu(menu);
}

TEST_F(MenuTest, AcceleratorKeysSendCommandsWithTheirModifiersExactly) {
    CWinApp app;
    // The app needs both the table and the window: a key found in the table becomes a command to
    // that window.
    app.m_hMainWnd = window;
    app.m_hAccelTable = LoadAccelerators(nullptr, 1000);
    ASSERT_NE(app.m_hAccelTable, nullptr);
    EXPECT_EQ(LoadAccelerators(nullptr, 7), nullptr);
    HMENU menu = LoadMenu(nullptr, 1000);
    ASSERT_TRUE(SetMenu(window, menu));
    SetActiveWindow(window);

    // Presses the keys in the given order and lets go in reverse, as modifiers are held around a
    // key. The messages are read only after the last release, so the modifiers must be taken from
    // the key state that belongs to each message, not from the keyboard as it is by then.
    auto press = [&](std::vector<int> keys) {
        for (int k : keys)
            session.KeyDown(k);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            session.KeyUp(*it);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A key used up as an accelerator is not dispatched, or the window would get it as
            // ordinary input as well.
            if (!app.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    };
    // Function keys have consecutive codes: 0x70 + 4 = 0x74, the F5 of the parser test below.
    const int F5 = VK_F1 + 4;
    press({VK_CONTROL, VK_SHIFT, F5});
    press({VK_CONTROL, F5});                     // not Ctrl+Shift+F5 and not plain F5
    press({F5});                                 // Refresh
    press({VK_CONTROL, VK_SHIFT, VK_MENU, 'F'}); // greyed in the menu: used up, no command
    press({VK_CONTROL, VK_MENU, 'A'});           // a second key of one command, not in the menu
    press({VK_CONTROL, 'P'});
    EXPECT_EQ(Commands(), (std::vector<UINT>{5011, 5019, 5004, 57607}));
    for (const Seen& s : seen) {
        if (s.message == WM_COMMAND) {
            EXPECT_EQ(HIWORD(s.wParam), 1) << "an accelerator's command";
        }
    }

    // Without a bar the keys still work (a full-screen frame hides its menu).
    SetMenu(window, nullptr);
    seen.clear();
    // The same keys gave no command while the menu greyed 5007. With no bar there is no item to
    // hold them back.
    press({VK_CONTROL, VK_SHIFT, VK_MENU, 'F'});
    EXPECT_EQ(Commands(), (std::vector<UINT>{5007}));
    DestroyMenu(menu);
}

TEST_F(MenuTest, BarShowsAlongTheTopAndItsPopupChoosesByClick) {
    HMENU menu = LoadMenu(nullptr, 1000);
    ASSERT_TRUE(SetMenu(window, menu));
    HWND bar = GetDlgItem(window, static_cast<int>(kMenuBarId));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, kMenuBarHeight);
    // The bar is a window of its own lying over the owner, so clicks near the top go to it.
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), bar);

    session.Click(8, 8); // the first title, "File"
    session.DispatchPending();
    HWND popup = platform::MenuPopupWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, WM_INITMENUPOPUP);
    RECT p;
    GetWindowRect(popup, &p);
    EXPECT_EQ(p.top, kMenuBarHeight);
    EXPECT_EQ(GetActiveWindow(), window) << "the popup never takes the activation";

    // The offset passes the edge of 2, the Print line of 18 and the separator of 8, then goes 5
    // into the Exit line: 33 below the top of the popup.
    session.Click(p.left + 20, p.top + 2 + 18 + 8 + 5); // the third line: Exit, below the separator
    session.DispatchPending();
    EXPECT_EQ(platform::MenuPopupWindow(), nullptr);
    // The handle was kept from before the click, to show that the popup's window is destroyed and
    // not just hidden.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(Commands(), (std::vector<UINT>{57665}));

    // A click outside an open popup only takes it away.
    session.Click(8, 8);
    session.DispatchPending();
    ASSERT_NE(platform::MenuPopupWindow(), nullptr);
    session.Click(400, 400);
    session.DispatchPending();
    EXPECT_EQ(platform::MenuPopupWindow(), nullptr);
    // Still the one command from Exit: the click outside chose nothing.
    EXPECT_EQ(Commands().size(), 1u);

    // The bar's menu goes with its window.
    DestroyWindow(window);
    // The menu is still attached here, so the window destroys it, unlike one taken off with
    // SetMenu first.
    EXPECT_FALSE(IsMenu(menu));
}

// The system menu: the default made on the first ask and changed by the program, its choice a
// WM_SYSCOMMAND, revert back to the default, none for a window without WS_SYSMENU, gone with the
// window.
TEST_F(MenuTest, SystemMenuIsTheWindowsOwnAndItsChoiceIsASystemCommand) {
    EXPECT_EQ(platform::OpenSystemMenu(window, POINT{10, 10}), nullptr) << "no WS_SYSMENU";
    HWND boxed = CreateWindow("MenuOwner", "boxed", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 100, 100, 200, 100, nullptr,
                              0, nullptr);
    HMENU menu = GetSystemMenu(boxed, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(boxed, FALSE), menu) << "the same menu each time";
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(SC_CLOSE));
    // Windows keeps the low four bits of a system command for itself, so a program's own ids are
    // multiples of 16 such as this one.
    AppendMenu(menu, MF_STRING, 0x0010, "&Extra");

    seen.clear();
    // The point is in screen coordinates and becomes the top left corner of the popup, as the
    // rectangle below confirms.
    ASSERT_EQ(platform::OpenSystemMenu(boxed, POINT{100, 120}), menu);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, WM_INITMENUPOPUP);
    EXPECT_EQ(HIWORD(seen[1].lParam), TRUE) << "it says the system menu drops down";
    RECT p;
    GetWindowRect(platform::MenuPopupWindow(), &p);
    EXPECT_EQ(p.left, 100);
    EXPECT_EQ(p.top, 120);
    // Past the edge of 2 and the 18 of the Close line, then 5 into the second.
    session.Click(p.left + 20, p.top + 2 + 18 + 5); // the second line: Extra
    session.DispatchPending();
    EXPECT_EQ(platform::MenuPopupWindow(), nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, WM_SYSCOMMAND);
    EXPECT_EQ(seen.back().wParam, 0x0010u);
    EXPECT_TRUE(Commands().empty());

    // TRUE throws the changed menu away and returns no handle. The next ask with FALSE makes a new
    // default, whose single item shows that Extra is gone.
    EXPECT_EQ(GetSystemMenu(boxed, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(menu)) << "the changed menu is destroyed";
    HMENU fresh = GetSystemMenu(boxed, FALSE);
    EXPECT_EQ(GetMenuItemCount(fresh), 1);
    DestroyWindow(boxed);
    EXPECT_FALSE(IsMenu(fresh));
}

// Adds nothing to the fixture; the name of its own lets a test filter pick or skip the picture
// comparison.
class MenuGolden : public MenuTest {};

TEST_F(MenuGolden, BarAndDroppedDownPopupWithCheckedGreyedAndKeyTexts) {
    HMENU menu = LoadMenu(nullptr, 1000);
    ASSERT_TRUE(SetMenu(window, menu));
    // Opened by its position on the bar, without a click.
    ASSERT_NE(platform::OpenMenuPopup(window, 1), nullptr); // "View"
    session.DispatchPending();
    RECT popup;
    GetWindowRect(platform::MenuPopupWindow(), &popup);
    // Taken from the corner of the screen down to the popup's bottom edge, so the bar is in the
    // picture too. It is at least 200 wide, even if the popup ends further left.
    const platform::Surface8 shot = platform::ScreenShot(0, 0, std::max<int>(popup.right, 200), popup.bottom);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "menu-view", shot), "");
    platform::CloseMenuPopup();
}

TEST(MenuScriptTest, AcceleratorKeysAreReadAsTheMenusShowThem) {
    // Modifiers and key count only where ok is true. Letters and digits stand for their own
    // character codes, and F1 to F12 run from 0x70, so F8 is 0x77 and F12 is 0x7B. Case does not
    // matter, a modifier may be given once, and exactly one key must follow.
    struct Case {
        const char* text;
        bool ok;
        uint8_t modifiers;
        uint16_t key;
    } cases[] = {
        {"Ctrl+P", true, FCONTROL, 'P'},
        {"Ctrl+Alt+Shift+P", true, FCONTROL | FALT | FSHIFT, 'P'},
        {"shift+ctrl+f8", true, FCONTROL | FSHIFT, 0x77},
        {"F5", true, 0, 0x74},
        {"F12", true, 0, 0x7B},
        {"Alt+Enter", true, FALT, 0x0D},
        {"Ctrl+9", true, FCONTROL, '9'},
        {"F13", false, 0, 0},
        {"F0", false, 0, 0},
        {"Ctrl+Ctrl+P", false, 0, 0},
        {"Meta+P", false, 0, 0},
        {"Ctrl+", false, 0, 0},
        {"PP", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Preset to values that no case expects, so a result the parser did not write would be
        // noticed.
        uint8_t modifiers = 0xFF;
        uint16_t key = 0xFFFF;
        ASSERT_EQ(platform::ParseAcceleratorKey(c.text, &modifiers, &key), c.ok);
        if (c.ok) {
            EXPECT_EQ(modifiers, c.modifiers);
            EXPECT_EQ(key, c.key);
        }
    }
}

TEST(MenuScriptTest, DamagedMenusAndTablesAreRefusedWithLineAndReason) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"MENU 1\n MENUITEM \"a\" 5\n", "MENU or POPUP without END"},
        {"MENU 1\n POPUP \"a\"\n  MENUITEM \"b\" 6\n END\n", "MENU or POPUP without END"},
        {"MENU 1\n MENUITEM \"a\" 5 BOLD\nEND\n", "line 2: unknown menu item option BOLD"},
        {"MENU 1\n POPUP \"a\" CHECKED\n END\nEND\n", "line 2: unknown menu item option CHECKED"},
        {"MENU 1\n MENUITEM \"a\"\nEND\n", "line 2: a menu holds"},
        {"MENU 1\n MENUITEM \"a\" 70000\nEND\n", "line 2: an id is a number"},
        {"MENU 1\nEND\nMENU 1\nEND\n", "line 4: menu 1 is given twice"},
        {"ACCELERATORS 1\n 5 Ctrl+P\n 6 ctrl+p\nEND\n", "line 3: accelerator key ctrl+p is given twice"},
        {"ACCELERATORS 1\n 5 Hyper+P\nEND\n", "line 2: unknown accelerator key Hyper+P"},
        {"ACCELERATORS 1\n 5\nEND\n", "line 2: an accelerator is a command id and a key"},
        {"ACCELERATORS 1\n 5 F1\n", "ACCELERATORS without END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            platform::ParseResourceScript(c.script, "bad.resources");
            // Reached only if the parser throws nothing. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const CResourceException& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

} // namespace
