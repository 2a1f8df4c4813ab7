/*
 * Resource scripts written as literals are parsed into a ResourceSet, which is then checked
 * directly or through the lookups a program uses. Those lookups read one installed set shared by
 * the whole process, so a test installs its set before calling them and keeps it alive meanwhile.
 * The tests go through strings, icons, the version block, raw data and dialog templates, including
 * defaults for fields left out. The last one feeds damaged scripts and checks that each is refused
 * with the script's name and the reason.
 */
#include "platform/base/Resources.h"

#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"

#include <string>

namespace {

// A raw literal, so the backslashes reach the parser as written and it is the parser that turns
// \\, \n, \" and \t into characters.
constexpr const char* kScript = R"(# a comment
STRINGTABLE
  100 "Plain"
  101 "Key HKEY_LOCAL_MACHINE\\%1!\nNext \"line\"\tend"
END
ICON 7
  COLOR . none
  COLOR r FF0000
  ROW .r
  ROW r.
END
VERSIONINFO
  FILEVERSION 1,2,3,4
  PRODUCTVERSION 1,0,0,65535
  VALUE CompanyName "Corvane"
END
)";

TEST(ResourcesTest, ScriptGivesStringsIconsAndTheVersionBlock) {
    platform::ResourceSet set = platform::ParseResourceScript(kScript, "test.resources");
    ASSERT_EQ(set.strings.size(), 2u);
    EXPECT_EQ(set.strings[101], "Key HKEY_LOCAL_MACHINE\\%1!\nNext \"line\"\tend");
    ASSERT_EQ(set.icons.count(7), 1u);
    const platform::IconImage& icon = set.icons[7];
    EXPECT_EQ(icon.width, 2);
    EXPECT_EQ(icon.height, 2);
    // Pixels run row by row from the top: .r gives 0 and red, r. gives red and 0. The script's
    // FF0000 has no alpha; the parser adds FF for a colour, while none becomes 0.
    EXPECT_EQ(icon.argb, (std::vector<uint32_t>{0, 0xFFFF0000u, 0xFFFF0000u, 0}));
    ASSERT_TRUE(set.hasVersion);
    EXPECT_EQ(set.version.fileVersion[3], 4);
    EXPECT_EQ(set.version.productVersion[3], 65535);
    ASSERT_EQ(set.version.values.size(), 1u);
    EXPECT_EQ(set.version.values[0].second, "Corvane");

    // The set is a local, so the former pointer is kept and put back at the end; otherwise later
    // lookups would read a set that is gone.
    const platform::ResourceSet* previous = platform::SetProgramResources(&set);
    // Room for 5 characters and the closing zero: Plain fits exactly, and the longer text is cut
    // to Key H. The result counts characters without the zero.
    char buffer[6];
    EXPECT_EQ(LoadString(nullptr, 100, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Plain");
    EXPECT_EQ(LoadString(nullptr, 101, buffer, sizeof buffer), 5); // cut to the buffer
    EXPECT_STREQ(buffer, "Key H");
    // An unknown id also empties the buffer, so the text of the call before does not linger.
    EXPECT_EQ(LoadString(nullptr, 999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_NE(platform::FindIcon(7), nullptr);
    EXPECT_EQ(platform::ProgramVersion()->fileVersion[1], 2);
    platform::SetProgramResources(previous);
}

TEST(ResourcesTest, DataIsTheBytesOfItsTextsJoinedAndFoundByNameInAnyCase) {
    // Here the doubled backslash is for C++; the parser sees \n and makes the line break. Nothing
    // is put between the texts of a block, so the only break in the result is the one written.
    const platform::ResourceSet set =
        platform::ParseResourceScript("RCDATA Credits\n  \"One\\n\"\n  \"Two\"\nEND\nRCDATA EMPTY\nEND\n", "data.resources");
    const platform::ScopedProgramResources installed(&set);
    const std::vector<uint8_t>* credits = platform::FindResourceData("credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(std::string(credits->begin(), credits->end()), "One\nTwo");
    // A block without texts is still found, with no bytes in it; null is kept for a name that was
    // not given.
    ASSERT_NE(platform::FindResourceData("Empty"), nullptr);
    EXPECT_TRUE(platform::FindResourceData("Empty")->empty());
    EXPECT_EQ(platform::FindResourceData("ABOUT"), nullptr);
}

TEST(ResourcesTest, DialogTemplateKeepsItsFieldsAndControlsInOrder) {
    const platform::ResourceSet set = platform::ParseResourceScript(R"(DIALOG 1002
  RECT 10 20 186 95
  STYLE 0x90C80080
  CAPTION "Choose \"User\""
  FONT 10 "Arial"
  MENU 1018
  CONTROL Static -1 "&Name:" 0x50000000 7 7 60 8
  CONTROL Button 1 "OK" 1342242817 129 7 50 14
END
DIALOG 7
  RECT 0 0 40 30
END
)",
                                                                    "dialogs.resources");
    const platform::ScopedProgramResources installed(&set);
    const platform::DialogTemplate* dialog = platform::FindDialogTemplate(1002);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->style, 0x90C80080u);
    EXPECT_EQ(dialog->caption, "Choose \"User\"");
    EXPECT_EQ(dialog->pointSize, 10);
    EXPECT_EQ(dialog->faceName, "Arial");
    EXPECT_EQ(dialog->menu, 1018u);
    EXPECT_EQ((std::vector<int>{dialog->x, dialog->y, dialog->cx, dialog->cy}), (std::vector<int>{10, 20, 186, 95}));
    ASSERT_EQ(dialog->controls.size(), 2u);
    EXPECT_EQ(dialog->controls[0].className, "Static");
    // Control ids may be negative, and -1 has to come back as -1, not as 65535.
    EXPECT_EQ(dialog->controls[0].id, -1);
    EXPECT_EQ(dialog->controls[0].text, "&Name:");
    EXPECT_EQ(dialog->controls[1].id, 1);
    // 0x5001 is 20481, and 20481 * 65536 + 1 is the 1342242817 of the script.
    EXPECT_EQ(dialog->controls[1].style, 0x50010001u); // decimal and hex styles read alike
    EXPECT_EQ((std::vector<int>{dialog->controls[1].x, dialog->controls[1].y, dialog->controls[1].cx, dialog->controls[1].cy}),
              (std::vector<int>{129, 7, 50, 14}));

    // Defaults: a popup with caption and system menu, the message boxes' 8-point face, no menu.
    const platform::DialogTemplate* plain = platform::FindDialogTemplate(7);
    ASSERT_NE(plain, nullptr);
    // 0x80000000 is the popup bit, 0x00C00000 the caption and 0x00080000 the system menu.
    EXPECT_EQ(plain->style, 0x80C80000u);
    EXPECT_EQ(plain->pointSize, 8);
    EXPECT_EQ(plain->faceName, "MS Sans Serif");
    EXPECT_EQ(plain->menu, 0u);
    EXPECT_TRUE(plain->controls.empty());
    EXPECT_EQ(platform::FindDialogTemplate(8), nullptr);
}

TEST(ResourcesTest, DamagedScriptsAreRefusedWithLineAndReason) {
    // Line numbers point to where the parser gives up: a repeated string at its own line, but a
    // missing RECT or a repeated dialog at END, since only then is the block complete. For a block
    // that never ends, just the reason is compared. Some messages are only the beginning of the
    // full text.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"STRINGTABLE\n 1 \"a\\q\"\nEND\n", "line 2: unknown escape \\q"},
        {"STRINGTABLE\n 1 \"a\"\n 1 \"b\"\nEND\n", "line 3: string 1 is given twice"},
        {"STRINGTABLE\n 70000 \"a\"\nEND\n", "line 2: an id is a number"},
        {"STRINGTABLE\n 1 \"open\nEND\n", "line 2: a text without its closing quote"},
        {"STRINGTABLE\n 1 \"a\"\n", "STRINGTABLE without END"},
        {"ICON 1\n COLOR . none\n ROW ..\n ROW ...\nEND\n", "line 4: icon rows"},
        {"ICON 1\n ROW xx\nEND\n", "line 2: no COLOR for 'x'"},
        {"ICON 1\nEND\n", "line 2: an icon without rows"},
        {"VERSIONINFO\n FILEVERSION 1,2,3\nEND\n", "line 2: a version is four numbers"},
        {"BITMAP 1\n", "line 1: expected STRINGTABLE"},
        {"RCDATA A\n \"x\"\nEND\nRCDATA a\nEND\n", "line 5: data A is given twice"},
        {"RCDATA A\n \"x\" \"y\"\nEND\n", "line 2: a data line is one quoted text"},
        {"RCDATA A\n \"x\"\n", "RCDATA without END"},
        {"DIALOG 5\n CAPTION \"x\"\nEND\n", "line 3: a dialog without RECT"},
        {"DIALOG 5\n RECT 0 0 10 10\nEND\nDIALOG 5\n RECT 0 0 1 1\nEND\n", "line 6: dialog 5 is given twice"},
        {"DIALOG 5\n RECT 0 0 -4 10\nEND\n", "line 2: a width out of range"},
        {"DIALOG 5\n RECT 0 0 10 10\n CONTROL Button 1 \"OK\" 0x5001 0 0 50\nEND\n", "line 3: a dialog holds"},
        {"DIALOG 5\n RECT 0 0 10 10\n CONTROL Button 70000 \"OK\" 0 0 0 5 5\nEND\n", "line 3: a control id out of range"},
        {"DIALOG 5\n RECT 0 0 10 10\n STYLE 0xZZ\nEND\n", "line 3: expected a number for a style"},
        {"DIALOG 5\n RECT 0 0 10 10\n FONT 0 \"Arial\"\nEND\n", "line 3: a point size out of range"},
        {"DIALOG 5\n RECT 0 0 10 10\n", "DIALOG without END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            platform::ParseResourceScript(c.script, "bad.resources");
            ADD_FAILURE() << "accepted";
        } catch (const CResourceException& e) {
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so this asks
            // that the message begin with the script's name.
            EXPECT_EQ(what.rfind("bad.resources ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

} // namespace
