// Shortcuts: link files written, read back and started, and their desktop entries in a scratch
// XDG folder.
#include "platform/machine/ShellLink.h"

#include <gtest/gtest.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"

#include <set>
#include <string>
#include <vector>

namespace shell_link_test {

namespace {

// The last folder, Tessary, is the program group: the desktop entries put its name in front of a
// link's own name.
constexpr const char* kMenu = "C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Tessary";

// Takes a path on the test machine, such as C:\Games, while ReadHost takes a path of the host
// system. Both turn the bytes into a string so a whole file can be compared with one literal.
std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadHost(const std::string& path) {
    std::vector<uint8_t> bytes = platform::ReadHostFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test a machine with a Start Menu, an installed program, a scratch folder for desktop
// entries and a launcher that records starts. Members are set up in the order they are declared,
// and that order matters: entries must exist before scopedEntries is built from it, and launcher
// before its address is registered.
class ShellLinkTest : public ::testing::Test {
protected:
    ShellLinkTest()
            : entries(platform::MakeHostTempDirectory("tsq-xdg")), scopedEntries(entries + "/applications"),
              scopedLauncher(platform::SetProcessLauncher(&launcher)) {
        // Parents come before children, because CreateDirectory makes only the last folder of a
        // path.
        for (const char* folder : {"C:\\WINDOWS\\Start Menu", "C:\\WINDOWS\\Start Menu\\Programs",
                                   "C:\\WINDOWS\\Start Menu\\Programs\\Corvane", kMenu, "C:\\Games", "C:\\Games\\My Game"})
            CreateDirectory(folder, nullptr);
        platform::EmulatedExecutable exe;
        exe.program = "tsq";
        exe.version[0] = 1;
        platform::WriteEmulatedExecutable("C:\\Games\\My Game\\TSQ.EXE", exe);
    }
    ~ShellLinkTest() override {
        // The destructor's body runs before the members are destroyed, so the earlier launcher is
        // back in place before the recording one goes away.
        platform::SetProcessLauncher(scopedLauncher);
        platform::RemoveHostTree(entries);
    }
    platform::ScopedTestMachine machine;
    std::string entries;
    platform::ScopedDesktopEntryFolder scopedEntries;
    platform::RecordingProcessLauncher launcher;
    // Holds the launcher that was registered before this test. Despite its name it is a plain
    // pointer that restores nothing by itself; the destructor does that.
    platform::ProcessLauncher* scopedLauncher;
};

// Checks the exact bytes as well as the round trip, so a change made alike in the writer and the
// reader still shows up as a change of file format.
TEST_F(ShellLinkTest, SavedLinksReadBackWhole) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    link.description = "Play Tessary";
    link.iconPath = "C:\\Games\\My Game\\TSQ.EXE";
    link.iconIndex = 2;
    link.arguments = "-demo 1";
    const std::string path = std::string(kMenu) + "\\Play.lnk";
    platform::SaveShellLink(path, link);
    // The icon's path and index share one line, joined by a comma, and lines end in CR LF. The
    // working folder was left empty, so it gets no line and reads back as empty.
    EXPECT_EQ(Read(path), "TSQ-LINK 1\r\ntarget C:\\Games\\My Game\\TSQ.EXE\r\ndescription Play Tessary\r\n"
                          "icon C:\\Games\\My Game\\TSQ.EXE,2\r\narguments -demo 1\r\n");
    platform::ShellLink back = platform::ReadShellLink(path);
    EXPECT_EQ(back.target, link.target);
    EXPECT_EQ(back.description, link.description);
    EXPECT_EQ(back.iconPath, link.iconPath);
    EXPECT_EQ(back.iconIndex, 2);
    EXPECT_EQ(back.arguments, link.arguments);
    EXPECT_EQ(back.workingFolder, "");
}

TEST_F(ShellLinkTest, DamagedLinksAreRefused) {
    // Apart from the first case, each text starts with a valid mark, so it is the named damage
    // that gets it refused.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no mark", "target C:\\A.EXE\r\n"},
        {"no target", "TSQ-LINK 1\r\ndescription x\r\n"},
        {"a second target", "TSQ-LINK 1\r\ntarget C:\\A.EXE\r\ntarget C:\\B.EXE\r\n"},
        {"an unknown key", "TSQ-LINK 1\r\ntarget C:\\A.EXE\r\nhotkey 5\r\n"},
        {"a bad icon index", "TSQ-LINK 1\r\ntarget C:\\A.EXE\r\nicon C:\\A.EXE,x\r\n"},
        {"too long", "TSQ-LINK 1\r\ntarget C:\\A.EXE\r\ndescription " + std::string(5000, 'd') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the raw bytes directly, since SaveShellLink takes a link's fields and not a text.
        // Each case replaces the file of the one before.
        platform::SafeSaveBytes("C:\\BAD.lnk", std::vector<uint8_t>(c.text.begin(), c.text.end()));
        EXPECT_THROW(platform::ReadShellLink("C:\\BAD.lnk"), CFileException);
        PROCESS_INFORMATION info;
        // Reading a damaged link throws, but starting one reports failure by its result. The
        // handles in info are then not ours to close.
        EXPECT_FALSE(platform::StartShellLink("C:\\BAD.lnk", &info));
    }
    platform::ShellLink broken;
    broken.target = "C:\\A.EXE";
    // A line break inside a value would read back as a further line of the file, so saving must
    // refuse it and leave no file behind.
    broken.description = "two\nlines";
    EXPECT_THROW(platform::SaveShellLink("C:\\X.lnk", broken), CFileException);
    EXPECT_FALSE(platform::FileExists("C:\\X.lnk"));
    // Covers the whole test: none of the damaged links above reached the launcher.
    EXPECT_TRUE(launcher.Starts().empty());
}

// The link names no working folder, so the program starts in its target's folder, C:\Games\My
// Game, and not in C:\Games where the link lies.
TEST_F(ShellLinkTest, StartingALinkStartsItsTargetInItsFolder) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    link.arguments = "-demo";
    platform::SaveShellLink("C:\\Games\\Play.lnk", link);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(platform::StartShellLink("C:\\Games\\Play.lnk", &info));
    // A successful start hands over both handles, and the caller must close them even though the
    // launcher only records.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ASSERT_EQ(launcher.Starts().size(), 1u);
    EXPECT_EQ(launcher.Starts()[0].moduleFileName, "C:\\Games\\My Game\\TSQ.EXE");
    EXPECT_EQ(launcher.Starts()[0].arguments, "-demo");
    EXPECT_EQ(launcher.Starts()[0].currentDirectory, "C:\\Games\\My Game");
}

// A link in the Start Menu appears as a desktop entry that starts it through tsq_machine on the
// machine that made it; one elsewhere does not; deleting the link removes its entry.
TEST_F(ShellLinkTest, StartMenuLinksAppearAsDesktopEntries) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    link.description = "Play 100% Tessary";
    const std::string path = std::string(kMenu) + "\\Play Now.lnk";
    platform::SaveShellLink(path, link);
    platform::SaveShellLink("C:\\Games\\Elsewhere.lnk", link);
    // The file name is the link's path below the Start Menu in lower case, with dots for
    // backslashes and dashes for spaces. The link's own dot becomes _2e, its hexadecimal code, so
    // Play Now.lnk ends as play-now_2elnk.
    const std::string entry = entries + "/applications/tessary-programs.corvane.tessary.play-now_2elnk.desktop";
    EXPECT_EQ(platform::DesktopEntryPath(path), entry);
    EXPECT_EQ(platform::DesktopEntryPath("C:\\Games\\Elsewhere.lnk"), "");
    ASSERT_TRUE(platform::HostPathExists(entry));
    const std::string tool = platform::LinuxProgramFolder() + "/tsq_machine";
    // The Exec line escapes twice: a backslash is doubled for the quoted argument and doubled
    // again for the entry's string value, which makes four in the file and eight in this literal.
    // X-Tessary-Link is a plain string value, so there each backslash is only doubled once.
    EXPECT_EQ(ReadHost(entry),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tessary Play Now\n"
              "Comment=Play 100% Tessary\n"
              "Exec=\"" +
                  tool + "\" --machine \"" + machine->Root() +
                  "\" start \"C:\\\\\\\\WINDOWS\\\\\\\\Start Menu\\\\\\\\Programs\\\\\\\\Corvane"
                  "\\\\\\\\Tessary\\\\\\\\Play Now.lnk\"\n"
                  "Categories=Game;\nTerminal=false\n"
                  "X-Tessary-Link=C:\\\\WINDOWS\\\\Start Menu\\\\Programs\\\\Corvane\\\\Tessary\\\\Play Now.lnk\n");
    EXPECT_TRUE(platform::DeleteShellLink(path));
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_FALSE(platform::HostPathExists(entry));
}

// A desktop entry is read as UTF-8: the machine's Windows-1252 names and texts are written so.
TEST_F(ShellLinkTest, AnEntrysTextsAreInUtf8) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    link.description = "Zo\xEB's games";
    // In Windows-1252 the byte FC is U+00FC, which UTF-8 writes as C3 BC; in the same way EB in
    // the description becomes C3 AB.
    const std::string path = std::string(kMenu) + "\\Spiele f\xFCr Kinder.lnk";
    platform::SaveShellLink(path, link);
    const std::string text = ReadHost(platform::DesktopEntryPath(path));
    EXPECT_NE(text.find("\nName=Tessary Spiele f\xC3\xBCr Kinder\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nComment=Zo\xC3\xAB's games\n"), std::string::npos) << text;
    // The closing quote ties this match to the Exec line, because the X-Tessary-Link line ends
    // without one.
    EXPECT_NE(text.find("Spiele f\xC3\xBCr Kinder.lnk\"\n"), std::string::npos) << "the Exec line's link: " << text;
    // FC can't occur in valid UTF-8, so finding it would mean a byte was copied without
    // conversion.
    EXPECT_EQ(text.find('\xFC'), std::string::npos) << "no Windows-1252 byte is left";
}

TEST_F(ShellLinkTest, LinksWhoseNamesDifferOnlyByASpaceOrADashKeepEntriesOfTheirOwn) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    // Spaces turn into dashes in entry names, so the first two would collide if a real dash were
    // kept as it is. The last name is a link called Tessary in a subfolder called Remove.
    const std::vector<std::string> names = {"Remove Tessary", "Remove-Tessary", "Remove_Tessary", "Remove\\Tessary"};
    std::set<std::string> paths;
    for (const std::string& name : names) {
        if (name.find('\\') != std::string::npos) {
            ASSERT_TRUE(CreateDirectory((std::string(kMenu) + "\\Remove").c_str(), nullptr));
        }
        const std::string path = std::string(kMenu) + "\\" + name + ".lnk";
        platform::SaveShellLink(path, link);
        paths.insert(platform::DesktopEntryPath(path));
        EXPECT_TRUE(platform::HostPathExists(platform::DesktopEntryPath(path))) << name;
    }
    // The set drops duplicates, so the sizes match only if no two links share an entry.
    EXPECT_EQ(paths.size(), names.size());
    // Removing one link removes its own entry only.
    EXPECT_TRUE(platform::DeleteShellLink(std::string(kMenu) + "\\Remove Tessary.lnk"));
    EXPECT_FALSE(platform::HostPathExists(platform::DesktopEntryPath(std::string(kMenu) + "\\Remove Tessary.lnk")));
    EXPECT_TRUE(platform::HostPathExists(platform::DesktopEntryPath(std::string(kMenu) + "\\Remove-Tessary.lnk")));
}

// Settings gets the group's name in front. Remove Tessary and Tessary already contain it and stay
// as they are, which avoids names such as Tessary Remove Tessary.
TEST_F(ShellLinkTest, AnEntryNamesItsProgramGroupUnlessItsNameAlreadyDoes) {
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    const std::pair<const char*, const char*> cases[] = {
        {"Settings", "Tessary Settings"}, {"Remove Tessary", "Remove Tessary"}, {"Tessary", "Tessary"}};
    for (const auto& [name, shown] : cases) {
        const std::string path = std::string(kMenu) + "\\" + name + ".lnk";
        platform::SaveShellLink(path, link);
        EXPECT_NE(ReadHost(platform::DesktopEntryPath(path)).find(std::string("\nName=") + shown + "\n"), std::string::npos)
            << name;
    }
}

struct EntryPlaceCase {
    const char* name;
    platform::DesktopEntryPlace place;
    // An empty folder means that no desktop entries are written.
    const char* folder;
};

// An explicit folder wins in every case and is used as given, even when headless. Without one,
// only the per-user machine with a display gets entries, in the applications folder below the data
// home, or below .local/share in the home folder when no data home is set.
TEST(DesktopEntryPlace, ThePerUserMachineOrAnExplicitFolderGetsEntries) {
    const EntryPlaceCase cases[] = {
        // Whoever started the program (the launcher sets TSQ_MACHINE_ROOT for it), the per-user
        // machine's links appear in the user's menu.
        {"PerUserMachine", {false, true, "", "/home/kid/.data", "/home/kid"}, "/home/kid/.data/applications"},
        {"PerUserMachineWithoutDataHome", {false, true, "", "", "/home/kid"}, "/home/kid/.local/share/applications"},
        {"AnotherMachine", {false, false, "", "/home/kid/.data", "/home/kid"}, ""},
        {"AnotherMachineAskedExplicitly", {false, false, "/tmp/entries", "", "/home/kid"}, "/tmp/entries"},
        {"Headless", {true, true, "", "/home/kid/.data", "/home/kid"}, ""},
        {"HeadlessAskedExplicitly", {true, false, "/tmp/entries", "", ""}, "/tmp/entries"},
    };
    for (const EntryPlaceCase& c : cases)
        EXPECT_EQ(platform::ChooseDesktopEntryFolder(c.place), c.folder) << c.name;
}

TEST_F(ShellLinkTest, NoDesktopEntriesForTestMachinesByDefault) {
    // Replaces the fixture's folder for this test; an empty name turns entries off. The braces
    // matter: with parentheses this line would declare a function.
    platform::ScopedDesktopEntryFolder none{std::string()};
    EXPECT_EQ(platform::DesktopEntryFolder(), "");
    platform::ShellLink link;
    link.target = "C:\\Games\\My Game\\TSQ.EXE";
    platform::SaveShellLink(std::string(kMenu) + "\\Play.lnk", link);
    EXPECT_EQ(platform::DesktopEntryPath(std::string(kMenu) + "\\Play.lnk"), "");
    // The fixture only names this folder, so its absence shows that saving the link wrote nothing
    // there.
    EXPECT_FALSE(platform::HostPathExists(entries + "/applications"));
}

} // namespace

} // namespace shell_link_test
