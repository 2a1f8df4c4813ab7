/*
 * Checks 8-bit surfaces, the BMP files made from them and the comparison of pictures. Surfaces
 * filled with known indices are encoded, decoded and compared, both in memory and through files on
 * the host. Damaged files must fail with the right cause and file name. The screen test draws on
 * the shared screen surface and palette and has to present before it can count or save frames, so
 * it needs a headless session that lives as long as the test.
 */
#include "platform/gdi/Surface.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The first two channels run in opposite directions and never match, so swapping them would show.
// The third wraps within a byte: entry 40 is 40, 215, 24, because 280 is cut to 24.
platform::Palette256 RampPalette() {
    platform::Palette256 p;
    for (int i = 0; i < 256; ++i)
        p[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    return p;
}

TEST(SurfaceTest, BmpRoundTripKeepsIndicesAndPaletteForOddWidths) {
    // Widths 1, 3 and 5 need padding bytes at the end of a row, while 4 and 640 need none.
    for (int width : {1, 3, 4, 5, 640}) {
        platform::Surface8 s(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                s.At(x, y) = static_cast<uint8_t>(x * 3 + y * 50);
        std::vector<uint8_t> bytes = platform::EncodeBmp8(s, RampPalette());
        // BMP rows are padded to a multiple of four bytes: a width of 5 gives 8 and a width of 4
        // stays 4.
        const size_t rowBytes = static_cast<size_t>((width + 3) & ~3);
        // A 14-byte file header, a 40-byte info header, 256 palette entries of 4 bytes and then
        // the rows. For a width of 5 that is 1078 + 24 = 1102 bytes.
        ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + rowBytes * 3) << width;
        // Little-endian fields, the bottom row first.
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[10] | (bytes[11] << 8), 14 + 40 + 1024);
        EXPECT_EQ(bytes[18] | (bytes[19] << 8), width);
        EXPECT_EQ(bytes[28], 8);
        EXPECT_EQ(bytes[14 + 40 + 1024], s.Get(0, 2)) << "bottom-up rows";

        platform::Surface8 back;
        platform::Palette256 palette;
        platform::DecodeBmp8(bytes, &back, &palette);
        EXPECT_TRUE(back.SamePixels(s)) << width;
        EXPECT_EQ(palette, RampPalette());
    }
}

TEST(SurfaceTest, DamagedBmpFilesThrowFileExceptions) {
    platform::Surface8 s(4, 4);
    std::vector<uint8_t> good = platform::EncodeBmp8(s, RampPalette());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        int cause;
    };
    // Each change hits one header field or the length. Byte 28 is the bit depth, byte 30 the
    // compression and byte 21 the top byte of the width, which turns 4 into 0x7F000004.
    const Case cases[] = {
        {"not a bitmap", [](auto& b) { b[0] = 'X'; }, CFileException::invalidFile},
        {"24 bits", [](auto& b) { b[28] = 24; }, CFileException::invalidFile},
        {"compressed", [](auto& b) { b[30] = 1; }, CFileException::invalidFile},
        {"huge width", [](auto& b) { b[21] = 0x7F; }, CFileException::invalidFile},
        {"cut short", [](auto& b) { b.resize(b.size() - 3); }, CFileException::endOfFile},
        {"only a header", [](auto& b) { b.resize(20); }, CFileException::endOfFile},
        {"pixels before the palette",
         [](auto& b) {
             // Moves the pixel offset from 1078 to 20, which lies inside the info header. Both
             // bytes must change, since 1078 is 0x0436.
             b[10] = 20;
             b[11] = 0;
         },
         CFileException::invalidFile},
        // 14 + 0xFFFFFFF2 is 0 in 32 bits: the colour table must not be read from the file header.
        {"header size wrapping past 4 GB",
         [](auto& b) {
             b[14] = 0xF2;
             b[15] = b[16] = b[17] = 0xFF;
         },
         CFileException::endOfFile},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that the damage doesn't add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        platform::Surface8 out;
        platform::Palette256 palette;
        // The exception is caught by hand because its cause and file name are checked, not only
        // its type.
        try {
            platform::DecodeBmp8(bytes, &out, &palette, "test.bmp");
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
            EXPECT_EQ(e.m_strFileName, "test.bmp") << c.what;
        }
    }
}

TEST(SurfaceTest, ScreenshotRoundTripThroughTheHeadlessBackend) {
    platform::HeadlessSession session;
    platform::Surface8& screen = platform::ScreenSurface();
    ASSERT_EQ(screen.Width(), 640);
    ASSERT_EQ(screen.Height(), 480);
    screen.FillRect(0, 0, 320, 480, 7);
    // With the first rectangle this leaves the top right quarter untouched. The corners read back
    // below come from one rectangle each.
    screen.FillRect(320, 240, 1000, 1000, 200); // clipped to the surface
    platform::HardwarePalette() = RampPalette();
    platform::PresentScreen();
    EXPECT_EQ(session.Backend().FramesPresented(), 1u);

    std::string folder = platform::MakeHostTempDirectory("tsq-shot");
    platform::SaveScreenBmp(folder + "/shot.bmp");
    platform::Surface8 back;
    platform::Palette256 palette;
    platform::LoadBmp8(folder + "/shot.bmp", &back, &palette);
    EXPECT_TRUE(back.SamePixels(screen));
    EXPECT_EQ(back.Get(639, 479), 200);
    EXPECT_EQ(back.Get(0, 479), 7);
    EXPECT_EQ(palette, platform::HardwarePalette());

    // Saved frames: one BMP per present when the setting names a folder.
    platform::Settings().saveFramesDir = folder;
    screen.At(0, 0) = 8; // a present shows only a changed screen
    platform::PresentScreen();
    // The settings are shared by the whole test program, so saving is switched off again before
    // the folder is removed.
    platform::Settings().saveFramesDir.clear();
    // Frames are numbered by present and not by file: the first present came before the setting
    // was made, so the first saved frame is number 2.
    EXPECT_TRUE(platform::HostPathExists(folder + "/frame-00002.bmp"));
    platform::RemoveHostTree(folder);
}

TEST(SurfaceTest, ImageComparisonExplainsTheFirstDifferenceAndWritesBothPictures) {
    platform::Surface8 expected(8, 4);
    platform::Palette256 palette = RampPalette();
    platform::Surface8 actual = expected;
    EXPECT_TRUE(platform::CompareImages(actual, palette, expected, palette).Same());
    EXPECT_EQ(platform::ExplainImageMismatch("same", actual, palette, expected, palette), "");

    actual.At(5, 1) = 9;
    // Lies further left than the other changed pixel but two rows lower. The first difference is
    // still (5, 1), because rows are searched from the top.
    actual.At(2, 3) = 7;
    platform::Palette256 changed = palette;
    changed[40] = {1, 2, 3};
    platform::ImageDifference d = platform::CompareImages(actual, changed, expected, palette);
    EXPECT_EQ(d.differingPixels, 2);
    EXPECT_EQ(d.firstX, 5);
    EXPECT_EQ(d.firstY, 1);
    EXPECT_EQ(d.actualIndex, 9);
    EXPECT_EQ(d.differingEntries, 1);
    EXPECT_EQ(d.firstEntry, 40);

    std::string folder = platform::MakeHostTempDirectory("tsq-diff");
    ::setenv("TSQ_IMAGE_DIFF_DIR", folder.c_str(), 1);
    // The difference folder is set only around this call. The name passed in, board, becomes the
    // start of both file names.
    std::string text = platform::ExplainImageMismatch("board", actual, changed, expected, palette);
    ::unsetenv("TSQ_IMAGE_DIFF_DIR");
    EXPECT_NE(text.find("2 pixel(s) differ, the first at (5, 1)"), std::string::npos) << text;
    EXPECT_NE(text.find("palette entry differs, the first 40"), std::string::npos) << text;
    EXPECT_TRUE(platform::HostPathExists(folder + "/board-actual.bmp"));
    EXPECT_TRUE(platform::HostPathExists(folder + "/board-expected.bmp"));
    platform::RemoveHostTree(folder);

    // Pictures of unequal size are reported as such.
    EXPECT_TRUE(platform::CompareImages(platform::Surface8(2, 2), palette, expected, palette).sizesDiffer);
}

} // namespace
