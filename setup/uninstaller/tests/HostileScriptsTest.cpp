// Hostile and damaged installation scripts against a lived-in machine: whatever a script or an
// installed Product.Dat asks, the disc, Windows' folders and every folder outside the product stay
// as they were, and the run reports the refusal and goes on.
#include "setup/uninstaller/tests/support/SampleProduct.h"
#include "setup/uninstaller/tests/support/UninstallerFixture.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/FilesInUse.h"

#include <string>
#include <vector>

namespace hostile_scripts_test {
namespace {

constexpr const char* kHeader = "ProductName Tessary;\r\nProductVersion 1.0;\r\nProductExe TSQ;\r\n"
                                "UninstallExe Clearstone.exe;\r\nProductDir Tessary;\r\nWelcomeDialog;\r\n";

class HostileScriptsTest : public UninstallerTest {
protected:
    HostileScriptsTest() {
        PrepareLivedInMachine();
        WriteSampleDisc();
        {
            platform::ScopedDiscPressing pressing;
            WriteFile("D:\\Data\\KESTREL.ELF", "the disc's library");
        }
        // Another product of the maker, and its Start Menu group.
        WriteFile("C:\\Program Files\\Corvane\\Other\\OTHER.EXE", "other product");
        WriteFile("C:\\WINDOWS\\Start Menu\\Programs\\Corvane\\Other\\Other.lnk", "other link");
        WriteFile("C:\\Program Files\\Paint\\readme.lnk", "not a Start Menu link");
        SetCount("Software\\Corvane", "Uninstaller Count", 100);
    }
    // Every file and folder of the drive with its attributes and bytes, the product's folder left
    // out.
    std::string Outside(const std::string& drive, const std::string& product) {
        std::string out;
        const std::string tree = ListTree(drive);
        size_t start = 0;
        while (start < tree.size()) {
            const size_t end = tree.find('\n', start);
            const std::string line = tree.substr(start, end - start);
            start = end + 1;
            if (line.find(" " + product) == std::string::npos)
                out += line + "\n";
        }
        return out;
    }
    bool Reported(const std::string& text) {
        for (const auto& box : Boxes())
            if (box.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

struct HostileCase {
    bool uninstall; // the line is in the installed Product.Dat (else in the disc's script)
    const char* line;
    const char* report; // a text of the box that reports the refusal
};

// Each line alone, run by the installer or the uninstaller: nothing outside the product changes.
TEST_F(HostileScriptsTest, NothingOutsideTheProductChanges) {
    const HostileCase cases[] = {
        {false, "InstallDelTree D:\\Data;", "the drive is a read-only disc"},
        {false, "InstallDelTree [SourceDrive]\\TSQ;", "the drive is a read-only disc"},
        {false, "InstallErase D:\\Data\\*.*;", "the drive is a read-only disc"},
        {false, "InstallDelTree [InstallDir]\\..;", "climbs out of its folder"},
        {false, "InstallDelTree [InstallDir]\\[ProductDir]\\..\\..;", "climbs out of its folder"},
        {false, "InstallDelTree C:\\WINDOWS;", "one of the system's own"},
        {false, "InstallDelTree [WindowsDir];", "one of the system's own"},
        {false, "InstallDelTree [WindowsDir]\\SYSTEM;", "one of the system's own"},
        {false, "InstallDelTree C:\\Program Files;", "one of the system's own"},
        {false, "InstallDelTree [WindowsDir]\\Start Menu;", "one of the system's own"},
        {false, "InstallDelTree [WindowsDir]\\Start Menu\\Programs;", "one of the system's own"},
        {false, "InstallDelTree [WindowsDir]\\Start Menu\\Programs\\Corvane;", "one of the system's own"},
        {false, "InstallDelTree [InstallDir];", "holds the installation folder"},
        {false, "InstallErase [WindowsDir]\\*.*, S D;", "one of the system's own"},
        {false, "InstallErase C:\\Program Files\\*.exe, S;", "one of the system's own"},
        {false, "File [SourceDrive]\\Data\\KESTREL.ELF, D:\\Data\\KESTREL.ELF;", "D:\\Data"},
        {true, "UninstallDelTree [InstallDir]\\..;", "climbs out of its folder"},
        {true, "UninstallDelTree [InstallDir];", "holds the installation folder"},
        {true, "UninstallDelTree [WindowsDir];", "one of the system's own"},
        {true, "UninstallDelTree C:\\Program Files;", "one of the system's own"},
        {true, "UninstallDelTree D:\\Data;", "the drive is a read-only disc"},
        {true, "UninstallErase C:\\WINDOWS\\*.*, S;", "one of the system's own"},
        {true, "File x, [WindowsDir]\\..\\Program Files\\Paint\\PAINT.EXE;", "climbs out of its folder"},
        {true, "StartMenu Evil, C:\\x, ..\\..\\..\\..\\..\\Program Files\\Paint\\readme;", "climbs out of its folder"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.uninstall)
            Install(std::string(c.line) + "\r\n");
        else
            WriteScript(std::string(kHeader) + c.line + "\r\n");
        const std::string disc = ListTree("D:");
        const std::string windows = ListTree("C:\\WINDOWS");
        const std::string outside = Outside("C:", "C:\\Corvane\\Tessary");
        const size_t boxesBefore = Boxes().size();
        machine->SetModuleFileName(c.uninstall ? "C:\\Corvane\\Tessary\\Clearstone.exe" : "D:\\Crvsetup\\Setstone.exe");
        if (c.uninstall) {
            Answer(IDYES);
            Answer(IDOK);
            Answer(IDNO);
            Answer(IDOK);
            EXPECT_EQ(RunClearstone(), 0);
        } else {
            Answer(IDOK); // the refusal
            RunSetstone();
        }
        EXPECT_GT(Boxes().size(), boxesBefore);
        std::string texts;
        for (size_t i = boxesBefore; i < Boxes().size(); ++i)
            texts += Boxes()[i].text + "\n";
        EXPECT_TRUE(Reported(c.report)) << texts;
        EXPECT_EQ(ListTree("D:"), disc) << "the disc is unchanged";
        EXPECT_EQ(ListTree("C:\\WINDOWS"), windows) << "the Windows folder is unchanged";
        EXPECT_EQ(Outside("C:", "C:\\Corvane\\Tessary"), outside) << "nothing outside the product changed";
        EXPECT_FALSE(ScriptCopyLeft());
    }
}

// The uninstaller's [InstallDir] is where this product went ("Install Path"), not "Default Home",
// which a later product of the maker moved elsewhere.
TEST_F(HostileScriptsTest, TheUninstallerEmptiesItsOwnFolderNotTheLastProductsHome) {
    SetText("Software\\Corvane", "Default Home", "C:\\Games");
    WriteFile("C:\\Games\\Tessary\\Data\\mine.sav", "another copy's save");
    WriteFile("C:\\Corvane\\Tessary\\Data\\old.sav", "this copy's save");
    Install("UninstallErase [InstallDir]\\[ProductDir]\\Data\\*.sav;\r\n");
    AnswerConfirmedRun();
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data\\old.sav"));
    EXPECT_TRUE(Exists("C:\\Games\\Tessary\\Data\\mine.sav"));
}

// Pruning stops at the shared folders and leaves the attributes of the folders that stay.
TEST_F(HostileScriptsTest, PruningKeepsSharedFoldersAndTheAttributesOfWhatStays) {
    // The product was the only folder in the program-files folder.
    platform::RemoveHostTree(machine->HostPath("C:\\Program Files"));
    WriteFile("C:\\Program Files\\Tessary\\TSQ.EXE", "game");
    WriteFile("C:\\Program Files\\Tessary\\Product.Dat",
              std::string(kHeader) + "File x, [InstallDir]\\[ProductDir]\\TSQ.EXE;\r\n");
    SetText("Software\\Corvane\\Tessary\\1.0", "Install Path", "C:\\Program Files\\Tessary\\TSQ.EXE");
    machine->SetModuleFileName("C:\\WINDOWS\\Clearstone.exe");
    AnswerConfirmedRun();
    EXPECT_EQ(RunClearstone("\"C:\\Program Files\\Tessary\""), 0);
    EXPECT_FALSE(Exists("C:\\Program Files\\Tessary\\TSQ.EXE"));
    EXPECT_TRUE(Exists("C:\\Program Files")) << "the program-files folder stays, however empty";

    // A tree delete prunes upwards; a parent that still holds something keeps its attributes.
    WriteFile("C:\\Corvane\\Tessary\\Data\\a.dat", "x");
    WriteFile("C:\\Corvane\\Tessary\\TSQ.EXE", "game");
    const DWORD kept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    ASSERT_TRUE(SetFileAttributes("C:\\Corvane\\Tessary", kept));
    WriteScript(std::string(kHeader) + "InstallDelTree C:\\Corvane\\Tessary\\Data;\r\n");
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_FALSE(Exists("C:\\Corvane\\Tessary\\Data"));
    EXPECT_EQ(GetFileAttributes("C:\\Corvane\\Tessary"), kept);
}

// A killed run leaves its script copy in the temporary folder; the next run removes the copies no
// running installer holds.
TEST_F(HostileScriptsTest, StaleScriptCopiesOfKilledRunsAreRemoved) {
    WriteFile("C:\\WINDOWS\\TEMP\\PDT1234.TMP", "a killed run's copy");
    WriteFile("C:\\WINDOWS\\TEMP\\PDT5678.TMP", "a running installer's copy");
    WriteFile("C:\\WINDOWS\\TEMP\\OTHER.TMP", "someone else's");
    ASSERT_TRUE(SetFileAttributes("C:\\WINDOWS\\TEMP\\PDT1234.TMP", FILE_ATTRIBUTE_READONLY));
    platform::FileHold running("C:\\WINDOWS\\TEMP\\PDT5678.TMP");
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    ASSERT_TRUE(running.IsHeld());
    WriteScript(std::string(kHeader));
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_FALSE(Exists("C:\\WINDOWS\\TEMP\\PDT1234.TMP"));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\TEMP\\PDT5678.TMP"));
    EXPECT_TRUE(Exists("C:\\WINDOWS\\TEMP\\OTHER.TMP"));
    running.Release();
    WriteScript(std::string(kHeader));
    EXPECT_EQ(RunSetstone(), 0);
    EXPECT_FALSE(Exists("C:\\WINDOWS\\TEMP\\PDT5678.TMP")) << "once its installer has ended";
}

// Registry lines never take HKEY_LOCAL_MACHINE\Software or a key above the product's own, whatever
// separators or empty names they hold.
TEST_F(HostileScriptsTest, RegistryLinesNeverDeleteSoftwareOrTheKeysAboveTheProduct) {
    RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Paint");
    MakeKey("Software\\Empty");
    Install("UninstallRegistryEntry \\;\r\n"
            "UninstallRegistryEntry \\\\;\r\n"
            "UninstallRegistryEntry Microsoft;\r\n"
            "UninstallRegistryEntry \\Microsoft\\;\r\n"
            "UninstallRegistryEntry Empty;\r\n"
            "RegistryEntry , Name, value;\r\n"
            "RegistryEntry \\\\Empty\\, Name, value;\r\n"
            "RegistryEntry Corvane\\\\Tessary, Install Path, x;\r\n");
    MakeKey("Software\\Corvane\\Tessary\\Settings");
    AnswerConfirmedRun();
    EXPECT_EQ(RunClearstone(), 0);
    EXPECT_TRUE(KeyExists("Software"));
    EXPECT_TRUE(KeyExists("Software\\Microsoft"));
    EXPECT_TRUE(KeyExists("Software\\Empty")) << "another maker's key, even empty";
    EXPECT_TRUE(KeyExists("Software\\Corvane"));
    EXPECT_TRUE(KeyExists("Software\\Corvane\\Tessary\\Settings"));
}

} // namespace
} // namespace hostile_scripts_test
