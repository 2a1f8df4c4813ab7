// The product's own disc, as the build makes it: its Version.txt and Crvsetup folder copied into
// drive D:, installed with its own Product.Dat, the game reached through the Start Menu's launcher
// shortcut (the launcher starts the installer from the disc, which finds the product installed and
// starts the game), a switch changed with the settings utility, and everything removed again.
#include "setup/uninstaller/tests/support/SampleProduct.h"
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Process.h"
#include "platform/machine/Restart.h"
#include "platform/machine/ShellLink.h"
#include "platform/testing/DialogDriver.h"
#include "tools/launcher/LanthornApp.h"
#include "tools/settings/TuneboxApp.h"

#include <string>
#include <vector>

namespace stand_in_disc_cycle_test {
namespace {

const std::string kInstalled = "C:\\Program Files\\Corvane\\Tessary";
const std::string kMenu = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";

class StandInDiscCycleEndToEnd : public UninstallerTest {
protected:
    // Copies the built disc's setup files into the fixture's D:.
    void CopyStandInDisc() {
        const std::string disc = TSQ_DISC_DIR;
        ASSERT_TRUE(platform::HostPathExists(disc + "/Crvsetup/Product.Dat"))
            << disc << " holds no built disc (the build's disc target makes it)";
        Copy(disc + "/Version.txt", "D:\\Version.txt");
        for (const std::string& name : platform::ListHostDirectory(disc + "/Crvsetup", false))
            Copy(disc + "/Crvsetup/" + name, "D:\\Crvsetup\\" + name);
    }
    void Copy(const std::string& host, const std::string& path) {
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        platform::SafeSaveBytes(path, platform::ReadHostFile(host));
    }
    // The game through the Start Menu: the launcher finds the disc and starts the installed game;
    // answers what it started.
    platform::ProcessStart PlayThroughTheLauncher() {
        const platform::ProcessStart lanthorn = StartShortcut(kMenu + "\\Tessary.lnk");
        EXPECT_EQ(lanthorn.program, "lanthorn");
        machine->SetModuleFileName(lanthorn.moduleFileName);
        const size_t starts = launcher->Starts().size();
        {
            CLanthornApp app(lanthorn.arguments);
            EXPECT_EQ(AfxWinMain(app), 0);
        }
        return launcher->Starts().size() > starts ? launcher->Starts().back() : platform::ProcessStart{};
    }
};

TEST_F(StandInDiscCycleEndToEnd, InstallPlayChangeASettingUninstall) {
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    platform::ScopedDesktopEntryFolder scopedEntries(entries);
    PrepareLivedInMachine();
    CopyStandInDisc();
    const std::string treeBefore = ListTree("C:");
    const std::string registryBefore = RegistryText();

    // AutoPlay starts the installer from the disc; the user takes the offered folder.
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_EQ(host.splashLoads, std::vector<std::string>{"D:\\Crvsetup\\bkgnd.bmp"});
    for (const char* file : {"\\TSQ.EXE", "\\Lanthorn.exe", "\\Tunebox.exe", "\\wait.ani", "\\Product.Dat"})
        EXPECT_TRUE(Exists(kInstalled + file)) << file;
    EXPECT_TRUE(Exists("C:\\WINDOWS\\Clearstone.exe"));
    EXPECT_EQ(Text("Software\\Corvane\\Tessary\\1.0", "Install Path"), kInstalled + "\\TSQ.EXE");
    EXPECT_EQ(Text("Software\\Corvane\\Tessary\\1.0", "Resource Path"), "D:");

    // The Start Menu's "Tessary": the launcher finds the disc and starts the installed game.
    const platform::ProcessStart game = PlayThroughTheLauncher();
    EXPECT_EQ(game.program, "tsq");
    EXPECT_EQ(game.moduleFileName, kInstalled + "\\TSQ.EXE");
    // The game keeps its settings beside the installed keys once it has run.
    SetText("Software\\Corvane\\Tessary\\General", "Current User", "Anna");
    MakeKey("Software\\Corvane\\Tessary\\Special", REG_OPTION_NON_VOLATILE);

    // The settings utility switches DirectSound off; the game reads it from there at its next start.
    const platform::ProcessStart tunebox = StartShortcut(kMenu + "\\Settings.lnk");
    EXPECT_EQ(tunebox.program, "tunebox");
    machine->SetModuleFileName(tunebox.moduleFileName);
    {
        platform::DialogScript script;
        script.Then(IDD_TUNEBOX_DIALOG, [](HWND dialog) {
            platform::ClickDlgItem(dialog, IDC_DISABLE_DIRECTSOUND);
            platform::ClickDlgItem(dialog, IDOK);
        });
        CTuneboxApp app;
        EXPECT_EQ(AfxWinMain(app), 0);
        EXPECT_EQ(script.StepsLeft(), 0u);
    }
    EXPECT_EQ(Text("Software\\Corvane", "DirectSound"), "Off");
    EXPECT_EQ(PlayThroughTheLauncher().program, "tsq");

    // AutoPlay switched off keeps the disc from starting anything, but the Start Menu's entry
    // still starts the game.
    machine->SetModuleFileName(tunebox.moduleFileName);
    {
        platform::DialogScript script;
        script.Then(IDD_TUNEBOX_DIALOG, [](HWND dialog) {
            platform::ClickDlgItem(dialog, IDC_DISABLE_AUTOPLAY);
            platform::ClickDlgItem(dialog, IDOK);
        });
        CTuneboxApp app;
        EXPECT_EQ(AfxWinMain(app), 0);
    }
    const platform::ProcessStart played = PlayThroughTheLauncher();
    EXPECT_EQ(played.program, "tsq");
    EXPECT_EQ(played.moduleFileName, kInstalled + "\\TSQ.EXE");

    // "Remove Tessary" starts the uninstaller with the installed folder.
    const platform::ProcessStart clearstone = StartShortcut(kMenu + "\\Remove Tessary.lnk");
    EXPECT_EQ(clearstone.program, "clearstone");
    EXPECT_EQ(clearstone.arguments, "\"" + kInstalled + "\"");
    machine->SetModuleFileName(clearstone.moduleFileName);
    Answer(IDYES); // remove Tessary
    Answer(IDNO);  // no restart now
    Answer(IDOK);  // complete
    EXPECT_EQ(RunClearstone(clearstone.arguments), 0);
    EXPECT_EQ(BoxTexts().size(), 3u);

    // As before, the switches and the game's settings included (the maker's key went with its last
    // product), apart from the running uninstaller, which the next start of Windows deletes.
    EXPECT_EQ(RegistryText(), registryBefore);
    for (const char* link : {"\\Tessary.lnk", "\\Settings.lnk", "\\Remove Tessary.lnk"})
        EXPECT_FALSE(platform::HostPathExists(platform::DesktopEntryPath(kMenu + link))) << link;
    EXPECT_TRUE(Exists("C:\\WINDOWS\\Clearstone.exe"));
    platform::SimulateRestart();
    std::string expected = treeBefore;
    expected += "file -- C:\\WINDOWS\\WinInit.bak [[rename]\r\nNUL=C:\\WINDOWS\\Clearstone.exe\r\n]\n";
    EXPECT_EQ(ListTree("C:"), expected);
    platform::RemoveHostTree(entries);
}

} // namespace
} // namespace stand_in_disc_cycle_test
