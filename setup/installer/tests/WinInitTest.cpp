// The restart replacement file WinInit.ini: delete lines right after every [rename] header, move
// lines through the profile calls, the whole file rewritten through a new file.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kWinInit = "C:\\WINDOWS\\WinInit.ini";

class WinInitTest : public InstallerTest {
protected:
    std::string Read() {
        std::vector<uint8_t> bytes = platform::ReadWholeFile(kWinInit);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(WinInitTest, DeleteLinesStandRightAfterEveryRenameHeader) {
    struct Case {
        const char* name;
        const char* before; // null: no file
        std::vector<const char*> paths;
        const char* after;
    } cases[] = {
        {"no file", nullptr, {"C:\\P"}, "[rename]\r\nNUL=C:\\P\r\n"},
        {"other sections only",
         "[boot]\r\nshell=Explorer.exe\r\n",
         {"C:\\P"},
         "[boot]\r\nshell=Explorer.exe\r\n[rename]\r\nNUL=C:\\P\r\n"},
        {"the newest first",
         "[rename]\r\nC:\\A=C:\\B\r\n",
         {"C:\\P", "C:\\Q"},
         "[rename]\r\nNUL=C:\\Q\r\nNUL=C:\\P\r\nC:\\A=C:\\B\r\n"},
        {"header in other letter case with blanks",
         "  [ RENAME ]  \r\nC:\\A=C:\\B\r\n",
         {"C:\\P"},
         "  [ RENAME ]  \r\nNUL=C:\\P\r\nC:\\A=C:\\B\r\n"},
        {"two sections",
         "[rename]\r\n[x]\r\n[Rename]\r\n",
         {"C:\\P"},
         "[rename]\r\nNUL=C:\\P\r\n[x]\r\n[Rename]\r\nNUL=C:\\P\r\n"},
        {"LF line ends and no last line end", "[rename]\nC:\\A=C:\\B", {"C:\\P"}, "[rename]\r\nNUL=C:\\P\r\nC:\\A=C:\\B\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFile(kWinInit);
        if (c.before)
            WriteFile(kWinInit, c.before);
        auto app = MakeApp();
        for (const char* path : c.paths)
            app->AddWinInitDelete(path);
        EXPECT_EQ(Read(), c.after);
    }
    EXPECT_TRUE(Boxes().empty());
}

// A file replaced at restart gets its delete line before its move line, whatever the section held.
TEST_F(WinInitTest, DeleteLineBeforeMoveLine) {
    WriteFile(kWinInit, "[RENAME]\r\nC:\\OLD=C:\\OLD.TMP\r\n\r\n[boot]\r\na=b\r\n");
    auto app = MakeApp();
    app->AddWinInitDelete("C:\\APP\\X.DLL");
    app->AddWinInitMove("C:\\APP\\X.DLL", "C:\\APP\\X.tmp");
    EXPECT_EQ(Read(),
              "[RENAME]\r\nNUL=C:\\APP\\X.DLL\r\nC:\\OLD=C:\\OLD.TMP\r\nC:\\APP\\X.DLL=C:\\APP\\X.tmp\r\n\r\n[boot]\r\na=b\r\n");
}

// Long files and long lines are kept whole.
TEST_F(WinInitTest, LongFilesAndLinesAreKeptWhole) {
    std::string before = "[boot]\r\nlong=" + std::string(600, 'x') + "\r\n";
    for (int i = 0; i < 100; ++i)
        before += "key" + std::to_string(i) + "=value\r\n";
    before += "[rename]\r\n";
    WriteFile(kWinInit, before);
    auto app = MakeApp();
    app->AddWinInitDelete("C:\\P");
    EXPECT_EQ(Read(), before + "NUL=C:\\P\r\n");
}

// A WinInit.ini that cannot be read or written is reported and left as it was.
TEST_F(WinInitTest, FailuresAreReported) {
    CreateDirectory(kWinInit, nullptr); // a folder where the file belongs
    auto app = MakeApp();
    Answer(IDOK);
    Answer(IDOK);
    app->AddWinInitDelete("C:\\P");
    app->AddWinInitMove("C:\\P", "C:\\Q");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Can't open C:\\WINDOWS\\WinInit.ini!");
    EXPECT_EQ(Boxes()[0].caption, "Corvane Installer Error");
    EXPECT_EQ(Boxes()[1].text, "Can't open C:\\WINDOWS\\WinInit.ini!");
    EXPECT_TRUE(platform::FolderExists(kWinInit));
}

} // namespace
