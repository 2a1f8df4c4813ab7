// A whole installation through the installer's real windows, headless: the background window with
// the splash picture, the destination dialog, the progress window and the final dialog.
#include "setup/installer/SetstoneWindows.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/gdi/Screen.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Process.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/ImageCompare.h"

#include <string>

namespace install_windows_test {

namespace {

constexpr const char* kScript = "SplashScreenTitle Welcome to Tessary!;\r\n"
                                "SplashScreenArtBmp D:\\Crvsetup\\bkgnd.bmp;\r\n"
                                "SplashScreenArtPos 50, 0;\r\n"
                                "ProductName Tessary;\r\n"
                                "ProductVersion 1.0;\r\n"
                                "ProductExe TSQ;\r\n"
                                "ProductDir Tessary;\r\n"
                                "ProductSize 2000;\r\n"
                                "WelcomeDialogTitle Tessary Setup;\r\n"
                                "WelcomeDialog;\r\n"
                                "File [SourceDrive]\\TSQ\\TSQ.EXE, [InstallDir]\\[ProductDir]\\[ProductExe].exe;\r\n"
                                "FinalText \"Tessary is ready.\";\r\n"
                                "FinalItem Play, [InstallDir]\\[ProductDir]\\[ProductExe].exe, \"Play Tessary now\", K;\r\n";

class InstallWindowsEndToEnd : public InstallerTest {
protected:
    InstallWindowsEndToEnd() {
        WriteScript(kScript);
        platform::EmulatedExecutable exe;
        exe.program = "tsq";
        WriteFile("D:\\TSQ\\TSQ.EXE", "");
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        platform::WriteEmulatedExecutable("D:\\TSQ\\TSQ.EXE", exe);
        // The splash picture: 100 x 60 of one colour outside the static ones.
        CDIB splash;
        EXPECT_TRUE(splash.Create(100, 60));
        splash.GetColorTable()[50] = RGBQUAD{40, 160, 220, 0};
        std::fill(splash.GetBits(), splash.GetBits() + 100 * 60, 50);
        EXPECT_TRUE(splash.Save("D:\\Crvsetup\\bkgnd.bmp"));
    }
    CSetstoneWindows windows;
};

TEST_F(InstallWindowsEndToEnd, TheUserSeesTheSplashChoosesTheFolderAndLeavesTheFinalDialog) {
    platform::DialogScript script;
    platform::RGBColor splashColour;
    std::string backgroundTitle, destinationTitle, finalText;
    int finalButtons = 0;
    HWND progress = nullptr;
    script
        .Then(IDD_DESTINATION,
              [&](HWND dialog) {
                  session.DispatchPending(); // the background window paints behind the dialog
                  ASSERT_NE(windows.Background(), nullptr);
                  backgroundTitle = GetWindowTextString(windows.Background()->GetSafeHwnd());
                  // (640 - 100) x 50 / 100 = 270; 0 x ... - 20 = -20: rows 0 to 39 show.
                  splashColour = platform::HardwarePalette()[platform::ScreenSurface().At(270, 0)];
                  destinationTitle = GetWindowTextString(dialog);
                  Answer(IDOK); // the folder C:\Program Files is made
                  platform::PressKey(VK_RETURN);
              })
        .Then(IDD_PROGRESS, [&](HWND dialog) { progress = dialog; })
        .Then(IDD_FINAL, [&](HWND dialog) {
            finalText = platform::DlgItemText(dialog, IDC_FINAL_TEXT);
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                finalButtons += CBmpBtn::FromHandle(child) ? 1 : 0;
            EXPECT_EQ(platform::FindOpenDialog(IDD_PROGRESS), nullptr); // the final dialog replaced it
            platform::PressKey(VK_ESCAPE);
        });
    Answer(IDOK); // the final dialog's item picture Play.bmp is missing
    CSetstoneApp app(windows, "");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(backgroundTitle, "Welcome to Tessary!");
    EXPECT_EQ(splashColour, (platform::RGBColor{220, 160, 40}));
    EXPECT_EQ(destinationTitle, "Tessary Setup");
    EXPECT_EQ(finalText, "Tessary is ready.");
    EXPECT_EQ(finalButtons, 1);
    EXPECT_NE(progress, nullptr);
    EXPECT_FALSE(IsWindow(progress));
    EXPECT_TRUE(platform::FileExists("C:\\Program Files\\Tessary\\TSQ.exe"));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "The specified path [C:\\Program Files] does not exist.  Is it OK to create it?");
    EXPECT_EQ(Boxes()[1].text, "Failed to load file D:\\Crvsetup\\Play.bmp!"); // looked for beside the script
    // Cleaned up: no window is left.
    EXPECT_EQ(windows.Background(), nullptr);
    EXPECT_EQ(windows.Progress(), nullptr);
}

TEST_F(InstallWindowsEndToEnd, AFolderTypedIntoTheDestinationIsWhereTheProductGoes) {
    machine.MountFolder('E', DRIVE_FIXED, "games", uint64_t{50000000});
    platform::DialogScript script;
    std::string offered, typed;
    script
        .Then(IDD_DESTINATION,
              [&](HWND dialog) {
                  offered = platform::DlgItemText(dialog, IDC_FOLDER);
                  // The edit has the focus with its text selected: typing replaces it, a mistake
                  // is mended with the backspace key.
                  platform::TypeText("E:\\Kid's Gamez");
                  platform::PressKey(VK_BACK);
                  platform::TypeText("s\\");
                  session.DispatchPending();
                  typed = platform::DlgItemText(dialog, IDC_FOLDER);
                  Answer(IDOK); // make the folder
                  platform::PressKey(VK_RETURN);
              })
        .Then(IDD_PROGRESS, [](HWND) {})
        .Then(IDD_FINAL, [](HWND) { platform::PressKey(VK_ESCAPE); });
    Answer(IDOK); // Play.bmp is missing
    CSetstoneApp app(windows, "");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(script.StepsLeft(), 0u);
    EXPECT_EQ(offered, "C:\\Program Files");
    EXPECT_EQ(typed, "E:\\Kid's Games\\");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].text, "The specified path [E:\\Kid's Games] does not exist.  Is it OK to create it?");
    EXPECT_TRUE(platform::FileExists("E:\\Kid's Games\\Tessary\\TSQ.exe"));
    EXPECT_FALSE(platform::FileExists("C:\\Program Files\\Tessary\\TSQ.exe"));
}

TEST_F(InstallWindowsEndToEnd, CancellingTheDestinationEndsTheRunWithNothingInstalled) {
    platform::DialogScript script;
    script.Then(IDD_DESTINATION, [](HWND) { platform::PressKey(VK_ESCAPE); });
    CSetstoneApp app(windows, "");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(platform::FileExists("C:\\Program Files\\Tessary\\TSQ.exe"));
    EXPECT_EQ(windows.Background(), nullptr);
}

TEST_F(InstallWindowsEndToEnd, AnUnreadableSplashIsReportedAndTheRunGoesOn) {
    WriteFile("D:\\Crvsetup\\bkgnd.bmp", "BM this is no picture");
    platform::DialogScript script;
    script.Then(IDD_DESTINATION, [](HWND) { platform::PressKey(VK_ESCAPE); });
    Answer(IDOK);
    Answer(IDOK);
    CSetstoneApp app(windows, "");
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Failed to load file.");
    EXPECT_EQ(Boxes()[1].text, "Unable to open D:\\Crvsetup\\bkgnd.bmp!");
}

class InstallWindowsGolden : public InstallWindowsEndToEnd {
protected:
    static platform::Surface8 ShotOf(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return platform::ScreenShot(r.left, r.top, r.right, r.bottom);
    }
};

// The progress window with the setup disk icon beside its status, and the final dialog with its
// black dividing line under the text and the item's picture button above Exit.
TEST_F(InstallWindowsGolden, ProgressAndFinalDialogs) {
    // The Play button's picture: a green disc on the ground colour 0 that takes the face colour.
    CDIB play;
    ASSERT_TRUE(play.Create(40, 40));
    play.GetColorTable()[0] = RGBQUAD{255, 0, 255, 0};
    play.GetColorTable()[1] = RGBQUAD{40, 160, 40, 0};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            play.GetBits()[y * 40 + x] = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 300 ? 1 : 0;
    // It lies beside the script on the disc, while the installer runs in another folder (as it
    // does when the launcher starts it).
    {
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        ASSERT_TRUE(play.Save("D:\\Crvsetup\\Play.bmp"));
    }
    SetCurrentDirectory("C:\\");

    platform::DialogScript script;
    platform::Surface8 progress, final;
    HWND icon = nullptr;
    script.Then(IDD_DESTINATION, [&](HWND) {
        Answer(IDOK);
        platform::PressKey(VK_RETURN);
    });
    script.Then(IDD_PROGRESS, [&](HWND dialog) {
        icon = GetDlgItem(dialog, IDC_PROGRESS_ICON);
        SetDlgItemText(dialog, IDC_STATUS, "Copying TSQ.EXE");
        session.DispatchPending();
        progress = ShotOf(dialog);
    });
    script.Then(IDD_FINAL, [&](HWND dialog) {
        session.DispatchPending();
        final = ShotOf(dialog);
        platform::PressKey(VK_ESCAPE);
    });
    CSetstoneApp app(windows, "");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(script.StepsLeft(), 0u);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(Boxes().size(), 1u); // only the question for the new folder: Play.bmp was found
    EXPECT_EQ(Boxes()[0].text, "The specified path [C:\\Program Files] does not exist.  Is it OK to create it?");
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "installer-progress", progress), "");
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "installer-final", final), "");
}

} // namespace

} // namespace install_windows_test
