/*
 * Measures, wraps and draws text with one FreeType face that each BoxText opens for itself. Every
 * byte of a string is one ANSI character, turned to Unicode before its glyph is loaded. Wrap and
 * WidestWord build on Width, which adds up the same whole-pixel advances that Draw steps by, so
 * measured and drawn text agree. Loading a glyph overwrites the face's single glyph slot, so even
 * the const methods share state and one object must not be used from two threads at once.
 */
#include "platform/backends/sdl/BoxText.h"

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::sdl {

namespace {
constexpr const char* kRegular = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
} // namespace

struct BoxText::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

BoxText::BoxText(int pixelSize, bool bold) : mImpl(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&mImpl->library) != 0)
        throw CNotSupportedException("the font engine did not start");
    if (FT_New_Face(mImpl->library, bold ? kBold : kRegular, 0, &mImpl->face) != 0) {
        // The destructor won't run when the constructor throws, so the library is released by hand
        // here.
        FT_Done_FreeType(mImpl->library);
        throw CNotSupportedException(std::string("font missing: ") + (bold ? kBold : kRegular));
    }
    // Width 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(mImpl->face, 0, static_cast<FT_UInt>(pixelSize));
}

BoxText::~BoxText() {
    // The face belongs to the library, so it has to go first.
    FT_Done_Face(mImpl->face);
    FT_Done_FreeType(mImpl->library);
}

// FreeType gives these sizes in 64ths of a pixel; the shift drops the fraction, so 1184 becomes
// 18.
int BoxText::LineHeight() const { return static_cast<int>(mImpl->face->size->metrics.height >> 6); }
int BoxText::Ascent() const { return static_cast<int>(mImpl->face->size->metrics.ascender >> 6); }

int BoxText::Width(const std::string& text) const {
    int width = 0;
    for (unsigned char c : text) {
        // A character that can't be loaded adds no width, just as Draw skips it without moving on.
        if (FT_Load_Char(mImpl->face, UnicodeOfAnsi(c), FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(mImpl->face->glyph->advance.x >> 6);
    }
    return width;
}

void BoxText::Draw(Argb target, int x, int baselineY, const std::string& text, uint32_t colour) const {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    for (unsigned char c : text) {
        if (FT_Load_Char(mImpl->face, UnicodeOfAnsi(c), FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot glyph = mImpl->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top counts upwards from the baseline to the top row: with the baseline at 20
            // and a top of 12, row 0 lands on y 8.
            int py = baselineY - glyph->bitmap_top + static_cast<int>(row);
            // Clipping is done for each pixel, so a glyph partly outside the target still shows
            // its inner part.
            if (py < 0 || py >= target.height)
                continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int px = x + glyph->bitmap_left + static_cast<int>(col);
                if (px < 0 || px >= target.width)
                    continue;
                uint32_t alpha = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                uint32_t& dst = target.pixels[py * target.pitch + px];
                auto mix = [&](uint32_t fg, int shift) {
                    uint32_t bg = (dst >> shift) & 0xFF;
                    // The glyph's coverage, 0 to 255, weighs text against background: text 200
                    // over 100 at coverage 51 gives (10200 + 20400) / 255 = 120.
                    return ((fg * alpha + bg * (255 - alpha)) / 255) << shift;
                };
                // All three channels are mixed from the old pixel before it is replaced. The
                // result is fully opaque, whatever alpha the pixel had.
                dst = 0xFF000000u | mix(r, 16) | mix(g, 8) | mix(b, 0);
            }
        }
        x += static_cast<int>(glyph->advance.x >> 6);
    }
}

int BoxText::WidestWord(const std::string& text) const {
    int widest = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(" \n", start);
        // Two separators in a row give an empty word of width 0, which changes nothing.
        widest = std::max(widest, Width(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return widest;
}

std::vector<std::string> BoxText::Wrap(const std::string& text, int maxWidth) const {
    std::vector<std::string> lines;
    size_t start = 0;
    // With `<=`, an empty text still gives one empty line, and a text ending in '\n' gives an
    // empty last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            // Spaces at the start of a line vanish, because an empty line takes the word alone.
            // Double spaces inside a line survive, as the empty word between them adds its own
            // space.
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(candidate) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            // A line that is one long word by itself: break it, keeping the last piece to go on.
            while (Width(line) > maxWidth && line.size() > 1) {
                // At least one character is taken even if it doesn't fit, so every round shortens
                // the line.
                size_t fit = 1;
                while (fit < line.size() && Width(line.substr(0, fit + 1)) <= maxWidth)
                    ++fit;
                // The search starts at the last character that fits, so the cut never exceeds
                // `fit`. For C:\games\morris with fit 10 it finds the backslash at 8 and cuts at
                // 9, leaving "morris" to go on. A separator at 0 is passed over, as it would leave
                // a line of just that character.
                const size_t separator = line.find_last_of("\\/", fit - 1);
                const size_t cut = separator != std::string::npos && separator > 0 ? separator + 1 : fit;
                lines.push_back(line.substr(0, cut));
                line = line.substr(cut);
            }
            if (space == std::string::npos)
                break;
            pos = space + 1;
        }
        // The rest of the paragraph, which is empty for a blank line, so blank lines are kept.
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace platform::sdl
