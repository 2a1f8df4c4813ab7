// The install driver: finding the script, the fatal messages and exit codes, the captions, the
// shared count and the clean-up.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/SystemInfo.h"
#include "setup/installer/Keywords.h"
#include "setup/installer/SetstoneStrings.h"

#include <functional>
#include <string>
#include <vector>

namespace setstone_driver_test {

namespace {

constexpr const char* kMaker = "Software\\Corvane";
// A complete script on its own: the header pass ends at WelcomeDialog, and steps can be appended
// behind it.
constexpr const char* kHeader = "ProductName Tessary;\nProductVersion 1.0;\nWelcomeDialog;\n";

TEST_F(InstallerTest, EveryTextOfTheStringTableIsThere) {
    auto app = MakeApp();
    std::vector<UINT> ids = {59142,
                             59144,
                             59145,
                             59146,
                             59161,
                             59162,
                             59163,
                             59165,
                             59166,
                             59169,
                             59170,
                             59171,
                             59173,
                             59175,
                             59176,
                             59180,
                             59181,
                             59182,
                             59189,
                             59190,
                             59192,
                             IDS_STATEMENT_TOO_LONG,
                             IDS_EXPANSION_TOO_LONG};
    for (UINT id = 59149; id <= 59157; ++id)
        ids.push_back(id);
    for (UINT id = 59199; id <= 59228; ++id)
        if (id != 59210)
            ids.push_back(id);
    // A loaded text that begins with "String " counts as missing. Searching with rfind from
    // position 0 looks at the start alone, so the word may occur later in a text.
    for (UINT id : ids)
        EXPECT_EQ(CSetstoneApp::LoadText(id).rfind("String ", 0), std::string::npos) << id;
    EXPECT_EQ(CSetstoneApp::LoadText(IDS_KEY_FAILED, "Software\\Corvane"),
              "Failed to open/create registry key HKEY_LOCAL_MACHINE\\Software\\Corvane!");
    EXPECT_EQ(CSetstoneApp::LoadText(IDS_CANNOT_COPY, "A", "B"), "Cannot copy A to B");
    // Begins with two line breaks because it is appended to another message, as in the question
    // that follows a run step's own text.
    EXPECT_EQ(CSetstoneApp::LoadText(IDS_CONTINUE_INSTALLATION), "\n\nDo you want to continue with the installation?");
    EXPECT_EQ(CSetstoneApp::LoadText(IDS_INSERT_DISK, "Disc 1", "D:"),
              "Please insert the disk labeled \"Disc 1\" into drive D:...");
    char buffer[64];
    EXPECT_GT(LoadString(nullptr, IDS_SETUP_CANCELLED, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Setup cancelled!");
    EXPECT_NE(platform::FindIcon(IDI_SETUP), nullptr);
    ASSERT_NE(platform::ProgramVersion(), nullptr);
    EXPECT_EQ(platform::ProgramVersion()->fileVersion[0], 1);
}

// Each fatal error shows its text in an error box and ends the run with exit code 1, leaving no
// temporary copy of the script behind.
TEST_F(InstallerTest, FatalMessagesEndTheRunWithExitCode1) {
    const std::string longValue(1100, 'v');
    // Each row breaks the run at a different stage, and the caption tells how far it got: it says
    // Corvane until the script's ProductName has been read. The excerpt of the long statement
    // stops at 80 characters, "File " plus 75 of the value. In the macro row 3 * 400 = 1200
    // characters pass the limit, and the message shows the value before replacement.
    struct Case {
        const char* name;
        std::function<void(InstallerTest&)> arrange;
        std::string text;
        std::string caption;
    } cases[] = {
        {"no Product.Dat anywhere", [](InstallerTest&) { DeleteFile("D:\\Crvsetup\\Product.Dat"); },
         "Could not open Product.dat!", "Corvane Installer Error"},
        {"the temporary folder is unusable",
         [](InstallerTest& t) {
             t.WriteScript(kHeader);
             // The folder goes first because a file cannot take the name of an existing folder.
             // With a file in its place no copy of the script can be made.
             RemoveDirectory("C:\\WINDOWS\\TEMP");
             t.WriteFile("C:\\WINDOWS\\TEMP", "a file where the folder belongs");
         },
         "Cannot copy D:\\Crvsetup\\Product.Dat to ", "Corvane Installer Error"},
        {"a statement longer than 1023 characters",
         [&](InstallerTest& t) { t.WriteScript("ProductName Tessary;\nFile " + longValue + ";\n"); },
         "A statement of Product.dat is longer than 1023 characters:\n\nFile " + std::string(75, 'v') + "...",
         "Tessary Installer Error"},
        {"macros that grow a statement past 1023 characters",
         [](InstallerTest& t) {
             t.WriteScript("ProductName " + std::string(400, 'n') + ";\nProductDir [ProductName][ProductName][ProductName];\n");
         },
         "A statement of Product.dat grows longer than 1023 characters when its macros are replaced:\n\n"
         "[ProductName][ProductName][ProductName]",
         std::string(400, 'n') + " Installer Error"},
        {"the maker key cannot be created for the count",
         [](InstallerTest& t) {
             t.WriteScript(kHeader);
             // A volatile key cannot hold a permanent subkey, so creating Corvane below it fails.
             // No step of this script touches the registry, so the failure comes at the count.
             t.MakeKey("Software", REG_OPTION_VOLATILE);
         },
         "Failed to open/create registry key HKEY_LOCAL_MACHINE\\Software\\Corvane!", "Tessary Installer Error"},
        {"a step's registry key cannot be created",
         [](InstallerTest& t) {
             t.WriteScript(std::string(kHeader) + "RegistryEntry Corvane\\Tessary, Install Path, C:\\TSQ.EXE;\n");
             // Here the maker key itself exists, and the failure moves one level down to Tessary,
             // which the step has to create.
             t.MakeKey(kMaker, REG_OPTION_VOLATILE);
         },
         "Failed to open/create registry key HKEY_LOCAL_MACHINE\\Software\\Corvane\\Tessary!", "Tessary Installer Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before arrange: a Software key left over would keep its kind, and the
        // volatile key of a row would not be made. The cases rely on the subkeys going too, as
        // they do on Windows 95.
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        host = ScriptedHost();
        c.arrange(*this);
        const size_t before = Boxes().size();
        Answer(IDOK);
        EXPECT_EQ(RunSetstone(), 1);
        ASSERT_EQ(Boxes().size(), before + 1);
        const auto& box = Boxes().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONHAND);
        // The count is raised after the steps and before the final dialog, so a failed run must
        // leave neither behind.
        EXPECT_EQ(host.finalDialogs, 0);
        DWORD type = 0;
        std::vector<uint8_t> count;
        EXPECT_FALSE(ReadValue(kMaker, "Uninstaller Count", &type, &count));
        EXPECT_FALSE(ScriptCopyLeft());
        DeleteFile("C:\\WINDOWS\\TEMP"); // the unusable temporary folder, when this case made it
    }
}

// A script that holds bytes no script holds (a NUL, binary garbage) is refused before any step
// runs; text in the code page's upper half, and whatever follows a Ctrl+Z, are a script's own.
TEST_F(InstallerTest, DamagedScriptIsRefusedBeforeAnyStep) {
    WriteFile("D:\\Crvsetup\\TSQ.EXE", "program");
    const std::string steps = "File [SourceDrive]\\Crvsetup\\TSQ.EXE, [InstallDir]\\Tessary\\TSQ.EXE;\r\n"
                              "RegistryEntry Corvane\\Tessary\\1.0, Install Path, [InstallDir]\\Tessary\\TSQ.EXE;\r\n"
                              "FinalText Tessary is installed.;\r\n";
    const std::string head = "ProductName Tessary;\r\nProductVersion 1.0;\r\nWelcomeDialog;\r\n";
    // Strings with a NUL inside are built with an explicit length, since a plain literal would end
    // at the first NUL. The garbage literal is split after \x7f because the E of "ELF" is a hex
    // digit and would be read as part of the escape. A Ctrl+Z ends the text, so the NUL behind it
    // is accepted.
    struct Case {
        const char* name;
        std::string script;
        int damagedLine; // 0: the script runs
    } cases[] = {
        {"a NUL in a statement",
         head + "RegistryEntry Corvane\\Tessary\\1.0, Ins" + std::string(1, '\0') + "tall Path, x;\r\n" + steps, 4},
        {"binary garbage",
         head + steps +
             std::string("\x7f"
                         "ELF\x02\x01\x01\0\0\x03\x00\x3e\x00",
                         13),
         7},
        {"a control character", head + "FinalText Ready\x1b[0m;\r\n" + steps, 4},
        {"the upper half of the code page", head + "FinalItem Play, x, Jou\xe9 \xbb Tessary \xab;\r\n" + steps, 0},
        {"what follows a Ctrl+Z", head + steps + std::string("\x1a\0\x01\x02", 4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier row installed, so that the checks at the end speak for this row
        // alone.
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        DeleteFile("C:\\Program Files\\Tessary\\TSQ.EXE");
        host = ScriptedHost();
        WriteScript(c.script);
        const size_t before = Boxes().size();
        Answer(IDOK);
        if (c.damagedLine == 0) {
            EXPECT_EQ(RunSetstone(), 0);
            EXPECT_EQ(host.finalText, "Tessary is installed.");
            EXPECT_TRUE(KeyExists("Software\\Corvane\\Tessary\\1.0"));
            continue;
        }
        EXPECT_EQ(RunSetstone(), 1);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back().text, "D:\\Crvsetup\\Product.Dat is damaged: line " + std::to_string(c.damagedLine) +
                                           " holds bytes that no installation script holds.\n\nNothing has been changed.");
        EXPECT_EQ(Boxes().back().caption, "Corvane Installer Error");
        EXPECT_EQ(host.backgroundWindows, 0);
        EXPECT_FALSE(KeyExists("Software\\Corvane"));
        EXPECT_EQ(GetFileAttributes("C:\\Program Files\\Tessary\\TSQ.EXE"), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(ScriptCopyLeft());
    }
}

TEST_F(InstallerTest, NotWindows95OnlySaysSo) {
    WriteScript(kHeader);
    platform::SetWindowsVersion(platform::WindowsClass::WindowsNT);
    Answer(IDOK);
    // Refusing the system does not count as a failed run: the box has an error caption, but the
    // exit code is 0. The caption lacks the product's name, so the check comes before the script's
    // header takes effect.
    EXPECT_EQ(RunSetstone(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "You are not running under Windows 95!");
    EXPECT_EQ(Boxes()[0].caption, "Corvane Installer Error");
    EXPECT_FALSE(KeyExists("Software\\Corvane"));
    EXPECT_FALSE(ScriptCopyLeft());
    EXPECT_EQ(session.Backend().MessageBoxCalls().size(), 1u);
}

TEST_F(InstallerTest, ShowMessageCaptions) {
    auto app = MakeApp();
    Answer(IDOK);
    Answer(IDYES);
    Answer(IDOK);
    // The caption starts with Corvane while there is no product name and with the product's name
    // afterwards. An error adds the hand icon to the caller's flags, while a warning leaves them
    // as they are.
    app->ShowMessage(kMessagePlain, "a", MB_OK);
    EXPECT_EQ(app->ShowMessage(kMessageWarning, "b", MB_YESNO), IDYES);
    app->SetProductName("Tessary");
    app->ShowMessage(kMessageError, "c", MB_OK);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].caption, "Corvane Installer");
    EXPECT_EQ(Boxes()[1].caption, "Corvane Installer Warning");
    EXPECT_EQ(Boxes()[1].flags, MB_YESNO);
    EXPECT_EQ(Boxes()[2].caption, "Tessary Installer Error");
    EXPECT_EQ(Boxes()[2].flags, MB_ICONHAND);
    EXPECT_EQ(session.Backend().BeepCount(), 3); // every box, whatever its type
}

TEST_F(InstallerTest, FindsTheScriptFromTheCommandLineOrItsOwnFolder) {
    machine.MountFolder('E', DRIVE_FIXED, "e");
    WriteFile("E:\\Setup\\Crvsetup\\Product.Dat", "ProductName FromE;\nWelcomeDialog;\n");
    WriteFile("D:\\Product.Dat", "ProductName FromRoot;\nWelcomeDialog;\n");
    WriteScript("ProductName FromCrvsetup;\nWelcomeDialog;\n");
    // A quoted folder, or one with a stray quote, is passed over in favour of the program's own
    // folder. From there the last folder is cut off, also in the short form CRVSETUP.1, which
    // leaves D:, where the root's script wins over the one in Crvsetup. The folder E:\Setup has
    // its script a level down in Crvsetup, and its name is kept as typed while the drive becomes a
    // capital.
    struct Case {
        const char* commandLine;
        const char* module;
        const char* setupDir;
        const char* sourceDrive;
        const char* product;
    } cases[] = {
        {"", "D:\\Crvsetup\\Setstone.exe", "D:", "D:", "FromRoot"},
        {"", "d:\\CRVSETUP.1\\Setstone.exe", "D:", "D:", "FromRoot"},
        {"\"E:\\Setup\"", "D:\\Crvsetup\\Setstone.exe", "D:", "D:", "FromRoot"},
        {"E:\\Setup\"", "D:\\Crvsetup\\Setstone.exe", "D:", "D:", "FromRoot"},
        {"e:\\Setup", "D:\\Crvsetup\\Setstone.exe", "e:\\Setup", "E:", "FromE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " from " + c.module);
        {
            platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
            CreateDirectory("D:\\CRVSETUP.1", nullptr);
        }
        machine->SetModuleFileName(c.module);
        auto app = MakeApp(c.commandLine);
        ASSERT_TRUE(app->RunScriptPass(0));
        EXPECT_EQ(app->SetupDir(), c.setupDir);
        EXPECT_EQ(app->SourceDrive(), c.sourceDrive);
        EXPECT_EQ(app->ProductName(), c.product);
        // This test calls the pass directly instead of a whole run, so it has to have the
        // temporary copy of the script removed itself.
        app->CleanUp();
    }
    {
        platform::ScopedDiscPressing pressing; // laid out before the run reads the disc
        DeleteFile("D:\\Product.Dat");
    }
    auto app = MakeApp();
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
    ASSERT_TRUE(app->RunScriptPass(0));
    EXPECT_EQ(app->ProductName(), "FromCrvsetup");
    app->CleanUp();
    EXPECT_FALSE(ScriptCopyLeft());
}

// "Uninstaller Count" after an installation, from each state it may be in.
TEST_F(InstallerTest, UninstallerCountIsRaisedOnce) {
    // The first four bytes are a little-endian number, whatever the type. {5, 1} is padded to
    // 0x00000105 and becomes 0x00000106; the highest value stays, because adding one would wrap to
    // 0; bytes past the fourth are kept as they were. A missing value is created as REG_BINARY.
    struct Case {
        const char* name;
        bool present;
        DWORD type;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    } cases[] = {
        {"missing", false, REG_BINARY, {}, {1, 0, 0, 0}},
        {"one", true, REG_BINARY, {1, 0, 0, 0}, {2, 0, 0, 0}},
        {"a short value is padded", true, REG_BINARY, {5, 1}, {6, 1, 0, 0}},
        {"empty", true, REG_BINARY, {}, {1, 0, 0, 0}},
        {"full stays full", true, REG_BINARY, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"longer values keep their tail", true, REG_BINARY, {1, 0, 0, 0, 9, 9}, {2, 0, 0, 0, 9, 9}},
        {"a DWORD stays a DWORD", true, REG_DWORD, {7, 0, 0, 0}, {8, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteKey(HKEY_LOCAL_MACHINE, "Software");
        WriteScript(kHeader);
        if (c.present)
            SetValue(kMaker, "Uninstaller Count", c.type, c.before);
        host = ScriptedHost();
        EXPECT_EQ(RunSetstone(), 0);
        DWORD type = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(ReadValue(kMaker, "Uninstaller Count", &type, &data));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.after);
        EXPECT_EQ(host.finalDialogs, 1);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InstallerTest, RepairInstallDoesNotCountTheProductAgain) {
    WriteScript(std::string(kHeader) + "InstallReboot;\n");
    // This entry for the header's name and version marks the product as installed. The test does
    // not create the file it names, so the entry alone keeps the count at 1.
    SetText(std::string(kMaker) + "\\Tessary\\1.0", "Install Path", "C:\\Gone\\TSQ.EXE");
    SetValue(kMaker, "Uninstaller Count", REG_BINARY, {1, 0, 0, 0});
    Answer(IDNO); // the restart prompt
    EXPECT_EQ(RunSetstone(), 0);
    DWORD type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadValue(kMaker, "Uninstaller Count", &type, &data));
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(host.finalDialogs, 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("You must restart your computer", 0), 0u);
}

TEST_F(InstallerTest, RegistryWritersStoreTextsWithoutTerminator) {
    auto app = MakeApp();
    // Keys are taken below Software, with or without a leading backslash: the first two calls
    // write to the same key. Without a name and a value the third just creates its key.
    app->WriteRegistryString("Corvane\\Tessary", "Resource Path", "D:");
    app->WriteRegistryString("\\Corvane\\Tessary", "ResourceDirectory", "\\Data\\");
    app->WriteRegistryString("Corvane\\Empty", nullptr, nullptr);
    const uint8_t bytes[] = {1, 2, 10};
    app->WriteRegistryBinary("Corvane\\Tessary", "Bytes", bytes, 3);
    // A length of 0 still creates the value, but with no data.
    app->WriteRegistryBinary("Corvane\\Tessary", "None", bytes, 0);
    DWORD type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadValue("Software\\Corvane\\Tessary", "Resource Path", &type, &data));
    EXPECT_EQ(type, REG_SZ);
    // Two bytes and no NUL, although REG_SZ data usually ends with one; a reader must go by the
    // length.
    EXPECT_EQ(data, (std::vector<uint8_t>{'D', ':'}));
    ASSERT_TRUE(ReadValue("Software\\Corvane\\Tessary", "ResourceDirectory", &type, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "\\Data\\");
    EXPECT_TRUE(KeyExists("Software\\Corvane\\Empty"));
    ASSERT_TRUE(ReadValue("Software\\Corvane\\Tessary", "Bytes", &type, &data));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 10}));
    ASSERT_TRUE(ReadValue("Software\\Corvane\\Tessary", "None", &type, &data));
    EXPECT_TRUE(data.empty());
}

} // namespace

} // namespace setstone_driver_test
