// The installer's pictures: the checked .bmp reader, CDIB and CDIBPalette.
#include "setup/installer/Dib.h"
#include "setup/installer/BmpBtn.h"
#include "setup/installer/SetstoneStrings.h"
#include "setup/installer/tests/support/BmpFixture.h"
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/classlib/Archive.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/DialogDriver.h"

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Gives the picture tests the installer's string table, because the tests compare the full text of
// boxes such as "Failed to open file." The tests that follow cover CDIB's memory layout, reading,
// saving and copying, then what it refuses. The parameterised suites DibDamaged, DibCopy and
// DibDepths derive from this class and so run under the same setup.
class DibTest : public InstallerTest {
protected:
    // The string table, as the installer's run installs it.
    platform::ResourceSet resources = platform::ParseResourceScript(SetstoneResources(), "Setstone.resources");
    // Declared after resources because it holds that member's address. Members are built in
    // declaration order and destroyed in reverse, so the table exists before it is installed and
    // outlives the installation.
    platform::ScopedProgramResources installed{&resources};

    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) { platform::SafeSaveBytes(path, bytes); }
};

TEST_F(DibTest, ANewPictureIsSixteenBySixteenOfColourZeroWithAGreyRamp) {
    CDIB dib;
    EXPECT_EQ(dib.GetWidth(), 16);
    EXPECT_EQ(dib.GetHeight(), 16);
    EXPECT_EQ(dib.ColorCount(), 256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(*dib.GetPixelAddress(x, y), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(dib.GetColorTable()[i], (RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0}));
    // Columns and rows run from 0 to 15, so 16 is the first value outside on either axis. A
    // coordinate outside gives a null pointer, not an address in the padding or in a neighbouring
    // row.
    EXPECT_EQ(dib.GetPixelAddress(16, 0), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(0, 16), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(-1, 0), nullptr);
}

TEST_F(DibTest, AFivePixelWidePictureStoresRowsOfEightBytesAndWritesItsSize) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 3));
    // Stored rows are padded to a multiple of four bytes: five pixels take eight, three of them
    // padding.
    EXPECT_EQ(dib.StorageWidth(), 8);
    *dib.GetPixelAddress(4, 0) = 9; // top row, last pixel: the last stored row
    // Rows are stored bottom first. With three rows, y = 0 is stored row 2, so the pixel lies at 2
    // * 8 + 4 = 20.
    EXPECT_EQ(dib.GetBits()[2 * 8 + 4], 9);
    ASSERT_TRUE(dib.Save("C:\\pic.bmp"));
    // The buffer is larger than the expected file, so a file that came out too long would show in
    // the size instead of being cut off. Read returns the count it got, and the resize keeps just
    // those bytes.
    std::vector<uint8_t> file(1200);
    file.resize(CFile("C:\\pic.bmp", CFile::modeRead).Read(file.data(), 1200));
    // 14 bytes of file header, 40 of bitmap header, 256 colours of 4 bytes and 3 rows of 8 bytes:
    // 14 + 40 + 1024 + 24 = 1102.
    ASSERT_EQ(file.size(), 1102u);
    // Puts four bytes together with the lowest first, the byte order of a .bmp file, so the checks
    // don't depend on how a header structure is laid out in memory.
    const auto u32 = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The fields checked here are the file's size at 2, the reserved words at 6, the start of the
    // bits at 10 (14 + 40 + 1024 = 1078) and the bitmap header's size at 14.
    EXPECT_EQ(u32(2), 24 + 1078);
    EXPECT_EQ(u32(6), 0);
    EXPECT_EQ(u32(10), 1078);
    EXPECT_EQ(u32(14), 40);

    CDIB back;
    ASSERT_TRUE(back.Load("C:\\pic.bmp"));
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(back.GetHeight(), 3);
    EXPECT_EQ(*back.GetPixelAddress(4, 0), 9);
    EXPECT_EQ(back.GetColorTable()[200], dib.GetColorTable()[200]);
    EXPECT_TRUE(Boxes().empty());
}

// The same 3 x 2 picture is written behind the default header, a 12-byte core header and a
// 124-byte V5 header. The core form keeps its colours in three bytes each, so its table has to be
// widened while it is read.
TEST_F(DibTest, CoreAndLongHeadersReadIntoTheSameForm) {
    TBmpFileLayout windows;
    windows.width = 3;
    windows.height = 2;
    TBmpFileLayout core = windows;
    core.headerSize = 12;
    TBmpFileLayout v5 = windows;
    v5.headerSize = 124;
    CDIB a, b, c;
    std::string why;
    ASSERT_TRUE(a.ReadBytes(MakeBmp(windows), &why)) << why;
    ASSERT_TRUE(b.ReadBytes(MakeBmp(core), &why)) << why;
    ASSERT_TRUE(c.ReadBytes(MakeBmp(v5), &why)) << why;
    // The first picture is the reference for the colours of the other two. Both must end up with a
    // 40-byte header, whatever size the file had.
    for (const CDIB* dib : {&b, &c}) {
        EXPECT_EQ(dib->GetHeader().biSize, 40u);
        EXPECT_EQ(dib->GetWidth(), 3);
        EXPECT_EQ(dib->GetHeight(), 2);
        EXPECT_EQ(dib->ColorCount(), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(dib->GetColorTable()[i], a.GetColorTable()[i]) << i;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(*dib->GetPixelAddress(x, y), static_cast<uint8_t>(x + 16 * y));
    }
    // A fixed value, since comparing the three pictures with each other would miss a mistake they
    // share. RGBQUAD puts blue first: entry 7 has red 7, green 255 - 7 = 248 and blue 7 / 2 = 3.
    EXPECT_EQ(a.GetColorTable()[7], (RGBQUAD{3, 248, 7, 0}));
}

TEST_F(DibTest, AShortColourTableIsHonoured) {
    TBmpFileLayout spec;
    spec.clrUsed = 2;
    spec.tableEntries = 2;
    // Pixels alternate between 0 and 1, so each stays inside the table of two colours.
    spec.pixel = [](int x, int) { return static_cast<uint8_t>(x & 1); };
    CDIB dib;
    ASSERT_TRUE(dib.ReadBytes(MakeBmp(spec)));
    EXPECT_EQ(dib.ColorCount(), 2);
    EXPECT_EQ(dib.GetColorTable()[1], (RGBQUAD{0, 254, 1, 0}));
    // The first entry behind the two that were read is zero and does not keep the grey ramp a new
    // picture starts with.
    EXPECT_EQ(dib.GetColorTable()[2], RGBQUAD{});
}

// One damaged file for DibDamaged: the layout MakeBmp turns into bytes, and a name. PrintTo makes
// a failing test print that name instead of a dump of the structure.
struct DamagedBmp {
    const char* name;
    TBmpFileLayout spec;
    friend void PrintTo(const DamagedBmp& d, std::ostream* os) { *os << d.name; }
};

// Starts from the fixture's default layout and applies one change, so an entry shows just what it
// damages. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
TBmpFileLayout With(void (*change)(TBmpFileLayout&)) {
    TBmpFileLayout spec;
    change(spec);
    return spec;
}

// A 4 x 2 picture of that depth and compression with these bits (and masks).
TBmpFileLayout Coded(uint16_t bitCount, uint32_t compression, std::vector<uint8_t> bits, std::vector<uint32_t> masks = {}) {
    TBmpFileLayout layout;
    layout.bitCount = bitCount;
    layout.compression = compression;
    // A palette depth gets its full table: 16 entries at 4 bits, 256 at 8. Deeper pictures get
    // none.
    layout.tableEntries = bitCount <= 8 ? 1u << bitCount : 0;
    // Without bits, a deep picture gets 32 zero bytes, enough for 4 x 2 pixels even at 32 bits (2
    // rows of 16 bytes). A mask case is then refused for its masks and not for missing bits. At 8
    // bits or less the bytes go through as given.
    layout.bits = bits.empty() && bitCount > 8 ? std::vector<uint8_t>(32) : std::move(bits);
    layout.masks = std::move(masks);
    return layout;
}

// Entries for the headers and sizes come first, then masks, then run-length streams. A stream is
// read as pairs of count and value, where count 0 starts an escape: {5, 1, 0, 1} asks for five
// pixels in a row of four, then gives the end mark. In {0, 0, 0, 0, 1, 1, 0, 1} two line ends
// climb past both rows before a pixel is written.
const DamagedBmp kDamaged[] = {
    {"WrongSignature", With([](TBmpFileLayout& s) { s.signature = "MB"; })},
    {"ShorterThanTheFileHeader", With([](TBmpFileLayout& s) { s.length = 9; })},
    {"NoBitmapHeader", With([](TBmpFileLayout& s) { s.length = 16; })},
    {"BitsBeginPastTheEnd", With([](TBmpFileLayout& s) { s.offBits = 1 << 30; })},
    {"UnknownHeaderSize", With([](TBmpFileLayout& s) { s.headerSize = 20; })},
    {"HeaderLargerThanItsRoom", With([](TBmpFileLayout& s) {
         s.headerSize = 124; // a V5 header, but the bits start after 40 bytes of it
         s.offBits = 14 + 40;
     })},
    {"ColourTableOverTwoHundredFiftySix", With([](TBmpFileLayout& s) { s.clrUsed = 100000; })},
    {"ColourTableReachesPastTheBits", With([](TBmpFileLayout& s) { s.offBits = 14 + 40 + 16; })},
    {"EmptyPicture", With([](TBmpFileLayout& s) {
         s.width = 0;
         s.height = 0;
     })},
    {"NoWidth", With([](TBmpFileLayout& s) { s.width = 0; })},
    {"NegativeWidth", With([](TBmpFileLayout& s) { s.width = -4; })},
    {"TopDownRows", With([](TBmpFileLayout& s) { s.height = -2; })},
    {"HugeWidth", With([](TBmpFileLayout& s) { s.width = 0x40000000; })},
    {"HugeHeight", With([](TBmpFileLayout& s) { s.height = 100000; })},
    {"BitsShorterThanTheRows", With([](TBmpFileLayout& s) { s.bitsBytes = 7; })},
    {"CutInTheColourTable", With([](TBmpFileLayout& s) { s.length = 14 + 40 + 100; })},
    {"TwoPlanes", With([](TBmpFileLayout& s) { s.planes = 2; })},
    {"ZeroBits", With([](TBmpFileLayout& s) { s.bitCount = 0; })},
    {"TwoBits", With([](TBmpFileLayout& s) { s.bitCount = 2; })},
    {"SixtyFourBits", With([](TBmpFileLayout& s) {
         // No colour table is written at this depth, which leaves the bit count as the thing to
         // refuse.
         s.bitCount = 64;
         s.tableEntries = 0;
     })},
    {"JpegBits", With([](TBmpFileLayout& s) { s.compression = 4; })},
    {"DeepBitsShorterThanTheRows", With([](TBmpFileLayout& s) {
         // Two rows need 24 bytes and the file holds 23, so it is one byte short.
         s.bitCount = 24;
         s.tableEntries = 0;
         s.bits = std::vector<uint8_t>(12 + 11); // 4 x 2 pixels take rows of 12 bytes
     })},
    {"DeepColourTableOverTwoHundredFiftySix", With([](TBmpFileLayout& s) {
         // All 257 entries are really in the file, so it is the count that gets refused and not a
         // table that is cut off. The limit holds at 32 bits too, where the pixels don't use the
         // table.
         s.bitCount = 32;
         s.clrUsed = 257;
         s.tableEntries = 257;
     })},
    // Masks: only at 16 and 32 bits, each one run of bits inside the pixel, and present.
    {"MasksAtTwentyFourBits", Coded(24, 3, {}, {0xFF0000, 0xFF00, 0xFF})},
    {"MaskWithAHole", Coded(16, 3, {}, {0xF00F, 0x07E0, 0x0010})},
    {"MaskPastSixteenBits", Coded(16, 3, {}, {0x1F0000, 0x07E0, 0x001F})},
    {"MasksPastTheBits", With([](TBmpFileLayout& s) {
         s.bitCount = 16;
         s.compression = 3;
         s.tableEntries = 0;
         s.offBits = 14 + 40 + 8; // room for two masks of three
     })},
    // Run-length streams of a 4 x 2 picture.
    {"RunPastTheRowEnd", Coded(8, 1, {5, 1, 0, 1})},
    {"LiteralRunPastTheRowEnd", Coded(8, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1})},
    {"FourBitRunPastTheRowEnd", Coded(4, 2, {5, 0x12, 0, 1})},
    {"RunAboveTheTopRow", Coded(8, 1, {0, 0, 0, 0, 1, 1, 0, 1})},
    {"EndOfLineAboveTheTopRow", Coded(8, 1, {0, 0, 0, 0, 0, 0, 0, 1})},
    {"JumpPastTheRowEnd", Coded(8, 1, {0, 2, 5, 0, 0, 1})},
    {"JumpAboveTheTopRow", Coded(8, 1, {0, 2, 0, 3, 0, 1})},
    {"NoEndMark", Coded(8, 1, {4, 1, 0, 0, 4, 2})},
    {"CutInsideALiteralRun", Coded(8, 1, {0, 4, 1, 2})},
    {"CutInsideAJump", Coded(8, 1, {0, 2, 1})},
    {"EmptyStream", With([](TBmpFileLayout& s) {
         // The header announces run-length bits but no byte follows, so there is not even an end
         // mark to find.
         s.compression = 1;
         s.bitsBytes = 0;
     })},
    {"RunLengthEightAtFourBits", Coded(4, 1, {1, 1, 0, 1})},
    {"RunLengthFourAtEightBits", Coded(8, 2, {1, 1, 0, 1})},
    {"TopDownStream", With([](TBmpFileLayout& s) {
         // The stream itself is well formed: one pixel, then the end mark. The negative height is
         // what makes it unacceptable, as compressed rows can only run bottom up.
         s.compression = 1;
         s.height = -2;
         s.bits = {1, 1, 0, 1};
     })},
    {"CoreHeaderCutShort", With([](TBmpFileLayout& s) {
         // The core header would end at 14 + 12 = 26, but the file stops at 20, with 6 of its 12
         // bytes present.
         s.headerSize = 12;
         s.length = 20;
     })},
};

class DibDamaged : public DibTest, public testing::WithParamInterface<DamagedBmp> {};

TEST_P(DibDamaged, IsRefusedAndThePictureIsKept) {
    // Each file lies in a block of exactly its size, so a read past it is caught by the sanitizer.
    const std::vector<uint8_t> bytes = MakeBmp(GetParam().spec);
    // This small picture, with a 5 at (1, 1), is the witness: after each failed read its width or
    // that pixel is checked, so a reader that changed the picture before it had checked the whole
    // file would be caught.
    CDIB dib;
    ASSERT_TRUE(dib.Create(2, 2));
    *dib.GetPixelAddress(1, 1) = 5;
    std::string why;
    EXPECT_FALSE(dib.ReadBytes(bytes, &why));
    // A refusal has to come with a reason, whichever check made it.
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(*dib.GetPixelAddress(1, 1), 5);

    // From a file: the box "Failed to load file." once, and the picture unchanged.
    WriteBytes("C:\\damaged.bmp", bytes);
    // The answer is given before the call, because the box opens and closes inside Load.
    Answer(IDOK);
    EXPECT_FALSE(dib.Load("C:\\damaged.bmp"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Failed to load file.");
    EXPECT_EQ(*dib.GetPixelAddress(1, 1), 5);

    // As a button's picture: the box "Failed to load file %1!" with the file's name.
    Answer(IDOK);
    TButtonDib picture;
    // The name goes in without its extension. LoadDIBFile adds ".bmp" itself, as the text of its
    // box shows.
    EXPECT_FALSE(LoadDIBFile("C:\\damaged", &picture));
    // The box from Load is still in the list, so the new one is the second.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Failed to load file C:\\damaged.bmp!");
}

// The entry's name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, which a new entry in kDamaged must respect.
INSTANTIATE_TEST_SUITE_P(Files, DibDamaged, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedBmp>& info) { return std::string(info.param.name); });

// A file that isn't there gives FALSE without a box, unlike a damaged one, so no answer is
// prepared here.
TEST_F(DibTest, AMissingFileIsRefusedWithoutAMessage) {
    CDIB dib;
    EXPECT_FALSE(dib.Load("C:\\none.bmp"));
    EXPECT_TRUE(Boxes().empty());
}

// Without a name the file is asked for: the open dialog lists the pictures of the folder and Cancel
// answers FALSE; the save dialog asks before it replaces a file.
TEST_F(DibTest, AnEmptyNameAsksForTheFileWithTheFileDialogs) {
    CDIB source;
    ASSERT_TRUE(source.Create(3, 2));
    *source.GetPixelAddress(1, 1) = 7;
    ASSERT_TRUE(source.Save("C:\\pic.bmp"));
    WriteBytes("C:\\notes.txt", {1});
    // The dialogs start in the current folder, and the bare name "pic.bmp" typed into them is
    // resolved against it.
    SetCurrentDirectory("C:\\");

    std::vector<std::string> listed;
    // The steps are used up in order, one for each dialog: the first Load("") meets the Cancel
    // step, the second the one that picks the file. The list is copied out inside the step, while
    // the dialog still exists.
    platform::DialogScript script;
    script
        .Then(platform::kOpenFileDialog,
              [&](HWND d) {
                  listed = platform::ListItemTexts(d, platform::kFileList);
                  platform::ClickDlgItem(d, IDCANCEL);
              })
        .Then(platform::kOpenFileDialog, [&](HWND d) {
            SetDlgItemText(d, platform::kFileNameEdit, "pic.bmp");
            platform::ClickDlgItem(d, IDOK);
        });
    CDIB dib;
    EXPECT_FALSE(dib.Load("")) << "cancelled";
    // The list may show the name in either case, so both spellings count.
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), "pic.bmp") != listed.end() ||
                std::find(listed.begin(), listed.end(), "PIC.BMP") != listed.end());
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), "notes.txt") == listed.end()) << "only pictures are listed";
    ASSERT_TRUE(dib.Load(""));
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(*dib.GetPixelAddress(1, 1), 7);

    platform::DialogScript saving;
    // One step covers both attempts, because answering No returns to the same dialog. The second
    // OK brings the question up again, hence two boxes in the end.
    saving.Then(platform::kSaveFileDialog, [&](HWND d) {
        SetDlgItemText(d, platform::kFileNameEdit, "pic.bmp");
        Answer(IDNO); // replace it? no: the dialog stays
        platform::ClickDlgItem(d, IDOK);
        Answer(IDYES);
        platform::ClickDlgItem(d, IDOK);
    });
    *dib.GetPixelAddress(1, 1) = 9;
    ASSERT_TRUE(dib.Save(""));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].text.find("already exists"), std::string::npos);
    CDIB back;
    ASSERT_TRUE(back.Load("C:\\pic.bmp"));
    // The file held 7 before, so 9 proves that the second save replaced it.
    EXPECT_EQ(*back.GetPixelAddress(1, 1), 9);
}

// Serialize writes the picture into the archive's file and reads it back; a picture that cannot be
// read is an error, not a silent success.
TEST_F(DibTest, SerializeStoresAndLoadsThroughTheArchivesFile) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 3));
    *dib.GetPixelAddress(4, 2) = 33;
    {
        // The inner block ends the archive first and the file after it, in reverse order of
        // declaration. Both are finished before the file is opened again for reading.
        CFile file("C:\\archived.bmp", CFile::modeCreate | CFile::modeReadWrite);
        CArchive archive(&file, CArchive::store);
        dib.Serialize(archive);
    }
    CDIB back;
    {
        CFile file("C:\\archived.bmp", CFile::modeRead);
        CArchive archive(&file, CArchive::load);
        back.Serialize(archive);
    }
    EXPECT_EQ(back.GetWidth(), 5);
    EXPECT_EQ(*back.GetPixelAddress(4, 2), 33);

    // The signature is right but the file ends after four bytes, inside the 14-byte file header,
    // so reading fails on its length.
    WriteBytes("C:\\junk.bmp", {'B', 'M', 0, 0});
    CFile junk("C:\\junk.bmp", CFile::modeRead);
    CArchive archive(&junk, CArchive::load);
    try {
        back.Serialize(archive);
        // Reached only if Serialize returns normally, which would hide the failure from a caller
        // that relies on the exception.
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::invalidFile);
    }
    EXPECT_EQ(back.GetWidth(), 5) << "the picture stays as it was";
}

TEST_F(DibTest, ReadStartsAtTheFilePosition) {
    // Seven filler bytes put the picture at an odd offset. A reader that went back to the start of
    // the file, or counted the bits' offset from there, would land in the wrong place.
    std::vector<uint8_t> bytes(7, 0xAB);
    const std::vector<uint8_t> bmp = MakeBmp(TBmpFileLayout{});
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    WriteBytes("C:\\packed.dat", bytes);
    CFile file("C:\\packed.dat", CFile::modeRead);
    file.Seek(7, CFile::begin);
    CDIB dib;
    ASSERT_TRUE(dib.Read(file));
    // The default pixel is x + 16 * y, so (3, 1) gives 3 + 16 = 19.
    EXPECT_EQ(*dib.GetPixelAddress(3, 1), 19);
}

TEST_F(DibTest, SavingToAFolderThatIsMissingSaysSo) {
    CDIB dib;
    Answer(IDOK);
    // Saving reports a file it cannot open, whereas loading a missing one stays silent.
    EXPECT_FALSE(dib.Save("C:\\no such folder\\pic.bmp"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Failed to open file.");
}

// A 4 x 3 picture whose pixel at (x, y) is 10 y + x + 1, and a 5 x 4 destination of 0xEE.
struct CopyCase {
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    int x, y, width, height, sourceX, sourceY, key;
    std::vector<std::string> expected; // destination rows, top first: '.' kept, else the digit of the value
};

// The numbers are the destination corner, the size, the source corner and the key, where -1 means
// no key. Clipping on one side moves the other along: with the destination at (-2, -1), source
// pixel (2, 1) lands at (0, 0), so the first row reads "78...". With the source at (-1, -1),
// source pixel (0, 0) lands at (1, 1).
const CopyCase kCopies[] = {
    {"Whole", 0, 0, 4, 3, 0, 0, -1, {"1234.", "5678.", "9ABC.", "....."}},
    {"Inner", 2, 1, 2, 2, 1, 1, -1, {".....", "..67.", "..AB.", "....."}},
    {"KeyLeavesPixelsOut", 0, 0, 4, 3, 0, 0, 6, {"1234.", "5.78.", "9ABC.", "....."}},
    {"ClippedAtTheDestinationsRightAndBottom", 3, 2, 4, 3, 0, 0, -1, {".....", ".....", "...12", "...56"}},
    {"ClippedAtTheDestinationsTopLeft", -2, -1, 4, 3, 0, 0, -1, {"78...", "BC...", ".....", "....."}},
    {"ClippedAtTheSource", 0, 0, 4, 3, 2, 1, -1, {"78...", "BC...", ".....", "....."}},
    {"NegativeSourceCorner", 0, 0, 3, 3, -1, -1, -1, {".....", ".12..", ".56..", "....."}},
    {"EntirelyOutside", 9, 9, 4, 3, 0, 0, -1, {".....", ".....", ".....", "....."}},
    {"ZeroWidth", 0, 0, 0, 3, 0, 0, -1, {".....", ".....", ".....", "....."}},
};

class DibCopy : public DibTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(DibCopy, CopiesTheBlockInsideBothPictures) {
    const CopyCase& c = GetParam();
    const char kDigits[] = "0123456789ABC";
    CDIB source, destination;
    ASSERT_TRUE(source.Create(4, 3));
    ASSERT_TRUE(destination.Create(5, 4));
    // The values are 4 * y + x + 1, from 1 to 12, so each one tells where its pixel came from: (2,
    // 1) holds 7 and (3, 2) holds 12, shown as 'C'.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            *source.GetPixelAddress(x, y) = static_cast<uint8_t>(4 * y + x + 1);
    *source.GetPixelAddress(1, 1) = 6; // the key's value in the block
    // Four stored rows of eight bytes, padding included. 0xEE is none of the source's values, so
    // it marks the bytes the copy left alone.
    std::fill(destination.GetBits(), destination.GetBits() + 8 * 4, 0xEE);
    source.CopyBits(&destination, c.x, c.y, c.width, c.height, c.sourceX, c.sourceY, c.key);
    for (int y = 0; y < 4; ++y) {
        std::string row;
        for (int x = 0; x < 5; ++x) {
            const uint8_t v = *destination.GetPixelAddress(x, y);
            // The bound keeps the index inside the 13 digits. A value that is neither the fill nor
            // a source value shows as '?' and fails the comparison.
            row += v == 0xEE ? '.' : (v < 13 ? kDigits[v] : '?');
        }
        EXPECT_EQ(row, c.expected[static_cast<size_t>(y)]) << "row " << y;
    }
    // The padding of each row stays as it was.
    for (int y = 0; y < 4; ++y)
        for (int x = 5; x < 8; ++x)
            ASSERT_EQ(destination.GetBits()[y * 8 + x], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DibCopy, testing::ValuesIn(kCopies),
                         [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(DibTest, MappingToAShortPaletteRewritesTheWholeColourTable) {
    CDIB dib;
    ASSERT_TRUE(dib.Create(3, 1));
    // Grey ramp: 10 is near black, 250 near white, 120 nearest to the mid grey.
    *dib.GetPixelAddress(0, 0) = 10;
    *dib.GetPixelAddress(1, 0) = 250;
    *dib.GetPixelAddress(2, 0) = 120;
    // LOGPALETTE declares a single entry and the others follow it in memory, so the block is sized
    // for all three.
    std::vector<uint8_t> block(LogPaletteSize(3));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    // White, black and grey are deliberately not in order of brightness, so the new pixel values
    // show that the nearest colour was looked up: 10 becomes 1 (black), 250 becomes 0 (white) and
    // 120 becomes 2, only 8 away from 128.
    lp->palPalEntry[0] = PALETTEENTRY{255, 255, 255, 0};
    lp->palPalEntry[1] = PALETTEENTRY{0, 0, 0, 0};
    lp->palPalEntry[2] = PALETTEENTRY{128, 128, 128, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(lp));
    // A marker in the reserved byte of an entry behind the palette's three. The loop below expects
    // that entry's colour to be cleared and this byte to survive.
    dib.GetColorTable()[100].rgbReserved = 7;
    ASSERT_TRUE(dib.MapColorsToPalette(&palette));
    EXPECT_EQ(*dib.GetPixelAddress(0, 0), 1);
    EXPECT_EQ(*dib.GetPixelAddress(1, 0), 0);
    EXPECT_EQ(*dib.GetPixelAddress(2, 0), 2);
    // The header counts all 256 entries, although the palette supplied three.
    EXPECT_EQ(dib.GetHeader().biClrUsed, 256u);
    EXPECT_EQ(dib.GetColorTable()[0], (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(dib.GetColorTable()[2], (RGBQUAD{128, 128, 128, 0}));
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(dib.GetColorTable()[i], (RGBQUAD{0, 0, 0, static_cast<BYTE>(i == 100 ? 7 : 0)})) << i;
    EXPECT_FALSE(dib.MapColorsToPalette(nullptr));
}

TEST_F(DibTest, APaletteTakesThePicturesColours) {
    TBmpFileLayout spec;
    spec.clrUsed = 16;
    spec.tableEntries = 16;
    CDIB dib;
    ASSERT_TRUE(dib.ReadBytes(MakeBmp(spec)));
    CDIBPalette palette;
    ASSERT_TRUE(palette.CreateFromDIB(dib));
    EXPECT_EQ(palette.GetEntryCount(), 16);
    PALETTEENTRY e[16];
    ASSERT_EQ(palette.GetPaletteEntries(0, 16, e), 16u);
    // PALETTEENTRY puts red first where RGBQUAD puts blue first, so copying the entries byte for
    // byte would swap the two. Entry 5 is red 5, green 250, blue 2.
    EXPECT_EQ(e[5], (PALETTEENTRY{5, 250, 2, 0}));
}

} // namespace

namespace {

// A 3 x 2 picture at every depth and compression: red, green, blue over white, black, yellow.
constexpr uint32_t kR = 0xFF0000, kG = 0x00FF00, kB = 0x0000FF, kW = 0xFFFFFF, kK = 0, kY = 0xFFFF00;
// Gives the colour as 0xRRGGBB with y = 0 as the top row. DeepRows takes it as its source of
// pixels, so the deep pictures show the same six colours as kSix.
uint32_t Colour(int x, int y) {
    const uint32_t colours[2][3] = {{kR, kG, kB}, {kW, kK, kY}};
    return colours[y][x];
}

struct DepthCase {
    const char* name;
    TBmpFileLayout layout;
    int colorCount;                 // the picture's colour table, as ColorCount gives it
    std::vector<uint32_t> expected; // drawn, top row first
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }
};

// Describes a 3 x 2 picture with its bits, colour table and masks given outright, where With
// starts from the generated default.
TBmpFileLayout Picture(uint16_t bitCount, uint32_t compression, std::vector<uint8_t> bits, std::vector<uint32_t> table = {},
                       std::vector<uint32_t> masks = {}, uint32_t headerSize = 40) {
    TBmpFileLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = bitCount;
    layout.compression = compression;
    layout.table = std::move(table);
    layout.tableEntries = 0;
    // Counted from the layout's own table, because the parameter has already been moved from.
    layout.clrUsed = static_cast<uint32_t>(layout.table.size());
    layout.bits = std::move(bits);
    layout.masks = std::move(masks);
    layout.headerSize = headerSize;
    return layout;
}

// The picture's colours, top row first, and the colour table of its palette forms.
const std::vector<uint32_t> kSix = {kR, kG, kB, kW, kK, kY};
// Masks are listed red, green, blue: five, six and five bits. Without masks a 16-bit pixel has
// five bits of each, so ignoring these would give wrong colours.
const std::vector<uint32_t> k565 = {0xF800, 0x07E0, 0x001F};
// Red sits in the low byte here, the reverse of a plain 32-bit pixel, so a reader that ignored the
// masks would swap red and blue.
const std::vector<uint32_t> kBlueFirst = {0x0000FF, 0x00FF00, 0xFF0000};

// The bits hold the bottom row first, the expected colours the top row first. In FourBits, 0x34
// 0x50 is the bottom row 3, 4, 5 (white, black, yellow) and 0x01 0x20 the top row 0, 1, 2 (red,
// green, blue). In RunLengthEight the literal 3, 4, 5 is followed by a zero that pads it to an
// even length; the run 2, 0x01 in RunLengthFour writes two pixels, 0 and then 1.
const DepthCase kDepths[] = {
    // 1 bit: black and white, rows of one byte (most significant bit first) padded to four.
    {"OneBit", Picture(1, 0, {0x40, 0, 0, 0, 0xA0, 0, 0, 0}, {kK, kW}), 2, {kW, kK, kW, kK, kW, kK}},
    {"FourBits", Picture(4, 0, {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0}, kSix), 6, kSix},
    {"EightBits", Picture(8, 0, {3, 4, 5, 0, 0, 1, 2, 0}, kSix), 6, kSix},
    {"SixteenBits", Picture(16, 0, DeepRows(16, 3, 2, Colour)), 0, kSix},
    {"SixteenBitsWithMasks", Picture(16, 3, DeepRows(16, 3, 2, Colour, k565), {}, k565), 0, kSix},
    {"TwentyFourBits", Picture(24, 0, DeepRows(24, 3, 2, Colour)), 0, kSix},
    {"TwentyFourBitsWithAPalette", Picture(24, 0, DeepRows(24, 3, 2, Colour), {kR, kG, kB, kK}), 4, kSix},
    {"ThirtyTwoBits", Picture(32, 0, DeepRows(32, 3, 2, Colour)), 0, kSix},
    {"ThirtyTwoBitsWithMasksInAVFiveHeader", Picture(32, 3, DeepRows(32, 3, 2, Colour, kBlueFirst), {}, kBlueFirst, 124), 0,
     kSix},
    // The bottom row a literal run, end of line, the top row three runs, the end mark.
    {"RunLengthEight", Picture(8, 1, {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1}, kSix), 6, kSix},
    {"RunLengthFour", Picture(4, 2, {0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1}, kSix), 6, kSix},
    // What follows the end mark is not the picture's.
    {"RunLengthEightWithBytesAfterItsEnd", Picture(8, 1, {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1, 7, 7}, kSix), 6, kSix},
};

class DibDepths : public DibTest, public testing::WithParamInterface<DepthCase> {
protected:
    // The picture drawn into a 3 x 2 section whose first colours are the six of the picture: the
    // colour each pixel shows, top row first.
    std::vector<uint32_t> Drawn(const CDIB& dib) {
        TDibInfo target{};
        target.header.biSize = 40;
        target.header.biWidth = 3;
        // A negative height stores the top row first, so memory can be read in the order the
        // colours are returned.
        target.header.biHeight = -2;
        target.header.biPlanes = 1;
        target.header.biBitCount = 8;
        for (size_t i = 0; i < kSix.size(); ++i)
            target.colors[i] =
                RGBQUAD{static_cast<BYTE>(kSix[i]), static_cast<BYTE>(kSix[i] >> 8), static_cast<BYTE>(kSix[i] >> 16), 0};
        void* pixels = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&target), DIB_RGB_COLORS, &pixels, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, section);
        dib.Draw(dc, 0, 0);
        std::vector<uint32_t> colours;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Three pixels take a row of four bytes. The index is turned back into a colour,
                // since black may be found at entry 4 or at one of the unused zero entries.
                const RGBQUAD& c = target.colors[static_cast<const uint8_t*>(pixels)[4 * y + x]];
                colours.push_back(uint32_t{c.rgbRed} << 16 | uint32_t{c.rgbGreen} << 8 | c.rgbBlue);
            }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(section);
        DeleteDC(dc);
        return colours;
    }
};

// Read, drawn and written as they are; the pixel operations, made for uncompressed 8-bit rows,
// leave every other picture alone.
TEST_P(DibDepths, AreReadDrawnAndWrittenAsTheyAre) {
    const DepthCase& c = GetParam();
    const std::vector<uint8_t> bytes = MakeBmp(c.layout);
    CDIB dib;
    std::string why;
    ASSERT_TRUE(dib.ReadBytes(bytes, &why)) << why;
    EXPECT_EQ(dib.GetHeader().biBitCount, c.layout.bitCount);
    EXPECT_EQ(dib.GetHeader().biCompression, c.layout.compression);
    EXPECT_EQ(dib.GetHeader().biSize, 40u);
    EXPECT_EQ(dib.ColorCount(), c.colorCount);
    EXPECT_EQ(Drawn(dib), c.expected);

    // Decides what the rest of the test expects. Eight bits alone are not enough: a run-length
    // picture has no fixed place for a pixel, so it gives no pixel address either.
    const bool eightBitRows = c.layout.bitCount == 8 && c.layout.compression == 0;
    EXPECT_EQ(dib.IsEightBit(), eightBitRows);
    EXPECT_EQ(dib.GetPixelAddress(0, 0) != nullptr, eightBitRows);
    CDIBPalette palette;
    // A picture without a colour table has nothing to make a palette from, and the mapping below
    // then gets an empty one.
    EXPECT_EQ(palette.CreateFromDIB(dib), c.colorCount > 0);
    EXPECT_EQ(dib.MapColorsToPalette(&palette), eightBitRows && c.colorCount > 0);
    if (!eightBitRows) {
        CDIB eight;
        ASSERT_TRUE(eight.Create(3, 2));
        // A copy of the bits, taken so that copying in both directions can be shown to change
        // nothing: neither this picture as the destination nor the 8-bit one, whose pixel stays 0.
        const std::vector<uint8_t> before(dib.GetBits(), dib.GetBits() + dib.BitsSize());
        eight.CopyBits(&dib, 0, 0, 3, 2, 0, 0, -1);
        dib.CopyBits(&eight, 0, 0, 3, 2, 0, 0, -1);
        EXPECT_EQ(std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + dib.BitsSize()), before);
        EXPECT_EQ(*eight.GetPixelAddress(1, 1), 0);
    }

    // Written and read back: the same depth, bits and picture.
    ASSERT_TRUE(dib.Save("C:\\again.bmp"));
    CDIB back;
    ASSERT_TRUE(back.Load("C:\\again.bmp"));
    EXPECT_EQ(back.GetHeader().biBitCount, c.layout.bitCount);
    EXPECT_EQ(back.GetHeader().biCompression, dib.GetHeader().biCompression);
    // Compared with the picture in memory and not with the file's bytes, because mapping may have
    // rewritten the 8-bit picture by now and bytes behind an end mark are not kept.
    EXPECT_EQ(std::vector<uint8_t>(back.GetBits(), back.GetBits() + back.BitsSize()),
              std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + dib.BitsSize()));
    EXPECT_EQ(Drawn(back), Drawn(dib));

    // The button images read the same pictures.
    WriteBytes("C:\\small.bmp", bytes);
    TButtonDib picture;
    EXPECT_TRUE(LoadDIBFile("C:\\small", &picture));
    EXPECT_EQ(picture.info.header.biBitCount, c.layout.bitCount);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DibDepths, testing::ValuesIn(kDepths),
                         [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST_F(DibTest, ACompressedStreamIsKeptToItsEndMark) {
    const TBmpFileLayout layout = Picture(8, 1, {1, 0, 0, 0, 1, 1, 0, 1, 9, 9}, kSix); // 8 bytes of stream, then 2 more
    CDIB dib;
    ASSERT_TRUE(dib.ReadBytes(MakeBmp(layout)));
    // One pixel (2 bytes), end of line (2), one pixel (2) and the end mark (2) make 8. The two 9s
    // behind it are dropped, and BitsSize and the header must agree on that.
    EXPECT_EQ(dib.BitsSize(), 8u);
    EXPECT_EQ(dib.GetHeader().biSizeImage, 8u) << "the header's size is the stream's";
}

} // namespace
