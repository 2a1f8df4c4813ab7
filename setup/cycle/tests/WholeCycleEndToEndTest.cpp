// The whole life of the product on one machine: installed from the disc, the game started through
// the launcher's shortcut, a switch changed with the settings utility, and everything removed
// again. The programs the shortcuts start run here in this process, each as its program's main
// would run it; the game itself is a stand-in (the emulated D:\TSQ\TSQ.EXE), whose start through
// the launcher is what is checked.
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

namespace {

const std::string kInstalled = "C:\\Program Files\\Corvane\\Tessary";
const std::string kMenu = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";

class WholeCycleEndToEnd : public UninstallerTest {};

TEST_F(WholeCycleEndToEnd, InstallPlayChangeASettingUninstall) {
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    platform::ScopedDesktopEntryFolder scopedEntries(entries);
    PrepareLivedInMachine();
    WriteSampleDisc();
    const std::string treeBefore = ListTree("C:");
    const std::string registryBefore = RegistryText();

    // The disc's AutoPlay starts the installer.
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    EXPECT_EQ(RunSetstone(), 0);
    ASSERT_TRUE(Exists(kInstalled + "\\Lanthorn.exe"));

    // The Start Menu's "Tessary" starts the launcher, which finds the disc in D: and starts the game.
    const platform::ProcessStart lanthorn = StartShortcut(kMenu + "\\Tessary.lnk");
    EXPECT_EQ(lanthorn.program, "lanthorn");
    EXPECT_EQ(lanthorn.arguments, "*Tessary* *the Tessary disc* *~:\\TSQ\\TSQ.EXE*");
    machine->SetModuleFileName(lanthorn.moduleFileName);
    {
        CLanthornApp app(lanthorn.arguments);
        EXPECT_EQ(AfxWinMain(app), 0);
    }
    ASSERT_FALSE(launcher->Starts().empty());
    EXPECT_EQ(launcher->Starts().back().program, "tsq");
    EXPECT_EQ(launcher->Starts().back().commandLine, "D:\\TSQ\\TSQ.EXE");

    // "Tessary Settings" starts the settings utility: AutoPlay and DirectSound are switched off.
    const platform::ProcessStart tunebox = StartShortcut(kMenu + "\\Settings.lnk");
    EXPECT_EQ(tunebox.program, "tunebox");
    machine->SetModuleFileName(tunebox.moduleFileName);
    {
        platform::DialogScript script;
        script.Then(IDD_TUNEBOX_DIALOG, [](HWND dialog) {
            platform::ClickDlgItem(dialog, IDC_DISABLE_AUTOPLAY);
            platform::ClickDlgItem(dialog, IDC_DISABLE_DIRECTSOUND);
            platform::ClickDlgItem(dialog, IDOK);
        });
        CTuneboxApp app;
        EXPECT_EQ(AfxWinMain(app), 0);
        EXPECT_EQ(script.StepsLeft(), 0u);
    }
    EXPECT_EQ(Text("Software\\Corvane", "DirectSound"), "Off");
    EXPECT_EQ(Text("Software\\Corvane", "AutoResize"), "On");
    EXPECT_EQ(Text("Software\\Corvane", "Disable AutoPlay"), "");

    // The disc inserted again: AutoPlay's installer finds the product installed and, AutoPlay being
    // switched off, starts nothing.
    const size_t starts = launcher->Starts().size();
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_EQ(launcher->Starts().size(), starts);

    // Add/Remove Programs starts the uninstaller with the command line the script registered.
    std::string module;
    std::string arguments;
    ASSERT_TRUE(platform::ResolveCommandLine(
        Text("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessary", "UninstallString"), &module, &arguments));
    machine->SetModuleFileName(module);
    Answer(IDYES); // remove Tessary
    Answer(IDYES); // delete the shared library nothing needs any more
    Answer(IDNO);  // no restart now
    Answer(IDOK);  // complete
    EXPECT_EQ(RunClearstone(arguments), 0);
    EXPECT_EQ(Boxes().size(), 4u);

    // As before, the switches included (the maker's key went with the last product), apart from
    // the running uninstaller, which the next start of Windows deletes.
    EXPECT_EQ(RegistryText(), registryBefore);
    for (const char* link : {"\\Tessary.lnk", "\\Uninstall.lnk", "\\Settings.lnk"})
        EXPECT_FALSE(platform::HostPathExists(platform::DesktopEntryPath(kMenu + link))) << link;
    platform::SimulateRestart();
    std::string expected = treeBefore;
    expected.insert(expected.find("dir  -- C:\\Program Files\\Paint\n"),
                    "dir  -- C:\\Program Files\\Corvane\ndir  -- " + kInstalled + "\n");
    expected += "file -- C:\\WINDOWS\\WinInit.bak [[rename]\r\nNUL=" + kInstalled + "\\Clearstone.exe\r\n]\n";
    EXPECT_EQ(ListTree("C:"), expected);
    platform::RemoveHostTree(entries);
}

} // namespace
