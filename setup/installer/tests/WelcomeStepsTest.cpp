// The welcome, disk, final and child-desktop steps, and the Start Menu and registry-entry steps.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/ShellLink.h"

#include <string>
#include <vector>

namespace welcome_steps_test {

namespace {

constexpr const char* kHeader = "ProductName Tessary;\nProductVersion 1.0;\nProductDir Tessary;\nProductExe TSQ;\n";
constexpr const char* kMenu = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";

class WelcomeStepsTest : public InstallerTest {
protected:
    // Queues the answers before the run starts, because the boxes come up while RunSetstone is
    // working and take them in order. A second call in the same test finds the registry, the
    // drives, the list of boxes and the host as the first left them.
    int Run(const std::string& body, std::vector<int> answers = {}, const std::string& commandLine = {}) {
        WriteScript(std::string(kHeader) + body);
        for (int answer : answers)
            Answer(answer);
        return RunSetstone(commandLine);
    }
    // Returns the value's bytes as stored, whatever the type, so it serves hex values as well as
    // text; a stored terminating null would make the comparisons fail. A missing value gives
    // "(none)", which keeps it apart from an empty one.
    std::string Text(const std::string& key, const char* name) {
        DWORD type = 0;
        std::vector<uint8_t> data;
        if (!ReadValue(key, name, &type, &data))
            return "(none)";
        return std::string(data.begin(), data.end());
    }
};

TEST_F(WelcomeStepsTest, WelcomeOpensTheWindowsAndKeepsTheChosenFolder) {
    host.destination = "E:\\Kids";
    EXPECT_EQ(Run("SplashScreenArtBmp art.bmp;\nWelcomeDialog;\nRegistryEntry Corvane\\Tessary, Install Path, "
                  "[InstallDir]\\[ProductDir]\\[ProductExe].exe;\n"),
              0);
    EXPECT_EQ(host.splashLoads, (std::vector<std::string>{"art.bmp"}));
    EXPECT_EQ(host.backgroundWindows, 1);
    EXPECT_EQ(host.defaultFolders, (std::vector<std::string>{"C:\\Program Files"}));
    EXPECT_EQ(host.progressCaptions, (std::vector<std::string>{"Installing Tessary"}));
    EXPECT_EQ(host.statusLines, (std::vector<std::string>{"Making Registry Entry..."}));
    EXPECT_EQ(host.progressClosed, 1);
    EXPECT_EQ(Text("Software\\Corvane", "Default Home"), "E:\\Kids");
    EXPECT_EQ(Text("Software\\Corvane\\Tessary", "Install Path"), "E:\\Kids\\Tessary\\TSQ.exe");
    EXPECT_TRUE(Boxes().empty());
    // The next installation offers the folder chosen before.
    host = ScriptedHost();
    // The fresh host has no destination, so its dialog accepts the folder it is offered, and its
    // empty lists make E:\Kids the sole entry. The registry is not reset, so the earlier choice
    // can carry over.
    EXPECT_EQ(Run("WelcomeDialog;\n"), 0);
    EXPECT_EQ(host.defaultFolders, (std::vector<std::string>{"E:\\Kids"}));
}

// The destination dialog is given every file the script puts below the folder it asks for (the
// File lines after the welcome step), with the longest name the File step writes in the file's
// folder; reading them leaves the installation pass whole.
TEST_F(WelcomeStepsTest, WelcomeHandsTheDialogTheFilesBelowTheInstallFolder) {
    // Product.Dat is also the script's path, so Run replaces this x with the script, and the last
    // File line copies the script itself.
    for (const char* name : {"TSQ.EXE", "LONGSOURCE.EXE", "A.B", "Product.Dat"})
        WriteFile(std::string("D:\\Crvsetup\\") + name, "x");
    host.destination = "C:\\Kids";
    EXPECT_EQ(Run("File [SourceDrive]\\Crvsetup\\TSQ.EXE, [InstallDir]\\Early.exe;\n"
                  "WelcomeDialog;\n"
                  "File [SourceDrive]\\Crvsetup\\TSQ.EXE, [InstallDir]\\[ProductDir]\\TSQ.EXE;\n"
                  "File [SourceDrive]\\Crvsetup\\LONGSOURCE.EXE, [InstallDir]\\[ProductDir]\\Data\\L.EXE;\n"
                  "File [SourceDrive]\\Crvsetup\\A.B, [InstallDir]\\[ProductDir]\\A.B;\n"
                  "File [SourceDrive]\\Crvsetup\\TSQ.EXE, [WindowsDir]\\Elsewhere.exe;\n"
                  "File [SourceDrive]\\Crvsetup\\Product.Dat, [InstallDir]\\[ProductDir]\\Product.Dat;\n"),
              0);
    // Early.exe is absent because its line stands before the welcome step, Elsewhere.exe because
    // it goes outside the install folder. LONGSOURCE.EXE has 14 characters against 5 in L.EXE, and
    // A.tmp has 5 against 3 in A.B; TSQ.EXE and TSQ.tmp both have 7, and there the target's name
    // stays.
    EXPECT_EQ(host.installedFiles, (std::vector<std::string>{"\\Tessary\\TSQ.EXE", "\\Tessary\\Data\\LONGSOURCE.EXE",
                                                             "\\Tessary\\A.tmp", "\\Tessary\\Product.Dat"}));
    EXPECT_TRUE(Boxes().empty());
    // [InstallDir] takes the folder valid when a line runs: Early.exe lands in the default folder,
    // the later files in C:\Kids. They end up under the script's target names, not the longer ones
    // listed above.
    for (const char* file : {"C:\\Program Files\\Early.exe", "C:\\Kids\\Tessary\\TSQ.EXE", "C:\\Kids\\Tessary\\Data\\L.EXE",
                             "C:\\Kids\\Tessary\\A.B", "C:\\WINDOWS\\Elsewhere.exe", "C:\\Kids\\Tessary\\Product.Dat"})
        EXPECT_NE(GetFileAttributes(file), INVALID_FILE_ATTRIBUTES) << file;
}

TEST_F(WelcomeStepsTest, UnreadableSplashIsReportedAndCancelEndsTheRun) {
    host.splashReadable = false;
    host.cancelDestination = true;
    EXPECT_EQ(Run("WelcomeDialog;\nRegistryEntry Corvane\\After, Done, 1;\n", {IDOK}), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Unable to open bkgnd.bmp!");
    EXPECT_EQ(host.backgroundWindows, 1);
    EXPECT_TRUE(host.progressCaptions.empty());
    // Cancelling gives exit code 0 but stops the script there: the entry after the welcome step is
    // not made, and with no Corvane key at all, no default folder was saved either.
    EXPECT_FALSE(KeyExists("Software\\Corvane\\After"));
    EXPECT_FALSE(KeyExists("Software\\Corvane"));
    EXPECT_EQ(host.finalDialogs, 0);
    EXPECT_FALSE(ScriptCopyLeft());
}

TEST_F(WelcomeStepsTest, WithoutWelcomeNoWindowsAndNoStatus) {
    WriteFile("D:\\SRC\\A.TXT", "a");
    EXPECT_EQ(Run("File D:\\SRC\\A.TXT, [InstallDir]\\A.TXT;\n"), 0);
    EXPECT_EQ(host.backgroundWindows, 0);
    EXPECT_TRUE(host.statusLines.empty());
    EXPECT_EQ(host.progressClosed, 0);
    EXPECT_EQ(host.finalDialogs, 1);
    EXPECT_TRUE(platform::FileExists("C:\\Program Files\\A.TXT"));
}

// The disk prompt: the right disc passes silently; a wrong disc or none in the drive is asked for
// until it is right or the user cancels; a drive that does not exist is fatal. The disc changes
// while the destination dialog is up (the script copy is made by then), and the right one goes in
// when the user answers the first prompt.
TEST_F(WelcomeStepsTest, DiskPrompt) {
    const std::string prompt = "Please insert the disk labeled \"Tessary Disc\" into drive D:...";
    enum class Drive { Labelled, Empty, Missing };
    struct Case {
        const char* name;
        Drive drive;
        const char* label;
        bool rightOneComes;
        std::vector<int> answers;
        int exitCode;
        std::vector<std::string> texts;
    } cases[] = {
        {"the right disc", Drive::Labelled, "TESSARY", false, {}, 0, {}},
        {"the right disc, other letter case", Drive::Labelled, "tessary", false, {}, 0, {}},
        {"a wrong disc, then the right one", Drive::Labelled, "OTHER", true, {IDOK}, 0, {prompt}},
        {"no disc, then the right one", Drive::Empty, "", true, {IDOK}, 0, {prompt}},
        {"no disc, cancelled", Drive::Empty, "", false, {IDOK, IDCANCEL, IDOK}, 1, {prompt, prompt, "Setup cancelled!"}},
        {"a wrong disc, cancelled", Drive::Labelled, "OTHER", false, {IDCANCEL, IDOK}, 1, {prompt, "Setup cancelled!"}},
        {"no such drive", Drive::Missing, "", false, {IDOK}, 1, {"Cannot get volume info from D:\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture and the first ones succeed; their After key has to go, or a
        // cancelled case would still find it.
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, "TESSARY");
        WriteScript(std::string(kHeader) +
                    "WelcomeDialog;\nDisk TESSARY, Tessary Disc;\nRegistryEntry Corvane\\After, Done, 1;\n");
        // A new host also drops the hooks, so this comes before they are set. An onProgressFocus
        // left from an earlier case would put the right disc in during a case that expects none.
        host = ScriptedHost();
        host.onDestination = [&] {
            if (c.drive == Drive::Missing) {
                machine->UnmountDrive('D');
            } else if (c.drive == Drive::Empty) {
                // Mounting a separate folder and then deleting it on the host leaves a drive that
                // exists with nothing behind it, and spares the disc folder that holds the script.
                machine.MountFolder('D', DRIVE_CDROM, "tray", {}, {}, "TESSARY");
                platform::RemoveHostTree(machine.Root() + "/tray");
            } else {
                machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, c.label);
            }
        };
        if (c.rightOneComes)
            host.onProgressFocus = [&] { machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, "TESSARY"); };
        for (int answer : c.answers)
            Answer(answer);
        // The list of boxes grows over all the cases, so only the entries from here on belong to
        // this one.
        const size_t before = Boxes().size();
        EXPECT_EQ(RunSetstone(), c.exitCode);
        std::vector<std::string> texts;
        for (size_t i = before; i < Boxes().size(); ++i)
            texts.push_back(Boxes()[i].text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(KeyExists("Software\\Corvane\\After"), c.exitCode == 0);
        // The progress dialog gets the focus once for each prompt answered with OK. When the right
        // disc comes, that is 1. A cancelled run's last two texts are the cancelled prompt and
        // "Setup cancelled!", so three texts give 3 - 2 = 1 and two give 0.
        EXPECT_EQ(host.progressFocus, static_cast<int>(c.rightOneComes ? 1 : c.texts.size() > 1 ? c.texts.size() - 2 : 0));
        EXPECT_FALSE(ScriptCopyLeft());
    }
}

TEST_F(WelcomeStepsTest, ChildDesktopOffer) {
    // Without the key no question is asked.
    EXPECT_EQ(Run("WelcomeDialog;\nFinalText Done.;\n"), 0);
    EXPECT_TRUE(Boxes().empty());
    MakeKey("Software\\Corvane\\Nooktop\\AddApp");
    host.destination = "C:\\Games";
    // The first question is answered no and the second yes, so the value checked below comes from
    // the second.
    EXPECT_EQ(Run("WelcomeDialog;\nFinalText Done.;\nFinalText Really done.;\n", {IDNO, IDYES}), 0);
    ASSERT_EQ(Boxes().size(), 2u); // two FinalText lines ask twice
    EXPECT_EQ(Boxes()[0].text, "Would you like to have Tessary \nautomatically added to Nooktop?");
    EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(Text("Software\\Corvane\\Nooktop\\AddApp", "Tessary"), "C:\\Games\\Tessary\\TSQ.exe");
    EXPECT_EQ(host.finalText, "Really done.");
}

TEST_F(WelcomeStepsTest, FinalDialogItems) {
    const std::string body = "WelcomeDialogTitle Tessary Setup;\nWelcomeDialog;\nFinalText \"All done.\";\n"
                             "FinalItem Play, C:\\TSQ.EXE, \"Play now.\", k;\n"
                             "FinalItem \"Read, C:\\README.TXT, Read me.\";\n"
                             // The value's first quote is taken as the whole value's.
                             "FinalItem \"Web\", C:\\WEB.EXE ;\n";
    EXPECT_EQ(Run(body), 0);
    EXPECT_EQ(host.finalTitle, "Tessary Setup");
    EXPECT_EQ(host.finalText, "All done.");
    // The script gives name, path, text and a fourth field, while TFinalItem starts with the text;
    // the k sets the flag. In the second line the quotes enclose the whole value and both go. In
    // the third only the leading one goes, so Web" keeps its quote, and the missing text is empty.
    EXPECT_EQ(host.finalItems, (std::vector<TFinalItem>{{"Play now.", "Play", "C:\\TSQ.EXE", true},
                                                        {"Read me.", "Read", "C:\\README.TXT", false},
                                                        {"", "Web\"", "C:\\WEB.EXE", false}}));
    EXPECT_EQ(host.progressClosed, 1);
}

TEST_F(WelcomeStepsTest, StartMenuShortcuts) {
    const std::string entries = platform::MakeHostTempDirectory("tsq-xdg");
    platform::ScopedDesktopEntryFolder scoped(entries);
    // The fields are description, target, shortcut name, then optionally icon and arguments. The
    // exit code of 0 shows that an entry refused for its length does not fail the run, whereas an
    // over-long registry entry ends it with 1.
    EXPECT_EQ(Run("StartMenu Early, C:\\TSQ.EXE, Early;\n"
                  "StartMenuRoot Tessary;\n"
                  "StartMenu Play Tessary, C:\\Games\\TSQ.EXE, Play;\n"
                  "StartMenu Help, C:\\WINDOWS\\WINHELP.EXE, Help, C:\\Games\\TSQ.EXE;\n"
                  "StartMenu Demo, C:\\Games\\TSQ.EXE, Demo, C:\\Games\\TSQ.EXE, -demo;\n"
                  "StartMenu Long, C:\\Games\\TSQ.EXE, " +
                      std::string(300, 'n') + ";\n",
                  {IDOK}),
              0);
    // A StartMenu line before StartMenuRoot leaves no shortcut in the Corvane folder and brings up
    // no box; the one box below belongs to the long entry.
    EXPECT_FALSE(platform::FileExists("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Early.lnk"));
    platform::ShellLink play = platform::ReadShellLink(std::string(kMenu) + "\\Play.lnk");
    EXPECT_EQ(play.target, "C:\\Games\\TSQ.EXE");
    EXPECT_EQ(play.description, "Play Tessary");
    EXPECT_EQ(play.iconPath, "");
    platform::ShellLink help = platform::ReadShellLink(std::string(kMenu) + "\\Help.lnk");
    EXPECT_EQ(help.iconPath, "C:\\Games\\TSQ.EXE");
    EXPECT_EQ(help.arguments, "");
    platform::ShellLink demo = platform::ReadShellLink(std::string(kMenu) + "\\Demo.lnk");
    EXPECT_EQ(demo.arguments, "-demo");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "The Start Menu entry " + std::string(64, 'n') + " is longer than 256 bytes and was not made.");
    // The entry is named after the shortcut's path in lower case, with dots between the folders.
    // The dot inside Play.lnk becomes _2e, its ASCII code in hex, which keeps it apart from those.
    EXPECT_TRUE(platform::HostPathExists(entries + "/tessary-programs.corvane.tessary.play_2elnk.desktop"));
    EXPECT_TRUE(platform::DeleteShellLink(std::string(kMenu) + "\\Play.lnk"));
    EXPECT_FALSE(platform::HostPathExists(entries + "/tessary-programs.corvane.tessary.play_2elnk.desktop"));
    platform::RemoveHostTree(entries);
}

TEST_F(WelcomeStepsTest, RegistryEntries) {
    EXPECT_EQ(Run("RegistryEntry Corvane\\KeyOnly;\n"
                  "RegistryEntry \\Corvane\\Tessary, Comma, first, second;\n"
                  "RegistryEntryHex Corvane\\Tessary, Bytes, 01 02 0a;\n"
                  "RegistryEntryHex Corvane\\Tessary, Empty;\n"),
              0);
    EXPECT_TRUE(KeyExists("Software\\Corvane\\KeyOnly"));
    // The value ends at the next comma, so "second" is dropped. The backslash that leads the key
    // in the script makes no difference to where it is stored.
    EXPECT_EQ(Text("Software\\Corvane\\Tessary", "Comma"), "first");
    EXPECT_EQ(Text("Software\\Corvane\\Tessary", "Bytes"), "\x01\x02\x0a");
    // An empty string here, not "(none)", shows that a hex line without data still makes the
    // value, with no bytes in it.
    EXPECT_EQ(Text("Software\\Corvane\\Tessary", "Empty"), "");
    // A line over 256 bytes is refused, naming its key.
    const std::string longKey = "Corvane\\" + std::string(300, 'k');
    Answer(IDOK);
    EXPECT_EQ(Run("RegistryEntry " + longKey + ", Name, x;\n"), 1);
    EXPECT_EQ(Boxes().back().text.rfind("The registry entry for Corvane\\kkk", 0), 0u);
    Answer(IDOK);
    // 600 hex digits would spell 300 bytes, so the line and its data are both over 256.
    EXPECT_EQ(Run("RegistryEntryHex Corvane\\Hex, Big, " + std::string(600, 'a') + ";\n"), 1);
    EXPECT_EQ(Boxes().back().text, "The registry entry for Corvane\\Hex is longer than 256 bytes and was not made.");
    EXPECT_FALSE(KeyExists("Software\\Corvane\\Hex"));
}

} // namespace

} // namespace welcome_steps_test
