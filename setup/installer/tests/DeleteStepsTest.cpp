// The delete steps InstallDelTree and InstallErase, and the guard every delete path passes.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kHeader = "ProductName Tessary;\nProductVersion 1.0;\n";

class DeleteStepsTest : public InstallerTest {
protected:
    DeleteStepsTest() {
        for (const char* file :
             {"C:\\Corvane\\Keep.txt", "C:\\Corvane\\Tessary\\TSQ.EXE", "C:\\Corvane\\Tessary\\Data\\a.tmp",
              "C:\\Corvane\\Tessary\\Data\\b.dat", "C:\\Corvane\\Tessary\\Data\\Deep\\c.tmp", "C:\\Outside\\precious.tmp"})
            WriteFile(file, "x");
    }
    std::string HostOf(const std::string& path) { return machine->HostPath(path); }
    bool Exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Runs the script body and answers every box with OK.
    void Run(const std::string& body, int boxes = 0) {
        WriteScript(std::string(kHeader) + body);
        for (int i = 0; i < boxes; ++i)
            Answer(IDOK);
        EXPECT_EQ(RunSetstone(), 0);
    }
};

TEST_F(DeleteStepsTest, GuardRefusesDangerousPaths) {
    ASSERT_TRUE(platform::MakeHostSymbolicLink(HostOf("C:\\Outside"), HostOf("C:\\Corvane\\Link")));
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {"", false},
        {"C:", false},
        {"C:\\", false},
        {"c:/", false},
        {"C:\\Corvane\\..", false},
        {"C:\\..\\Corvane", false},
        {"C:\\Corvane\\Tessary\\..\\Tessary", false}, // stays on its drive, yet climbs
        {"C:\\Corvane\\...", false},
        {"C:\\Corvane\\" + std::string(250, 'n'), false},
        {"Corvane\\Tessary", false},
        {"\\Corvane", false},
        {"C:Corvane", false},
        {"Q:\\Corvane", false},
        {"C:\\Corvane\\Link", false},
        {"C:\\Corvane\\Link\\precious.tmp", false},
        {"C:\\Corvane\\Tessary", true},
        {"C:\\Corvane\\Missing\\Folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CDeleteVerdict verdict = CDeleteGuard::Path(c.path);
        EXPECT_EQ(verdict.Allowed(), c.allowed) << verdict.Why();
        EXPECT_EQ(verdict.Why().empty(), c.allowed);
    }
}

// Through the steps: each refused path is reported and nothing is deleted.
TEST_F(DeleteStepsTest, RefusedPathsDeleteNothing) {
    ASSERT_TRUE(platform::MakeHostSymbolicLink(HostOf("C:\\Outside"), HostOf("C:\\Corvane\\Link")));
    struct Case {
        std::string line;
        std::string text;
    } cases[] = {
        {"InstallDelTree C:\\;", "Refusing to delete C: because the path is a drive's root."},
        {"InstallErase C:\\*.*, S D;", "Refusing to delete C: because the path is a drive's root."},
        {"InstallErase \\*.*;", "Refusing to delete \\*.* because the path is not a full path."},
        {"InstallErase *.tmp, S;", "Refusing to delete *.tmp because the path is not a full path."},
        {"InstallDelTree [UtilityDir];", "Refusing to delete (nothing) because a macro of the path is empty."},
        {"InstallDelTree C:\\Corvane\\[UtilityDir];", "Refusing to delete C:\\Corvane because a macro of the path is empty."},
        {"InstallDelTree C:\\Corvane\\Link;",
         "Refusing to delete C:\\Corvane\\Link because the path passes through a symbolic link."},
        {"InstallErase C:\\Corvane\\Link\\*.tmp;",
         "Refusing to delete C:\\Corvane\\Link because the path passes through a symbolic link."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line, 1);
        EXPECT_EQ(Boxes().back().text, c.text);
        EXPECT_TRUE(Exists("C:\\Corvane\\Keep.txt"));
        EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Data\\a.tmp"));
        EXPECT_TRUE(Exists("C:\\Outside\\precious.tmp"));
    }
}

// DelTree removes the tree, hidden and read-only entries included, removes a link inside it
// without following it, and prunes the emptied parents up to the first that still holds something.
TEST_F(DeleteStepsTest, DelTreeRemovesTheTreeAndPrunesParents) {
    SetFileAttributes("C:\\Corvane\\Tessary\\Data\\Deep", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributes("C:\\Corvane\\Tessary\\Data\\b.dat", FILE_ATTRIBUTE_READONLY);
    SetFileAttributes("C:\\Corvane\\Tessary\\Data", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(platform::MakeHostSymbolicLink(HostOf("C:\\Outside"), HostOf("C:\\Corvane\\Tessary\\Data\\Link")));
    Run("InstallDelTree C:\\Corvane\\Tessary\\Data\\;");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\TSQ.EXE")); // the parent still holds something
    EXPECT_TRUE(Exists("C:\\Outside\\precious.tmp"));
    DeleteFile("C:\\Corvane\\Tessary\\TSQ.EXE");
    WriteFile("C:\\Corvane\\Tessary\\Sub\\f.txt", "x");
    Run("InstallDelTree C:\\Corvane\\Tessary\\Sub;");
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Keep.txt"));
}

// Names that begin with a dot are entries like any other: the tree goes whole.
TEST_F(DeleteStepsTest, DelTreeRemovesEntriesNamedWithALeadingDot) {
    WriteFile("C:\\Corvane\\Tessary\\Data\\.profile", "x");
    WriteFile("C:\\Corvane\\Tessary\\Data\\Only\\.hidden", "x");
    Run("InstallDelTree C:\\Corvane\\Tessary\\Data;");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\TSQ.EXE"));
}

// An entry of the tree the guard refuses for another reason than a link is neither followed nor
// deleted as a link: it stays, and the refusal names its reason.
TEST_F(DeleteStepsTest, ARefusalInsideTheTreeSaysItsOwnReason) {
    const std::string name(240, 'n'); // the host holds it; its Windows path passes 259 characters
    platform::MakeHostDirectories(HostOf("C:\\Corvane\\Tessary\\Data") + "/" + name);
    WriteFile("C:\\Corvane\\Tessary\\Data\\.keep", "x");
    Run("InstallDelTree C:\\Corvane\\Tessary\\Data;", 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "Refusing to delete C:\\Corvane\\Tessary\\Data\\" + name + " because the path is longer than 259 characters.");
    EXPECT_TRUE(platform::HostPathExists(HostOf("C:\\Corvane\\Tessary\\Data") + "/" + name));
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data\\a.tmp"));
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data\\.keep"));
}

TEST_F(DeleteStepsTest, EraseWithAndWithoutSubfolders) {
    Run("InstallErase C:\\Corvane\\Tessary\\Data\\*.tmp;");
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data\\a.tmp"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Data\\Deep\\c.tmp")); // no S: subfolders stay alone
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Data\\b.dat"));
    WriteFile("C:\\Corvane\\Tessary\\Data\\a.tmp", "x");
    Run("InstallErase C:\\Corvane\\Tessary\\*.*, s d;");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Keep.txt"));
}

// A folder whose name holds ',' or ';' is erased like any other: its name never reaches the
// flags.
TEST_F(DeleteStepsTest, EraseRecursesWithPathAndFlagsApart) {
    WriteFile("C:\\Corvane\\Tessary\\Odd,D;S\\e.tmp", "x");
    WriteFile("C:\\Corvane\\Tessary\\Odd,D;S\\keep.dat", "x");
    Run("InstallErase C:\\Corvane\\Tessary\\*.tmp, S;");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Odd,D;S\\e.tmp"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Odd,D;S\\keep.dat"));
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data\\Deep\\c.tmp"));
    EXPECT_TRUE(Exists("C:\\Corvane\\Tessary\\Data\\Deep")); // no D: folders stay
}

TEST_F(DeleteStepsTest, UndeletableFilesAreReportedAndTheRestGoesOn) {
    machine.MountFolder('E', DRIVE_FIXED, "e");
    WriteFile("E:\\Busy\\a.tmp", "x");
    WriteFile("E:\\Busy\\b.tmp", "x");
    CreateDirectory("E:\\Busy\\c.tmp", nullptr); // a folder matching the pattern is never a file to delete
    ASSERT_TRUE(platform::SetFileInUse("E:\\Busy\\a.tmp", true));
    Run("InstallErase E:\\Busy\\*.tmp;", 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Unable to delete file E:\\Busy\\a.tmp!");
    EXPECT_TRUE(Exists("E:\\Busy\\a.tmp"));
    EXPECT_FALSE(Exists("E:\\Busy\\b.tmp"));
    EXPECT_TRUE(Exists("E:\\Busy\\c.tmp"));
}

} // namespace
