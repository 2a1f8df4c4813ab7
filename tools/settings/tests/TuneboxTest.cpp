// Tunebox: reading (and creating) the four switches, the dialog, and writing them on OK.
#include "tools/settings/TuneboxApp.h"

#include <gtest/gtest.h>

#include "platform/dialogs/Dialogs.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMaker = "Software\\Corvane";

class TuneboxTest : public ::testing::Test {
protected:
    void Set(const char* name, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMaker, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
        RegCloseKey(key);
    }
    // The value's bytes as text, or nullopt when it is missing.
    std::optional<std::string> Get(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMaker, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        char buffer[64] = {};
        DWORD size = sizeof buffer;
        const LONG result = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return std::nullopt;
        return std::string(buffer, size);
    }
    // Runs Tunebox; `step` acts on the main dialog once it is open.
    void Run(platform::DialogScript::Step step) {
        platform::DialogScript script;
        script.Then(IDD_TUNEBOX_DIALOG, [&](HWND dialog) {
            for (int id : {IDC_DISABLE_AUTORESIZE, IDC_DISABLE_WING, IDC_DISABLE_AUTOPLAY, IDC_DISABLE_DIRECTSOUND})
                shown.push_back(IsDlgButtonChecked(dialog, id) == BST_CHECKED);
            step(dialog);
        });
        CTuneboxApp app;
        EXPECT_EQ(AfxWinMain(app), 0);
        EXPECT_EQ(script.StepsLeft(), 0u);
    }
    static void Press(HWND dialog, int id) { platform::ClickDlgItem(dialog, id); }
    // Runs Tunebox, its main dialog sending itself the About command and then cancelled; `step`
    // acts on the About dialog. Answers the dialogs opened, in order.
    std::vector<UINT> RunAbout(platform::DialogScript::Step step) {
        platform::DialogScript script;
        script
            .Then(IDD_TUNEBOX_DIALOG,
                  [](HWND dialog) {
                      SendMessage(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
                      Press(dialog, IDCANCEL);
                  })
            .Then(IDD_ABOUTBOX, std::move(step));
        CTuneboxApp app;
        EXPECT_EQ(AfxWinMain(app), 0);
        EXPECT_EQ(script.StepsLeft(), 0u);
        return script.Opened();
    }

    platform::ScopedTestMachine machine;
    platform::HeadlessSession session;
    std::vector<bool> shown; // the boxes as the dialog opened: auto resize, WinG, AutoPlay, DirectSound
};

// What a value reads as, and what reading leaves behind (the dialog cancelled).
TEST_F(TuneboxTest, ReadCreateTable) {
    const std::string twenty = "Off" + std::string(17, '.');    // the most a read takes
    const std::string twentyOne = "Off" + std::string(18, '.'); // one byte too many: the read fails
    const std::string tooLong = "Off and a lot more text";      // 23 bytes
    struct Case {
        std::optional<std::string> stored; // nullopt: missing
        bool off;
        std::optional<std::string> after;
    } cases[] = {
        {std::nullopt, false, "On"},
        {"On", false, "On"},
        {"Off", true, "Off"},
        {"OFF", true, "OFF"},
        {"off by default", true, "off by default"},
        {"Of", false, "Of"},
        {"No", false, "No"},
        {"", false, ""},
        {twenty, true, twenty},
        // Longer than the 20 bytes read: the read fails, and the value becomes "On" as a missing
        // one does.
        {twentyOne, false, "On"},
        {tooLong, false, "On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)"));
        RegDeleteKey(HKEY_LOCAL_MACHINE, kMaker);
        if (c.stored)
            for (const char* name : {"AutoResize", "WinG", "DirectSound"})
                Set(name, *c.stored);
        shown.clear();
        Run([](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_EQ(shown, (std::vector<bool>{c.off, c.off, false, c.off}));
        for (const char* name : {"AutoResize", "WinG", "DirectSound"})
            EXPECT_EQ(Get(name), c.after) << name;
        EXPECT_EQ(Get("Disable AutoPlay"), std::nullopt);
    }
}

// OK writes all four switches as the boxes show them: "Off" and "On" without their terminator,
// "Disable AutoPlay" created empty or deleted.
TEST_F(TuneboxTest, OkWritesTheFourSwitches) {
    Set("WinG", "Off");
    Set("Disable Autoplay", "");
    Run([](HWND dialog) {
        Press(dialog, IDC_DISABLE_AUTORESIZE);
        Press(dialog, IDC_DISABLE_WING);
        Press(dialog, IDC_DISABLE_AUTOPLAY);
        Press(dialog, IDC_DISABLE_DIRECTSOUND);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(Get("AutoResize"), "Off");
    EXPECT_EQ(Get("WinG"), "On");
    EXPECT_EQ(Get("DirectSound"), "Off");
    EXPECT_EQ(Get("Disable AutoPlay"), std::nullopt);

    shown.clear();
    Run([](HWND dialog) {
        Press(dialog, IDC_DISABLE_AUTOPLAY);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(Get("Disable AutoPlay"), "");
    EXPECT_EQ(Get("AutoResize"), "Off");

    // Cancel leaves "Disable AutoPlay" as it was.
    Run([](HWND dialog) {
        Press(dialog, IDC_DISABLE_AUTOPLAY);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(Get("Disable AutoPlay"), "");
}

// The system menu holds the window's Close, a separator and the About command; choosing About from
// it as a person does (Alt+Space, then a click on the item) opens the About dialog.
TEST_F(TuneboxTest, SystemMenuOffersAboutWhichOpensTheAboutDialog) {
    platform::DialogScript script;
    std::vector<std::pair<UINT, std::string>> items;
    HWND main = nullptr;
    script
        .Then(IDD_TUNEBOX_DIALOG,
              [&](HWND dialog) {
                  main = dialog;
                  HMENU menu = GetSystemMenu(dialog, FALSE);
                  for (int i = 0; i < GetMenuItemCount(menu); ++i)
                      items.emplace_back(GetMenuItemID(menu, i), GetMenuStringText(menu, static_cast<UINT>(i), MF_BYPOSITION));
                  platform::PressAltKey(VK_SPACE);
                  // Once the menu shows under the caption: a click on its third item (below Close
                  // and the separator).
                  SetTimer(dialog, 77, 10, [](HWND d, UINT, UINT_PTR id, DWORD) {
                      KillTimer(d, id);
                      RECT popup{};
                      ASSERT_NE(platform::MenuPopupWindow(), nullptr);
                      GetWindowRect(platform::MenuPopupWindow(), &popup);
                      RECT caption{};
                      GetWindowRect(d, &caption);
                      EXPECT_EQ(popup.top - caption.top, platform::kDialogFrame + platform::kDialogCaptionHeight);
                      platform::InputMouseButton(platform::MouseButton::Left, true, popup.left + 20, popup.top + 2 + 18 + 8 + 9);
                      platform::InputMouseButton(platform::MouseButton::Left, false, popup.left + 20, popup.top + 2 + 18 + 8 + 9);
                  });
              })
        .Then(IDD_ABOUTBOX, [&](HWND about) {
            EXPECT_EQ(platform::MenuPopupWindow(), nullptr) << "the menu went when its item was chosen";
            Press(about, IDOK);
            PostMessage(main, WM_COMMAND, IDCANCEL, 0);
        });
    CTuneboxApp app;
    EXPECT_EQ(AfxWinMain(app), 0);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{IDD_TUNEBOX_DIALOG, IDD_ABOUTBOX}));
    const std::vector<std::pair<UINT, std::string>> expected = {
        {static_cast<UINT>(SC_CLOSE), "&Close\tAlt+F4"}, {0u, ""}, {IDM_ABOUTBOX, "&About Tunebox..."}};
    EXPECT_EQ(items, expected);
}

// Escape while the system menu is down closes only the menu: the dialog stays and takes the next
// Escape as its Cancel.
TEST_F(TuneboxTest, EscapeInTheSystemMenuClosesOnlyTheMenu) {
    static bool menuShown, menuGone, dialogStayed;
    menuShown = menuGone = dialogStayed = false;
    platform::DialogScript script;
    script.Then(IDD_TUNEBOX_DIALOG, [](HWND dialog) {
        platform::PressAltKey(VK_SPACE);
        // Keys go where they are aimed when pressed: Escape once the menu shows.
        SetTimer(dialog, 77, 10, [](HWND d, UINT, UINT_PTR id, DWORD) {
            KillTimer(d, id);
            menuShown = platform::MenuPopupWindow() != nullptr;
            platform::PressKey(VK_ESCAPE);
            SetTimer(d, 78, 10, [](HWND still, UINT, UINT_PTR again, DWORD) {
                KillTimer(still, again);
                menuGone = platform::MenuPopupWindow() == nullptr;
                dialogStayed = IsWindowVisible(still) != FALSE;
                platform::PressKey(VK_ESCAPE);
            });
        });
    });
    CTuneboxApp app;
    EXPECT_EQ(AfxWinMain(app), 0);
    EXPECT_EQ(script.Opened(), (std::vector<UINT>{IDD_TUNEBOX_DIALOG}));
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(menuGone);
    EXPECT_TRUE(dialogStayed) << "the first Escape closed the dialog";
}

// The About dialog shows the program's icon (128) beside its version: an icon control sized to the
// icon, and the icon's pixels in the picture of the dialog.
TEST_F(TuneboxTest, AboutDialogShowsTheProgramsIcon) {
    std::string iconName;
    DWORD iconKind = 0;
    RECT iconRect{};
    platform::Surface8 shot;
    RunAbout([&](HWND about) {
        HWND icon = GetDlgItem(about, IDC_ABOUT_ICON);
        ASSERT_NE(icon, nullptr);
        iconName = platform::DlgItemText(about, IDC_ABOUT_ICON);
        iconKind = GetWindowStyle(icon) & SS_TYPEMASK;
        GetWindowRect(icon, &iconRect);
        session.DispatchPending();
        RECT r{};
        GetWindowRect(about, &r);
        shot = platform::ScreenShot(r.left, r.top, r.right, r.bottom);
        Press(about, IDOK);
    });
    EXPECT_EQ(iconKind, SS_ICON);
    EXPECT_EQ(iconName, "#128");
    EXPECT_EQ(iconRect.right - iconRect.left, 16);
    EXPECT_EQ(iconRect.bottom - iconRect.top, 16);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "tunebox-about", shot), "");
}

TEST_F(TuneboxTest, AboutCommandOpensTheAboutDialogOverTheMainOne) {
    bool mainOpenBehind = false;
    std::string version;
    std::string menuText;
    const std::vector<UINT> opened = RunAbout([&](HWND about) {
        mainOpenBehind = platform::FindOpenDialog(IDD_TUNEBOX_DIALOG) != nullptr;
        version = platform::DlgItemText(about, IDC_ABOUT_VERSION);
        EXPECT_TRUE(platform::FindResourceString(IDS_ABOUTBOX, &menuText)); // while the program's resources stand
        Press(about, IDOK);
    });
    EXPECT_EQ(opened, (std::vector<UINT>{IDD_TUNEBOX_DIALOG, IDD_ABOUTBOX}));
    EXPECT_TRUE(mainOpenBehind);
    EXPECT_EQ(version, "Tunebox Version 1.0");
    EXPECT_EQ(menuText, "&About Tunebox...");
}

} // namespace
