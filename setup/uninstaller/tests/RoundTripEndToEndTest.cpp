// Installing the sample product and removing it again leaves drive C: and the registry as they
// were, apart from the uninstaller's own file, which goes at the next start of Windows.
#include "setup/uninstaller/tests/support/SampleProduct.h"
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Process.h"
#include "platform/machine/Restart.h"
#include "platform/machine/ShellLink.h"

#include <string>
#include <vector>

namespace {

class RoundTripEndToEnd : public UninstallerTest {};

TEST_F(RoundTripEndToEnd, InstallThenUninstallRestoresTheMachine) {
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    platform::ScopedDesktopEntryFolder scopedEntries(entries);
    PrepareLivedInMachine();
    WriteSampleDisc();
    const std::string treeBefore = ListTree("C:");
    const std::string registryBefore = RegistryText();

    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_EQ(Boxes().size(), 0u);
    const std::string folder = "C:\\Program Files\\Corvane\\Tessary";
    ASSERT_TRUE(Exists(folder + "\\TSQ.exe"));
    ASSERT_TRUE(Exists("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Tessary.lnk"));
    EXPECT_NE(RegistryText(), registryBefore);
    const std::vector<std::string> desktopEntries = {
        platform::DesktopEntryPath("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Tessary.lnk"),
        platform::DesktopEntryPath("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary\\Uninstall.lnk")};
    for (const std::string& entry : desktopEntries)
        EXPECT_TRUE(platform::HostPathExists(entry)) << entry;

    // Windows starts the uninstaller with the command line the script registered.
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadValue("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessary", "UninstallString", &type, &bytes));
    std::string module;
    std::string arguments;
    ASSERT_TRUE(platform::ResolveCommandLine(std::string(bytes.begin(), bytes.end()), &module, &arguments));
    EXPECT_EQ(module, folder + "\\Clearstone.exe");
    EXPECT_EQ(arguments, "\"" + folder + "\"");
    WriteFile(folder + "\\Data\\old.sav", "a saved game the product made");
    machine->SetModuleFileName(module);
    Answer(IDYES); // remove Tessary
    Answer(IDYES); // the shared library is no longer needed: delete it
    Answer(IDNO);  // no restart now
    Answer(IDOK);  // complete
    EXPECT_EQ(RunClearstone(arguments), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Are you sure you want to uninstall Tessary?",
                              "It appears that \"CRVSND.DLL\" is no longer needed by any program on your system.\n"
                              "Shall I delete it?",
                              "To complete the uninstallation, you need to restart Windows 95;\nWould you like to do that now?",
                              "Uninstallation is complete.",
                          }));

    // The registry is as it was; so are the desktop's application menu and drive C:, apart from the
    // running uninstaller, whose deletion waits for the restart.
    EXPECT_EQ(RegistryText(), registryBefore);
    for (const std::string& entry : desktopEntries)
        EXPECT_FALSE(platform::HostPathExists(entry)) << entry;
    const std::string self =
        "file -- " + folder + "\\Clearstone.exe [TSQ-PROGRAM 1\r\nprogram clearstone\r\nversion 1.0.0.0\r\n]\n";
    const std::string winInit = "file -- C:\\WINDOWS\\WinInit.ini [[rename]\r\nNUL=" + folder + "\\Clearstone.exe\r\n]\n";
    std::string expected = treeBefore;
    const std::string paint = "dir  -- C:\\Program Files\\Paint\n";
    expected.insert(expected.find(paint), "dir  -- C:\\Program Files\\Corvane\ndir  -- " + folder + "\n" + self);
    expected += winInit; // the last name in C:\WINDOWS
    EXPECT_EQ(ListTree("C:"), expected);

    // The next start of Windows deletes the uninstaller.
    platform::SimulateRestart();
    EXPECT_FALSE(Exists(folder + "\\Clearstone.exe"));
    // Windows' restart deletes files only: the product's emptied folder is what is left.
    EXPECT_TRUE(Exists(folder));
    EXPECT_EQ(RegistryText(), registryBefore);
    platform::RemoveHostTree(entries);
}

} // namespace
