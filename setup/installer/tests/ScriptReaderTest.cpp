// Reading Product.Dat into statements, matching keywords, the two passes and the macros.
#include "setup/installer/tests/support/InstallerFixture.h"

#include "setup/installer/Keywords.h"
#include "setup/installer/ScriptText.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads statement values back through the warnings of programs that cannot start, and calls the
// application's own passes where a case needs one pass alone.
class ScriptReaderTest : public InstallerTest {
protected:
    // The values of the InstallRun statements the installation pass runs, for a script without
    // header: none of the programs exists, so each value comes back in its warning.
    std::vector<std::string> RunValues(const std::string& script) {
        const size_t before = Boxes().size();
        WriteScript(script);
        for (int i = 0; i < 4; ++i)
            Answer(IDOK);
        EXPECT_EQ(RunSetstone(), 0);
        std::vector<std::string> values;
        for (size_t i = before; i < Boxes().size(); ++i) {
            const std::string& text = Boxes()[i].text;
            EXPECT_EQ(text.rfind("Could not execute [", 0), 0u) << text;
            // The text before the value has 19 characters and the "]." after it has 2: for the
            // value "a" the text is 22 long, and 22 - 21 leaves 1 character.
            values.push_back(text.substr(19, text.size() - 21));
        }
        return values;
    }
};

TEST_F(ScriptReaderTest, StatementsAreCutAtSemicolonsAndJoinedAcrossLines) {
    using V = std::vector<std::string>;
    // The rows with long lines are sized to end a read exactly where the next text begins: 11 +
    // 500, 2 + 509 and 13 + 498 each give 511. In the last two the second read therefore starts
    // with "InstallRun evil;", which must still count as part of the old line.
    const std::string longPiece = std::string(500, 'x'); // "InstallRun " and this fill one 511-character read
    // Text after a statement's ';' is dropped up to the end of the line, which is why "InstallRun
    // lost" disappears after a leading ';'. A piece without a closing ';' is not run, so an open
    // quote that swallows the remaining semicolons leaves nothing.
    struct Case {
        const char* name;
        std::string script;
        V values;
    } cases[] = {
        {"keyword, value and ';'", "InstallRun a, b;\n", V{"a, b"}},
        {"CR LF line ends", "InstallRun a;\r\nInstallRun b;\r\n", V{"a", "b"}},
        {"a statement over two lines", "InstallRun a,\n      b ;\n", V{"a, b"}},
        {"two statements on one line keep the first", "InstallRun a; InstallRun b;\n", V{"a"}},
        {"comments and blank lines", "# InstallRun x;\n\n   \nInstallRun y; # InstallRun z;\n#\n", V{"y"}},
        {"a comment inside a statement", "InstallRun a, # the source\n  b;\n", V{"a, b"}},
        {"'#' and ';' inside quotes", "InstallRun \"a;b#c\", d;\n", V{"\"a;b#c\", d"}},
        {"lone ';' lines", ";\n  ;  \n# c\n;InstallRun lost;\nInstallRun kept;\n", V{"kept"}},
        {"an unfinished last statement is dropped", "InstallRun a;\nInstallRun b", V{"a"}},
        {"an unclosed quote drops the rest", "InstallRun \"a;\nInstallRun b;\n", V{}},
        {"a long line is read in pieces joined by a blank", "InstallRun " + longPiece + "yy;\n", V{longPiece + " yy"}},
        {"the tail of a long comment never runs", "# " + std::string(509, 'c') + "InstallRun evil;\nInstallRun good;\n",
         V{"good"}},
        {"the tail after a long line's ';' never runs",
         "InstallRun a;" + std::string(498, 'z') + "InstallRun evil;\nInstallRun good;\n", V{"a", "good"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunValues(c.script), c.values);
    }
    EXPECT_FALSE(ScriptCopyLeft());
}

TEST_F(ScriptReaderTest, KeywordsMatchByPrefixInTableOrder) {
    auto app = MakeApp();
    // The match ignores case and needs no blank after the keyword, so "Files are copied" is a File
    // statement. A keyword that begins with another one has to stand before it in the table, or
    // "WelcomeDialogTitle" would be taken for WelcomeDialog.
    struct Case {
        const char* statement;
        int code;
    } cases[] = {
        {"WelcomeDialogTitle Tessary Setup", kKwWelcomeDialogTitle},
        {"WelcomeDialog", kKwWelcomeDialog},
        {"registryentryhex Corvane, Bytes, 01", kKwRegistryEntryHex},
        {"RegistryEntry Corvane, Name, Text", kKwRegistryEntry},
        {"FileC:\\a, C:\\b", kKwFile},
        {"StartMenuRoot Tessary", kKwStartMenuRoot},
        {"InstallRunDX setup.exe", kKwInstallRunDX},
        {"UninstallRunMsg a, 1, b", kKwUninstallRunMsg},
        {"Files are copied", kKwFile},
        {"Copy a, b", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        char buffer[kStatementSize];
        std::strcpy(buffer, c.statement);
        EXPECT_EQ(app->DispatchStatement(buffer, 0), c.code);
    }
    EXPECT_EQ(app->WelcomeDialogTitle(), "Tessary Setup");
    EXPECT_FALSE(KeyExists("Software\\Corvane")); // pass 0 runs no body step
    char buffer[kStatementSize] = "RegistryEntryCorvane\\T, N, V";
    EXPECT_EQ(app->DispatchStatement(buffer, 1), kKwRegistryEntry);
    EXPECT_TRUE(KeyExists("Software\\Corvane\\T"));
}

TEST_F(ScriptReaderTest, HeaderPassEndsAtWelcomeDialogAndHeaderKeywordsActTwice) {
    // Pass 0 stops at WelcomeDialog, and pass 1 starts over from the first line. ProductDir
    // therefore gets its name in pass 1, when ProductName is known from pass 0, and the first
    // FinalItem is added by both passes: 1 + 1 + 1 gives three items.
    WriteScript("ProductDir [ProductName];\n"
                "ProductName Tessary;\n"
                "FinalItem Play, C:\\TSQ.EXE, Play now.;\n"
                "WelcomeDialog;\n"
                "ProductVersion 2.0;\n"
                "FinalItem \"Read, C:\\README.TXT, Read me.\";\n"
                "FinalText \"Done.\";\n"
                "InstallReboot;\n");
    auto app = MakeApp();
    ASSERT_TRUE(app->RunScriptPass(0));
    EXPECT_EQ(app->ProductName(), "Tessary");
    EXPECT_EQ(app->ProductDir(), ""); // [ProductName] was empty when the line was read
    EXPECT_EQ(app->ProductVersion(), "");
    EXPECT_EQ(app->FinalItemCount(), 1u);
    EXPECT_EQ(host.backgroundWindows, 0);
    MakeKey("Software\\Corvane\\Nooktop\\AddApp");
    Answer(IDNO);
    ASSERT_TRUE(app->RunScriptPass(1));
    EXPECT_EQ(app->ProductDir(), "Tessary");
    EXPECT_EQ(app->ProductVersion(), "2.0");
    ASSERT_EQ(app->FinalItemCount(), 3u);
    EXPECT_EQ(app->FinalItem(0), "Play, C:\\TSQ.EXE, Play now.");
    EXPECT_EQ(app->FinalItem(1), "Play, C:\\TSQ.EXE, Play now.");
    EXPECT_EQ(app->FinalItem(2), "Read, C:\\README.TXT, Read me.");
    EXPECT_EQ(app->FinalText(), "Done.");
    ASSERT_EQ(Boxes().size(), 1u); // the child-desktop offer, once, in the installation pass
    EXPECT_EQ(Boxes()[0].text, "Would you like to have Tessary \nautomatically added to Nooktop?");
    EXPECT_EQ(host.backgroundWindows, 1);
    // InstallReboot leaves a mark and asks nothing during the pass, so the single box above is the
    // offer.
    EXPECT_TRUE(app->RestartNeeded());
}

TEST_F(ScriptReaderTest, HeaderValues) {
    auto app = MakeApp();
    // One application serves all rows, so each row also expects what earlier rows left behind.
    // 70000 does not fit 16 bits and becomes 70000 - 65536 = 4464, a size without digits becomes
    // 0, and one too large stops at 2147483647.
    struct Case {
        const char* statement;
        int x, y, size;
    } cases[] = {
        {"SplashScreenArtPos 50, 70", 50, 70, -1},         {"SplashScreenArtPos 50, 70000", 50, 4464, -1}, // cut to 16 bits
        {"SplashScreenArtPos 50", 50, 4464, -1}, // one number: nothing changes
        {"ProductSize 2000000", 50, 4464, 2000000},        {"ProductSize lots", 50, 4464, 0},
        {"ProductSize 99999999999", 50, 4464, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        char buffer[kStatementSize];
        std::strcpy(buffer, c.statement);
        app->DispatchStatement(buffer, 0);
        EXPECT_EQ(app->SplashX(), c.x);
        EXPECT_EQ(app->SplashY(), c.y);
        EXPECT_EQ(app->ProductSize(), c.size);
    }
}

TEST_F(ScriptReaderTest, MacrosAreReplacedInTableOrder) {
    auto app = MakeApp();
    // Each macro gets one turn over the whole text. [InstallDir] brings in [ProductDir], whose
    // later turn brings in [ProductName]; that name's turn has passed, so it stays as text.
    // [ProductExe] stands for itself and would loop forever if inserted text were searched again.
    app->SetInstallDir("C:\\Games\\[ProductDir]");
    app->SetProductName("Tessary [InstallDir]");
    app->SetProductDir("[ProductName]");
    app->SetProductExe("[ProductExe]");
    // Unlike keywords, macro names must match in case. [TempDir] ends with a backslash while
    // [WindowsDir] does not, and a macro whose value is not set vanishes from the text.
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"[InstallDir]\\[ProductExe].exe", "C:\\Games\\[ProductName]\\[ProductExe].exe"},
        {"[installdir]\\x", "[installdir]\\x"},
        {"[TempDir]PDT1.TMP", "C:\\WINDOWS\\TEMP\\PDT1.TMP"},
        {"[WindowsDir]\\Clearstone.exe [SystemDir]", "C:\\WINDOWS\\Clearstone.exe C:\\WINDOWS\\SYSTEM"},
        {"[SourceDrive][SetupDir][UtilityDir][ProductVersion][UninstallExe]", ""},
        {"[ProductExe][ProductExe]", "[ProductExe][ProductExe]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[kStatementSize];
        std::strcpy(buffer, c.text);
        app->ExpandMacros(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expanded);
    }
}

TEST(ScriptTextTest, Helpers) {
    // TrimQuotes strips blanks first and then a single pair of quotes, so a doubled pair keeps its
    // inner one. A lone quote becomes empty.
    struct TrimCase {
        const char* text;
        const char* whitespace;
        const char* quotes;
    } trims[] = {
        {"  a b \t\r\n", "a b", "a b"},
        {" \"C:\\A B\" ", "\"C:\\A B\"", "C:\\A B"},
        {"\"\"x\"\"", "\"\"x\"\"", "\"x\""},
        {"\"", "\"", ""},
        {"", "", ""},
    };
    for (const TrimCase& c : trims) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        std::strcpy(buffer, c.text);
        EXPECT_STREQ(TrimWhitespace(buffer), c.whitespace);
        std::strcpy(buffer, c.text);
        EXPECT_STREQ(TrimQuotes(buffer), c.quotes);
    }
    EXPECT_EQ(TrimWhitespace(nullptr), nullptr);

    // Digits pair up across blanks and other characters until a ';' ends the text: "01 2 3f" gives
    // 01 and 23, and the odd f is dropped. In "0g1;23" the g is skipped, so 0 and 1 form one byte.
    struct HexCase {
        const char* text;
        std::vector<unsigned char> bytes;
    } hexes[] = {
        {"01 2 3f", {0x01, 0x23}}, {"abc", {0xAB}}, {"", {}}, {";01", {}}, {"01 02 0a", {0x01, 0x02, 0x0A}}, {"0g1;23", {0x01}},
    };
    for (const HexCase& c : hexes) {
        SCOPED_TRACE(c.text);
        unsigned char out[8] = {};
        size_t n = ParseHexBytes(out, sizeof out, c.text);
        EXPECT_EQ(std::vector<unsigned char>(out, out + n), c.bytes);
    }
    unsigned char two[2];
    EXPECT_EQ(ParseHexBytes(two, sizeof two, "010203"), 2u); // never past the buffer
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('z'), 0);

    char small[10] = "a[X]b";
    // The result would need 12 characters and a NUL in a buffer of 10, so the call fails and
    // leaves the text whole. The second call needs 9 bytes, and the [X] it inserts are not
    // replaced again.
    EXPECT_FALSE(ReplaceAll(small, sizeof small, "[X]", "long value"));
    EXPECT_STREQ(small, "a[X]b");
    EXPECT_TRUE(ReplaceAll(small, sizeof small, "[X]", "[X][X]"));
    EXPECT_STREQ(small, "a[X][X]b");
}

} // namespace
