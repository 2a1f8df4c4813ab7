/*
 * Tests the path from a drawing to the stored picture: a drawing is rendered to 32-bit pixels, a
 * 256-entry palette is built from one or more such images, and the pixels are turned into palette
 * indices. Small shapes drawn here give results that can be worked out by hand, and the disc's own
 * drawings then go through the same steps, through the picture writer and back through the
 * decoder. The last two tests skip palettes and compare rendered pixels at chosen points, so
 * moving a drawing's features means moving those coordinates too.
 */
#include "devtools/disc/Art.h"

#include "devtools/disc/Drawings.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "platform/gdi/Display.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// A red disc with an antialiased edge on a transparent square, and a blue opaque square.
void RedDisc(cairo_t* cr, int32_t w, int32_t h) {
    cairo_set_source_rgb(cr, 0.9, 0.2, 0.2);
    // The radius stops 2 pixels short of the sides: at 40 by 40 it is 18, so the corner pixels
    // stay untouched and transparent.
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 6.2831853);
    cairo_fill(cr);
}

void BlueSquare(cairo_t* cr, int32_t, int32_t) {
    cairo_set_source_rgb(cr, 0.2, 0.3, 0.9);
    cairo_paint(cr);
}

TEST(DiscArt, TheScreenPaletteKeepsTheStaticColoursAtBothEnds) {
    const auto disc = disc::Render(40, 40, RedDisc);
    const auto square = disc::Render(8, 8, BlueSquare);
    const disc::TPalette palette = disc::BuildScreenPalette({&disc, &square});
    const auto& statics = platform::StaticColors();
    for (int i = 0; i < 20; ++i) {
        // Entries 0-9 hold the first ten static colours and 246-255 the last ten, so i = 10 looks
        // at entry 246 and i = 19 at entry 255.
        const RGBQUAD& q = palette[size_t(i < 10 ? i : i + 236)];
        EXPECT_EQ(q.rgbRed, statics[size_t(i)].peRed) << i;
        EXPECT_EQ(q.rgbGreen, statics[size_t(i)].peGreen) << i;
        EXPECT_EQ(q.rgbBlue, statics[size_t(i)].peBlue) << i;
    }
    // The art's own colours are among 10-245.
    bool red = false, blue = false;
    for (int i = 10; i < 246; ++i) {
        // A cairo component of 0.9 becomes 230 of 255 and 0.2 becomes 51. Two components are
        // enough to tell the disc's red from the square's blue.
        red = red || (palette[size_t(i)].rgbRed == 230 && palette[size_t(i)].rgbGreen == 51);
        blue = blue || (palette[size_t(i)].rgbBlue == 230 && palette[size_t(i)].rgbRed == 51);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST(DiscArt, SpritesAreTransparentAtIndexZeroAndArtUsesOnlyTheMiddleEntries) {
    const auto image = disc::Render(40, 40, RedDisc);
    const disc::TPalette palette = disc::BuildScreenPalette({&image});
    const auto sprite = disc::Quantise(image, palette, true);
    EXPECT_EQ(sprite[0], 0) << "the corner lies outside the disc";
    // Row 20, column 20 of a 40-wide image, stored row after row: index 820.
    EXPECT_NE(sprite[20 * 40 + 20], 0) << "the centre is red";
    std::set<uint8_t> used(sprite.begin(), sprite.end());
    for (uint8_t index : used)
        EXPECT_TRUE(index == 0 || (index >= 10 && index < 246)) << int(index);
    // Index 0 and the full red make two; the rest must be blends from the disc's edge.
    EXPECT_GT(used.size(), 3u) << "antialiased edges keep shades of their own";

    // Without transparency the corners need a real entry as well, so index 0 may not turn up even
    // for pixels that nothing was drawn on.
    const auto opaque = disc::Quantise(image, palette, false);
    for (uint8_t index : opaque)
        ASSERT_TRUE(index >= 10 && index < 246) << int(index);
}

TEST(DiscArt, AnEdgePixelTakesTheNearestEntry) {
    // The pixels are 0xAARRGGBB and differ in red alone. The palette is built from the two outer
    // colours, so 0x7F has no entry of its own: it is 76 away from 0x33 (127 - 51) and 103 away
    // from 0xE6 (230 - 127).
    disc::TRgbaImage image{3, 1, {0xFFE63333, 0xFF7F3333, 0xFF333333}};
    disc::TRgbaImage palSource{2, 1, {0xFFE63333, 0xFF333333}};
    const disc::TPalette palette = disc::BuildScreenPalette({&palSource});
    const auto pixels = disc::Quantise(image, palette, false);
    auto red = [&](uint8_t i) { return int(palette[i].rgbRed); };
    EXPECT_EQ(red(pixels[0]), 0xE6);
    EXPECT_EQ(red(pixels[2]), 0x33);
    EXPECT_EQ(red(pixels[1]), 0x33) << "0x7F lies nearer 0x33 than 0xE6";
}

// What the builder writes reads back through the program's picture decoder.
TEST(DiscArt, EveryDrawingRoundTripsThroughThePictureReader) {
    for (const auto* group : {&disc::MenuDrawings(), &disc::ProgramDrawings(), &disc::SetupDrawings()}) {
        for (const disc::TDrawingInfo& info : *group) {
            const auto image = disc::Render(info.width, info.height, info.draw);
            const auto palette = disc::BuildScreenPalette({&image});
            const auto pixels = disc::Quantise(image, palette, true);
            TImgWriteOptions options;
            // One positive and one negative coordinate, so that a lost sign or swapped axes would
            // show in Origin().
            options.origin = {3, -4};
            const std::vector<uint8_t> bytes = WriteImg(pixels.data(), info.width, info.height, options);
            TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), true);
            decoder.SetBase(bytes.data());
            ASSERT_EQ(decoder.Width(), info.width) << info.name;
            ASSERT_EQ(decoder.Height(), info.height) << info.name;
            EXPECT_EQ(decoder.Origin(), (TPoint{3, -4})) << info.name;
            // The buffer starts as zeros, the transparent index, and its rows are info.width
            // apart, so it can be compared with pixels directly.
            std::vector<uint8_t> back(pixels.size());
            decoder.DecodeAll(back.data(), info.width);
            EXPECT_EQ(back, pixels) << info.name;
            std::set<uint8_t> used(pixels.begin(), pixels.end());
            // A drawing that left its image blank would give index 0 alone.
            EXPECT_GE(used.size(), 2u) << info.name << " draws something";
        }
    }
}

} // namespace

namespace {

// An unknown name is recorded as a failure and gives an empty image. EXPECT is used because
// gtest's ASSERT macros return without a value and so cannot stand in a function that returns one.
disc::TRgbaImage Drawn(const char* name) {
    const disc::TDrawingInfo* info = disc::FindDrawing(name);
    EXPECT_NE(info, nullptr) << name;
    return info ? disc::Render(info->width, info->height, info->draw) : disc::TRgbaImage{};
}

// Pixels are stored row after row, and x and y are not checked: they must lie inside the image.
uint32_t At(const disc::TRgbaImage& image, int32_t x, int32_t y) { return image.pixels[size_t(y * image.width + x)]; }

// The image's pixels in the band of rows, centred: w wide.
std::vector<uint32_t> CentredBand(const disc::TRgbaImage& image, int32_t top, int32_t bottom, int32_t w) {
    std::vector<uint32_t> band;
    // The band has equal margins left and right: in an image 100 wide, w = 90 starts at column 5
    // and ends at column 94. The row bottom is not included, and the image must be at least w
    // wide.
    const int32_t left = (image.width - w) / 2;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < left + w; ++x)
            band.push_back(At(image, x, y));
    return band;
}

} // namespace

// The three games ask the same question with the same panel and the same buttons: each button
// has one colour and one word in every game, whatever its size.
TEST(DiscArt, TheThreeGamesSavePromptsLookAlike) {
    const char* const backdrops[] = {"morris.prompt.backdrop", "mancala.save", "gomoku.save"};
    // One row for each role, one column for each game. The first column is the reference that the
    // other two are compared with.
    const char* const buttons[][3] = {
        {"morris.prompt.stay", "mancala.save.stay", "gomoku.save.stay"},
        {"morris.prompt.leave", "mancala.save.leave", "gomoku.save.leave"},
        {"morris.prompt.save", "mancala.save.save", "gomoku.save.save"},
    };
    const disc::TRgbaImage first = Drawn(backdrops[0]);
    // At would read outside an empty image, so the test ends here if the reference drawing is
    // missing.
    ASSERT_FALSE(first.pixels.empty());
    for (const char* name : backdrops) {
        SCOPED_TRACE(name);
        const disc::TRgbaImage backdrop = Drawn(name);
        EXPECT_EQ(At(backdrop, 1, 1), At(first, 1, 1)) << "the frame";
        // Counted up from the lower edge, because the backdrops may differ in height.
        EXPECT_EQ(At(backdrop, 20, backdrop.height - 20), At(first, 20, first.height - 20)) << "the inside";
        // The question must match pixel for pixel, not just in colour: 25 rows of 370 pixels, with
        // each panel centred on its own width.
        EXPECT_EQ(CentredBand(backdrop, 25, 50, 370), CentredBand(first, 25, 50, 370)) << "the question";
    }
    std::set<uint32_t> faces;
    for (const auto& role : buttons) {
        const disc::TRgbaImage one = Drawn(role[0]);
        ASSERT_FALSE(one.pixels.empty());
        // Row 4 at half the width is taken as the face colour, above the band in which the word is
        // compared.
        faces.insert(At(one, one.width / 2, 4));
        for (const char* name : role) {
            SCOPED_TRACE(name);
            const disc::TRgbaImage button = Drawn(name);
            EXPECT_EQ(At(button, button.width / 2, 4), At(one, one.width / 2, 4)) << "the face";
            EXPECT_EQ(At(button, 1, button.height / 2), At(one, 1, one.height / 2)) << "the outline";
            // The word is looked for in the 16 rows around the button's own middle, so buttons of
            // different heights can be compared: a height of 40 gives rows 12 to 27.
            const int32_t middle = button.height / 2 - 8;
            EXPECT_EQ(CentredBand(button, middle, middle + 16, 90), CentredBand(one, one.height / 2 - 8, one.height / 2 + 8, 90))
                << "the word";
        }
    }
    // Equal colours would fall together in the set and leave fewer than three.
    EXPECT_EQ(faces.size(), 3u) << "stay, leave and save differ from each other";
}

// At levels 9 and 10 the moon is a crescent in the night sky: where its shadow lies, on the moon's
// disc and beyond it, the sky shows as it is across the rest of its row.
TEST(DiscArt, TheMancalaMoonsShadowShowsTheSky) {
    const disc::TRgbaImage night = Drawn("mancala.board3");
    ASSERT_FALSE(night.pixels.empty());
    // Each shadow point is compared with this column in its own row, so the sky may change colour
    // from top to bottom without breaking the test.
    constexpr int32_t kSkyX = 620; // no star, no moon
    const struct {
        int32_t x, y;
        const char* where;
    } shadow[] = {{514, 62, "the shadow's middle, on the moon's disc"},
                  {536, 50, "the shadow beyond the moon's right edge"},
                  {518, 39, "the shadow above the moon"}};
    for (const auto& at : shadow)
        EXPECT_EQ(At(night, at.x, at.y), At(night, kSkyX, at.y)) << at.where;
    EXPECT_EQ(At(night, 478, 70), 0xFFFFF6D0u) << "the crescent itself";
}
