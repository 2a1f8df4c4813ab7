// The resources a script takes from files: parsing, checks, and the calls that read them
// (LoadBitmap, LoadCursor, FindIcon, FindResourceData, FindWaveResource).
#include "platform/base/Exceptions.h"
#include "platform/base/IconFile.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Cursor.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A 3x2 bitmap: red, green, blue over white, black, red.
std::vector<uint8_t> SmallBmp() {
    // Index 0 gets no colour here, yet one pixel uses it. kSmallBmpColours expects black there, so
    // the palette's starting colour is part of what the tests check.
    platform::Surface8 surface(3, 2);
    platform::Palette256 palette;
    palette[1] = {255, 0, 0};
    palette[2] = {0, 255, 0};
    palette[3] = {0, 0, 255};
    palette[4] = {255, 255, 255};
    // These are palette indices, not colours: the second row 4, 0, 1 comes out as white, black,
    // red. A change here needs the same change in kSmallBmpColours.
    const uint8_t pixels[2][3] = {{1, 2, 3}, {4, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            surface.At(x, y) = pixels[y][x];
    return platform::EncodeBmp8(surface, palette);
}

// The colours of SmallBmp's pixels, top row first, and those a bitmap of its size shows.
const std::vector<COLORREF> kSmallBmpColours = {RGB(255, 0, 0),     RGB(0, 255, 0), RGB(0, 0, 255),
                                                RGB(255, 255, 255), RGB(0, 0, 0),   RGB(255, 0, 0)};
// Reads the pixels back through a memory DC, so the comparison covers what GDI shows and not the
// bytes of the file. The size is fixed at 3x2, and the row order matches kSmallBmpColours.
std::vector<COLORREF> SmallBmpColours(HBITMAP bitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> colours;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            colours.push_back(GetPixel(dc, x, y));
    // The bitmap has to leave the DC before the DC goes: callers delete it afterwards and expect
    // DeleteObject to succeed, which GDI refuses for a bitmap still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return colours;
}

// A 2x3 picture: the top-left pixel transparent, the rest opaque colours.
platform::IconImage SmallIcon() { return {2, 3, {0u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u}}; }

// Builds just enough of a wave file to pass the parser's check: the RIFF, WAVE and fmt tags and
// the size field. Nothing here could be played.
std::vector<uint8_t> SmallWave() {
    std::string riff = "RIFF";
    // The length 4 is needed because the text holds zero bytes; without it the string would end
    // after the first byte. Little-endian 0x24 is 36, the 44 bytes of the whole file less the 8 of
    // tag and size.
    riff += std::string("\x24\x00\x00\x00", 4);
    riff += "WAVEfmt ";
    std::vector<uint8_t> bytes(riff.begin(), riff.end());
    bytes.resize(44, 0);
    return bytes;
}

// The bytes carry no closing zero, unlike those of a C string.
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// The files a test script may name.
struct Files {
    // Keyed by the name a script quotes. The tests compare what the Find calls return with these
    // bytes, while the parser is given the list below.
    std::map<std::string, std::vector<uint8_t>> contents = {
        {"small.bmp", SmallBmp()},
        {"small.ico", platform::EncodeIconFile(SmallIcon())},
        {"small.cur", platform::EncodeCursorFile(SmallIcon(), 1, 2)},
        {"small.wav", SmallWave()},
        {"credits.txt", {'H', 'i', '\n', 0}},
        {"garbage", Text("not a picture at all")},
        {"cut.ico", {}},
    };
    // An initializer of the map cannot read another of its entries, so cut.ico starts empty and is
    // filled here with small.ico less its last 5 bytes. The list is built after that; built
    // earlier, it would carry the empty entry.
    Files() {
        std::vector<uint8_t> cut = contents["small.ico"];
        cut.resize(cut.size() - 5);
        contents["cut.ico"] = cut;
        for (const auto& [name, bytes] : contents)
            list.push_back({name, bytes});
    }
    // What ParseResourceScript takes: one entry for each of the contents, in name order. A test
    // may push further files here without touching the contents.
    std::vector<platform::ResourceFile> list;
};

TEST(ResourceFilesTest, EachKindTakesItsFileWholeAndIsFoundByItsId) {
    Files files;
    // Lines that name a file need no END and may stand beside a block such as STRINGTABLE, which
    // does. Ids and names are mixed within BITMAP to show that both lookups work on one set.
    const platform::ResourceSet set = platform::ParseResourceScript(R"(# every kind by file
BITMAP 1016 "small.bmp"
BITMAP Play "small.bmp"
ICON 1000 "small.ico"
CURSOR 1081 "small.cur"
WAVE 1019 "small.wav"
RCDATA Credits "credits.txt"
STRINGTABLE
  1 "and texts as before"
END
)",
                                                                    "files.resources", files.list);
    // The Find calls take no set; they read the one installed here. It is installed by address, so
    // the set is declared first and outlives this object.
    const platform::ScopedProgramResources installed(&set);
    ASSERT_NE(platform::FindBitmapResource(1016), nullptr);
    EXPECT_EQ(*platform::FindBitmapResource(1016), files.contents["small.bmp"]);
    // 1000 is taken, but by the icon, so a lookup that ignored the kind would find something.
    EXPECT_EQ(platform::FindBitmapResource(1000), nullptr) << "each kind has ids of its own";
    ASSERT_NE(platform::FindBitmapResource("pLAY"), nullptr) << "a name in any case";
    EXPECT_EQ(*platform::FindBitmapResource("pLAY"), files.contents["small.bmp"]);
    EXPECT_EQ(platform::FindBitmapResource("1016"), nullptr) << "an id is not a name";
    EXPECT_EQ(platform::FindResourceData("PLAY"), nullptr) << "a named bitmap is not data";
    ASSERT_NE(platform::FindCursorResource(1081), nullptr);
    EXPECT_EQ(*platform::FindCursorResource(1081), files.contents["small.cur"]);
    ASSERT_NE(platform::FindWaveResource(1019), nullptr);
    EXPECT_EQ(*platform::FindWaveResource(1019), files.contents["small.wav"]);
    EXPECT_EQ(platform::FindWaveResource(1080), nullptr);
    ASSERT_NE(platform::FindResourceData("CREDITS"), nullptr);
    EXPECT_EQ(*platform::FindResourceData("CREDITS"), files.contents["credits.txt"]) << "taken whole, zero byte and all";
    // An icon comes back as a decoded picture, whereas the bitmap, cursor and wave lookups above
    // give the bytes of their files.
    const platform::IconImage* icon = platform::FindIcon(1000);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 2);
    EXPECT_EQ(icon->height, 3);
    EXPECT_EQ(icon->argb, SmallIcon().argb);
    EXPECT_TRUE(platform::FindResourceString(1, nullptr));
}

TEST(ResourceFilesTest, FilesThatAreMissingOrNotOfTheirKindAreRefusedWithTheLine) {
    Files files;
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"BITMAP 1 \"absent.bmp\"\n", "line 1: the file \"absent.bmp\" was not compiled in"},
        {"BITMAP 1 \"garbage\"\n", "line 1: garbage is not a BMP file"},
        {"WAVE 1 \"small.bmp\"\n", "line 1: small.bmp is not a RIFF WAVE file"},
        {"CURSOR 1 \"small.ico\"\n", "line 1: small.ico is not a cursor file"},
        {"ICON 1 \"small.bmp\"\n", "line 1: small.bmp is not an icon file"},
        {"ICON 1 \"cut.ico\"\n", "line 1: cut.ico is not an icon file"},
        {"\nBITMAP 1 \"small.bmp\"\nBITMAP 1 \"small.bmp\"\n", "line 3: BITMAP 1 is given twice"},
        {"BITMAP Play \"small.bmp\"\nBITMAP PLAY \"small.bmp\"\n", "line 2: BITMAP PLAY is given twice"},
        {"BITMAP Play \"garbage\"\n", "line 1: garbage is not a BMP file"},
        {"ICON 4 \"small.ico\"\nICON 4\n COLOR . none\n ROW .\nEND\n", "line 5: icon 4 is given twice"},
        {"RCDATA A \"credits.txt\"\nRCDATA a\nEND\n", "line 3: data A is given twice"},
        {"BITMAP 70000 \"small.bmp\"\n", "line 1: an id is a number"},
        {"BITMAP 1 small.bmp\n", "line 1: expected a quoted text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A script that parses reaches ADD_FAILURE, and an exception of another type leaves the
        // loop and fails the test, so only a CResourceException with the right text passes.
        try {
            platform::ParseResourceScript(c.script, "bad.resources", files.list);
            ADD_FAILURE() << "accepted";
        } catch (const CResourceException& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST(ResourceFilesTest, IconAndCursorFilesRoundTripThroughTheirReader) {
    for (const bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "cursor" : "icon");
        const std::vector<uint8_t> file =
            cursor ? platform::EncodeCursorFile(SmallIcon(), 1, 2) : platform::EncodeIconFile(SmallIcon());
        platform::IconImage image;
        // Both start at -1, which no expected hot spot equals, so a reader that left them unset
        // would be noticed.
        int hotX = -1, hotY = -1;
        ASSERT_TRUE(platform::DecodeIconFile(platform::ByteReader(file, "icon"), &image, &hotX, &hotY));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.argb, SmallIcon().argb);
        EXPECT_EQ(hotX, 1);
        // For the 2x3 picture the centre is 2/2 = 1 across and 3/2 = 1 down, rounded down. Only
        // the vertical value therefore tells an icon from the cursor, whose hot spot was written
        // as 1, 2.
        EXPECT_EQ(hotY, cursor ? 2 : 1) << "an icon's hot spot is its centre";
    }
    // A picture with no opaque pixel at all stays wholly transparent (the mask says so).
    platform::IconImage clear{3, 1, {0, 0, 0}};
    platform::IconImage back;
    int x = 0, y = 0;
    const std::vector<uint8_t> clearFile = platform::EncodeIconFile(clear);
    ASSERT_TRUE(platform::DecodeIconFile(platform::ByteReader(clearFile, "clear"), &back, &x, &y));
    EXPECT_EQ(back.argb, clear.argb);

    // The encoders refuse what they cannot write: a picture without size, one wider than 256, a
    // pixel count other than width times height (3 for 2x2), and a hot spot outside the picture.
    // With a width of 2, x may be 0 or 1, so 2 is already too far.
    EXPECT_THROW(platform::EncodeIconFile({0, 0, {}}), std::invalid_argument);
    EXPECT_THROW(platform::EncodeIconFile({257, 1, std::vector<uint32_t>(257)}), std::invalid_argument);
    EXPECT_THROW(platform::EncodeIconFile({2, 2, {0, 0, 0}}), std::invalid_argument);
    EXPECT_THROW(platform::EncodeCursorFile(SmallIcon(), 2, 0), std::invalid_argument);
    EXPECT_THROW(platform::EncodeCursorFile(SmallIcon(), 0, -1), std::invalid_argument);
}

// By id, or by name in any case ("#" and digits name an id, digits alone a name).
TEST(ResourceFilesTest, LoadBitmapGivesTheFilesPixelsInItsOwnColours) {
    platform::HeadlessSession session;
    Files files;
    const platform::ResourceSet set =
        platform::ParseResourceScript("BITMAP 1016 \"small.bmp\"\nBITMAP Play \"small.bmp\"\n", "bitmap.resources", files.list);
    const platform::ScopedProgramResources installed(&set);
    // Two script lines answer three names: the first two reach the named bitmap, the last the one
    // with the id.
    for (const char* name : {"Play", "PLAY", "#1016"}) {
        HBITMAP named = LoadBitmap(nullptr, name);
        ASSERT_NE(named, nullptr) << name;
        EXPECT_EQ(SmallBmpColours(named), kSmallBmpColours) << name;
        EXPECT_TRUE(DeleteObject(named));
    }
    // None of these may fall back to a bitmap that exists: 1016 without the sign is looked up as a
    // name, a lone sign has no digits, 70000 is beyond the ids a script accepts, and 12a has a
    // letter after its digits.
    for (const char* name : {"Stop", "1016", "#", "#70000", "#12a", ""})
        EXPECT_EQ(LoadBitmap(nullptr, name), nullptr) << name;

    HBITMAP bitmap = LoadBitmap(nullptr, 1016);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(SmallBmpColours(bitmap), kSmallBmpColours);
    EXPECT_TRUE(DeleteObject(bitmap));
    // The old bitmap is already deleted at this point, so the check also relies on its handle
    // value not being given out again at once.
    EXPECT_NE(LoadBitmap(nullptr, 1016), bitmap) << "each call makes a new bitmap";

    EXPECT_EQ(LoadBitmap(nullptr, 1017), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, static_cast<const char*>(nullptr)), nullptr);
    // A file that starts like a BMP and is not one loads as nothing.
    std::vector<uint8_t> damaged = files.contents["small.bmp"];
    // 30 bytes keep the start that the parser looks at but end inside the headers. The script is
    // therefore accepted below, and the failure shows only when LoadBitmap decodes the file.
    damaged.resize(30);
    const platform::ResourceFile damagedFile{"damaged.bmp", damaged};
    const platform::ResourceSet bad =
        platform::ParseResourceScript("BITMAP 5 \"damaged.bmp\"\n", "bad.resources", std::span(&damagedFile, 1));
    const platform::ScopedProgramResources installedBad(&bad);
    EXPECT_EQ(LoadBitmap(nullptr, 5), nullptr);
    // With a null set installed the program has no resources, so even the id that loaded at the
    // start gives nothing.
    const platform::ScopedProgramResources none(nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, 1016), nullptr);
}

TEST(ResourceFilesTest, ProgramCursorFileBecomesItsCursorResourceOnce) {
    platform::HeadlessSession session;
    Files files;
    // Losing 3 bytes leaves a file that the parser still takes as a cursor. Cursors are decoded
    // when first loaded, unlike icons, where a cut file is refused while the script is parsed.
    std::vector<uint8_t> damaged = files.contents["small.cur"];
    damaged.resize(damaged.size() - 3);
    files.list.push_back({"damaged.cur", damaged});
    const platform::ResourceSet set =
        platform::ParseResourceScript("CURSOR 1081 \"small.cur\"\nCURSOR 1082 \"damaged.cur\"\n", "cursor.resources", files.list);
    const platform::ScopedProgramResources installed(&set);

    // The module handle differs between this call and the next, and both must give the same
    // cursor: the lookup goes by id alone.
    HCURSOR thinking = LoadCursor(reinterpret_cast<void*>(1), 1081);
    ASSERT_NE(thinking, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, 1081), thinking) << "made once, then the same handle";
    const platform::CursorImage* image = platform::CursorImageOf(thinking);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->hotX, 1);
    EXPECT_EQ(image->hotY, 2);
    EXPECT_EQ(image->frames.at(0).argb, SmallIcon().argb);
    EXPECT_EQ(LoadCursor(nullptr, 1082), nullptr) << "a damaged file gives no cursor";
    EXPECT_EQ(LoadCursor(nullptr, 1083), nullptr);
}

} // namespace
