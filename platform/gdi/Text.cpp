// Fonts from TrueType files through FreeType, and text drawn without antialiasing.

#include "platform/gdi/Gdi.h"

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiInternal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace platform {
namespace gdi {

// A character's bitmap at one pixel size, as GlyphFor caches it. Rows are packed without padding,
// so a glyph 10 pixels wide has a pitch of 2 bytes. A space has no bits but still has an advance,
// and a character that failed to load keeps all the zeros below.
struct Glyph {
    int left = 0; // from the pen to the first column
    int top = 0;  // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int pitch = 0;
    int advance = 0;
    std::vector<uint8_t> bits; // one bit per pixel, most significant first
};

// Faces keep the library alive: fonts still held by objects at exit are freed after the
// font system itself.
using FreeTypeLibrary = std::shared_ptr<FT_LibraryRec_>;

// An opened font file and the glyphs rendered from it so far, shared by the fonts that resolve to
// the same path. The FT_Face has one current size, so code that loads a glyph or reads the size
// metrics must call SetSize first.
struct FontFace {
    FreeTypeLibrary library;
    FT_Face face = nullptr;
    // Keyed by pixel size and character code, because one face serves fonts of several sizes.
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;
    // The destructor body runs before the members go, so the face is closed while `library` still
    // holds FreeType open.
    ~FontFace() {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

struct FontSystem {
    FreeTypeLibrary library;
    std::string directory = "/usr/share/fonts/truetype/liberation";
    std::map<std::string, std::shared_ptr<FontFace>> faces;
};

FontSystem& Fonts() {
    static FontSystem fonts;
    return fonts;
}

// Gives the shared face for a file in the current directory. The cache key is the full path, so
// after SetFontDirectory new fonts open new faces while existing ones keep theirs. FreeType starts
// at the first call that needs it.
std::shared_ptr<FontFace> OpenFace(const std::string& file) {
    FontSystem& fs = Fonts();
    const std::string path = fs.directory + "/" + file;
    auto it = fs.faces.find(path);
    if (it != fs.faces.end())
        return it->second;
    if (!fs.library) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            return nullptr;
        fs.library = FreeTypeLibrary(lib, [](FT_Library l) { FT_Done_FreeType(l); });
    }
    auto face = std::make_shared<FontFace>();
    face->library = fs.library;
    if (FT_New_Face(fs.library.get(), path.c_str(), 0, &face->face) != 0) {
        // The destructor must not close a face that never opened. The failure is not cached, so
        // the next call tries the file again.
        face->face = nullptr;
        return nullptr;
    }
    fs.faces[path] = face;
    return face;
}

std::string TextLower(const char* s) {
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return out;
}

// Picks the file by face name first, then by the family bits, then by fixed pitch, with Sans for
// the rest. "Courier New" at weight 700 without italic gives "LiberationMono-Bold.ttf". The name
// is measured with strnlen because it may fill the array without a terminator.
std::string FileFor(const LOGFONT& lf) {
    const std::string name = TextLower(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)).c_str());
    std::string family;
    if (name == "arial" || name == "helvetica" || name == "ms sans serif" || name == "liberation sans")
        family = "Sans";
    else if (name == "times new roman" || name == "times" || name == "ms serif" || name == "liberation serif")
        family = "Serif";
    else if (name == "courier new" || name == "courier" || name == "liberation mono")
        family = "Mono";
    else if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        family = "Serif";
    else if ((lf.lfPitchAndFamily & 0xF0) == FF_MODERN || (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        family = "Mono";
    else
        family = "Sans";
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    std::string style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    return "Liberation" + family + "-" + style + ".ttf";
}

struct Metrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;
    int aveWidth = 0;
};

// Fonts of different sizes can share a face, so the size has to be set again before each use; the
// last caller may have left another one.
bool SetSize(FontObj& font) {
    if (!font.face || !font.face->face)
        return false;
    return FT_Set_Pixel_Sizes(font.face->face, 0, static_cast<FT_UInt>(font.pixelSize)) == 0;
}

// Returns the cached glyph or renders it now. The pointer stays valid while the face lives,
// because map nodes do not move when others are added. Null means that the size could not be set;
// a glyph that fails to load is cached empty and not tried again.
const Glyph* GlyphFor(FontObj& font, uint32_t code) {
    auto key = std::make_pair(font.pixelSize, code);
    auto it = font.face->glyphs.find(key);
    if (it != font.face->glyphs.end())
        return &it->second;
    if (!SetSize(font))
        return nullptr;
    FT_Face f = font.face->face;
    Glyph g;
    if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_Bitmap& b = f->glyph->bitmap;
        g.left = f->glyph->bitmap_left;
        g.top = f->glyph->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.rows = static_cast<int>(b.rows);
        g.pitch = (g.width + 7) / 8;
        // Advances are in 64ths of a pixel, and adding 32 rounds to the nearest: 461 (7.2 pixels)
        // gives 493 >> 6 = 7.
        g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
        g.bits.assign(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows), 0);
        for (int r = 0; r < g.rows; ++r) {
            // FreeType's rows may be padded, so the source steps by its own pitch and the copy by
            // the packed one.
            const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
            if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
                std::memcpy(&g.bits[static_cast<size_t>(r * g.pitch)], src, static_cast<size_t>(g.pitch));
            } else { // a grey bitmap from a font with embedded strikes: threshold it
                // One grey byte per pixel becomes one bit: column 10 goes to byte 1 under the mask
                // 0x80 >> 2 = 0x20.
                for (int c = 0; c < g.width; ++c)
                    if (src[c] >= 128)
                        g.bits[static_cast<size_t>(r * g.pitch + c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return &font.face->glyphs.emplace(key, std::move(g)).first->second;
}

// Leaves the face at this font's size, which GetTextMetrics relies on afterwards. If the size
// cannot be set, all the metrics are 0.
Metrics MetricsOf(FontObj& font) {
    Metrics m;
    if (!SetSize(font))
        return m;
    const FT_Size_Metrics& sm = font.face->face->size->metrics;
    // Both parts round up so that no row is cut off: an ascender of 750 gives 813 >> 6 = 12, and a
    // descender of -180 gives 243 >> 6 = 3, for a height of 15.
    m.ascent = static_cast<int>((sm.ascender + 63) >> 6);
    m.descent = static_cast<int>((-sm.descender + 63) >> 6);
    m.height = m.ascent + m.descent;
    const Glyph* x = GlyphFor(font, 'x');
    // The advance of 'x' stands for the average width. Without a usable one it is half the pixel
    // size, and at least 1.
    m.aveWidth = x && x->advance > 0 ? x->advance : std::max(1, font.pixelSize / 2);
    return m;
}

// A byte of the code page as the font's character; the five bytes without one look for a glyph
// of the same number, which a font seldom has.
uint32_t Decode(unsigned char c) {
    const char32_t code = UnicodeOfAnsi(c);
    return code != 0 ? code : c;
}

// One character after Parse has dealt with prefixes and line breaks. A tab keeps its place in the
// line but is measured by tab stops and draws no glyph.
struct Char {
    uint32_t code = 0;
    bool underline = false;
    bool tab = false;
};
using Line = std::vector<Char>;

// A DC whose selected font is not a valid font object falls back to the stock font.
FontObj* FontOf(DC& dc) {
    FontObj* f = As<FontObj>(dc.state.font, Kind::Font);
    return f ? f : As<FontObj>(StockFont(), Kind::Font);
}

// Walks the pen along the line and returns the total advance. `positions` receives the start of
// each character and then the end of the line, one entry more than there are characters, so
// positions[i + 1] is valid for the last one too.
int LineWidth(FontObj& font, const Line& line, int tabWidth, std::vector<int>* positions = nullptr) {
    int x = 0;
    for (const Char& c : line) {
        if (positions)
            positions->push_back(x);
        if (c.tab) {
            // Moves to the next stop, strictly to the right: with stops every 56 pixels, 50 goes
            // to 56 and 56 goes to 112. A tab width of 0 gives tabs no width.
            x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
            continue;
        }
        if (const Glyph* g = GlyphFor(font, c.code))
            x += g->advance;
    }
    if (positions)
        positions->push_back(x);
    return x;
}

// Splits the bytes into lines of decoded characters. There is at least one line, so empty text
// still has the height of one.
std::vector<Line> Parse(const char* text, int length, UINT format) {
    std::vector<Line> lines(1);
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (format & DT_SINGLELINE)
                continue;
            // A CR LF pair is one break; a CR or LF alone is a break too.
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        Char ch;
        if (c == '&' && !(format & DT_NOPREFIX)) {
            // A lone '&' at the very end is dropped.
            if (i + 1 >= length)
                break;
            c = static_cast<unsigned char>(text[++i]);
            // "S&ave" underlines the 'a', while "&&" gives one plain '&'.
            ch.underline = c != '&';
        }
        if (c == '\t') {
            // Without DT_EXPANDTABS a tab is left out altogether, so it takes no width.
            if (!(format & DT_EXPANDTABS))
                continue;
            ch.tab = true;
        }
        ch.code = Decode(c);
        lines.back().push_back(ch);
    }
    return lines;
}

// Breaks lines greedily at spaces. A first word wider than `width` stays whole on its own line,
// and an empty input line stays as an empty output line. Tabs do not count as places to break.
std::vector<Line> WrapLines(FontObj& font, const std::vector<Line>& lines, int width, int tabWidth) {
    std::vector<Line> out;
    for (const Line& line : lines) {
        Line current;
        for (size_t i = 0; i < line.size();) {
            // One word with the spaces before it.
            size_t end = i;
            while (end < line.size() && line[end].code == ' ')
                ++end;
            while (end < line.size() && line[end].code != ' ')
                ++end;
            Line candidate = current;
            candidate.insert(candidate.end(), line.begin() + static_cast<ptrdiff_t>(i),
                             line.begin() + static_cast<ptrdiff_t>(end));
            // The whole candidate is measured again because a tab's width depends on where it
            // falls. With advances of 7 and a width of 30, "ab cd" measures 35, so "ab" is put out
            // and "cd" starts the next line.
            if (!current.empty() && LineWidth(font, candidate, tabWidth) > width) {
                out.push_back(current);
                current.clear();
                while (i < end && line[i].code == ' ')
                    ++i; // the break eats the spaces
                current.insert(current.end(), line.begin() + static_cast<ptrdiff_t>(i),
                               line.begin() + static_cast<ptrdiff_t>(end));
            } else {
                current = std::move(candidate);
            }
            i = end;
        }
        out.push_back(current);
    }
    return out;
}

// Fills the part of a device rectangle that lies within `limit`. Clipping is done in the DC's own
// coordinates; a screen DC's origin is added only as pixels are written.
void FillDevice(DC& dc, const Target& t, const RECT& deviceRect, const Region& limit, uint8_t value) {
    const POINT off = dc.kind == DCKind::Screen ? dc.screenOrigin : POINT{0, 0};
    const Region area = limit.And(deviceRect);
    for (const RECT& r : area.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                t.Set(x + off.x, y + off.y, value);
}

// Sets the glyph's ink pixels and leaves the others alone, so the background shows through.
void DrawGlyph(DC& dc, const Target& t, const Glyph& g, int penX, int baseline, const Region& limit, uint8_t value) {
    const POINT off = dc.kind == DCKind::Screen ? dc.screenOrigin : POINT{0, 0};
    // `top` counts upwards from the baseline while y grows downwards: baseline 100 and top 9 put
    // the first row at 91.
    const int x0 = penX + g.left, y0 = baseline - g.top;
    // Cutting to the glyph's box also keeps the row and column below within its bits.
    const Region area = limit.And(RECT{x0, y0, x0 + g.width, y0 + g.rows});
    for (const RECT& r : area.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* row = &g.bits[static_cast<size_t>((y - y0) * g.pitch)];
            for (int x = r.left; x < r.right; ++x) {
                const int c = x - x0;
                if (row[c >> 3] & (0x80 >> (c & 7)))
                    t.Set(x + off.x, y + off.y, value);
            }
        }
    }
}

} // namespace

// Made at the first call and kept from then on, so a directory set later does not change it. If
// its file cannot be opened the handle still exists but its face is null, which is why callers
// test `face`.
HFONT StockFont() {
    static HFONT stock = [] {
        auto f = std::make_unique<FontObj>();
        f->stock = true;
        std::strcpy(f->lf.lfFaceName, "Arial");
        f->lf.lfHeight = -13;
        f->lf.lfWeight = FW_NORMAL;
        f->pixelSize = 13;
        f->face = OpenFace(FileFor(f->lf));
        return static_cast<HFONT>(AddObject(std::move(f)));
    }();
    return stock;
}

} // namespace gdi

void SetFontDirectory(const std::string& hostPath) { gdi::Fonts().directory = hostPath; }

const std::string& FontDirectory() { return gdi::Fonts().directory; }

} // namespace platform

using namespace platform;
using namespace platform::gdi;

// Unlike the stock font, a font whose file cannot be opened is not created. Negative heights give
// the em size directly, positive ones a cell height, and 0 the same 13 pixels as the stock font.
HFONT CreateFontIndirect(const LOGFONT* logFont) {
    if (!logFont)
        return nullptr;
    auto f = std::make_unique<FontObj>();
    f->lf = *logFont;
    f->face = OpenFace(FileFor(*logFont));
    if (!f->face)
        return nullptr;
    FT_Face face = f->face->face;
    if (logFont->lfHeight < 0) {
        f->pixelSize = -logFont->lfHeight;
    } else if (logFont->lfHeight > 0) {
        // A cell height: scale the em so that ascent plus descent fills it.
        const long cell = face->ascender - face->descender;
        // With 2048 units per em, ascender 1854 and descender -434, a height of 16 gives 16 * 2048
        // / 2288 = 14 pixels.
        f->pixelSize =
            cell > 0 ? static_cast<int>(static_cast<long>(logFont->lfHeight) * face->units_per_EM / cell) : logFont->lfHeight;
    } else {
        f->pixelSize = 13;
    }
    // A small cell height can scale to 0, which becomes 1 here.
    f->pixelSize = std::clamp(f->pixelSize, 1, 1000);
    return static_cast<HFONT>(AddObject(std::move(f)));
}

// Parses and wraps the text, measures it, and then either reports its size or draws it. Layout
// stays in logical coordinates until the viewport origin is added just before drawing. Returns a
// height, or 0 when the DC, an argument or the font is missing.
int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    DC* dc = LookupDC(hdc);
    if (!dc || !text || !rect)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    FontObj* font = FontOf(*dc);
    if (!font || !font->face)
        return 0;
    const Metrics m = MetricsOf(*font);
    const int tabWidth = 8 * m.aveWidth;
    std::vector<Line> lines = Parse(text, length, format);
    const int rectWidth = rect->right - rect->left, rectHeight = rect->bottom - rect->top;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
        lines = WrapLines(*font, lines, rectWidth, tabWidth);

    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, LineWidth(*font, line, tabWidth));
    const int total = m.height * static_cast<int>(lines.size());
    // Only the right and bottom edges change. This comes after wrapping, so the incoming width
    // still decides the breaks, and before alignment, so a measured rectangle is never shifted.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    // Vertical alignment applies to single-line text alone. A height of 15 centred in 30 rows
    // starts 7 rows down; text taller than the rectangle starts above it.
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rectHeight - m.height) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - m.height;
    }

    Target t;
    if (TargetOf(*dc, &t)) {
        const POINT vo = dc->state.viewportOrg;
        RECT deviceRect = *rect;
        OffsetRect(&deviceRect, vo.x, vo.y);
        Region visible;
        {
            // Everything the DC may draw, cut to the rectangle unless told not to.
            RECT everything{-1 << 28, -1 << 28, 1 << 28, 1 << 28};
            // The bounds stop at 2^28 so that adding ordinary origins to them stays within an int.
            Region all;
            for (const RECT& r : VisibleParts(*dc, everything))
                all = all.Or(Region(r));
            // DT_NOCLIP lifts the rectangle's limit but not the DC's own visible parts.
            visible = (format & DT_NOCLIP) ? all : all.And(deviceRect);
        }
        const uint8_t ink = IndexForColor(*dc, t, dc->state.textColor);
        const uint8_t paper = IndexForColor(*dc, t, dc->state.bkColor);
        int y = top + vo.y;
        for (const Line& line : lines) {
            std::vector<int> positions;
            // Each line is measured again because alignment needs its own width and drawing needs
            // the pen positions.
            const int w = LineWidth(*font, line, tabWidth, &positions);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (rectWidth - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            x += vo.x;
            // The paper goes down before the glyphs, which would otherwise be painted over. It
            // covers the line's text, not the full width of the rectangle.
            if (dc->state.bkMode == OPAQUE)
                FillDevice(*dc, t, RECT{x, y, x + w, y + m.height}, visible, paper);
            for (size_t i = 0; i < line.size(); ++i) {
                const Char& c = line[i];
                if (c.tab)
                    continue;
                const Glyph* g = GlyphFor(*font, c.code);
                if (!g)
                    continue;
                DrawGlyph(*dc, t, *g, x + positions[i], y + m.ascent, visible, ink);
                // One row, just under the baseline, as wide as the character's advance.
                if (c.underline)
                    FillDevice(*dc, t, RECT{x + positions[i], y + m.ascent + 1, x + positions[i + 1], y + m.ascent + 2}, visible,
                               ink);
            }
            y += m.height;
        }
    }
    // Aligned single-line text returns the distance from the rectangle's top to the text's bottom:
    // an offset of 7 and a height of 15 give 22.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + m.height;
    return total;
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int length, SIZE* out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !text || !out)
        return FALSE;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    FontObj* font = FontOf(*dc);
    if (!font || !font->face)
        return FALSE;
    const Metrics m = MetricsOf(*font);
    // With these flags '&' is an ordinary character, and tabs and line breaks are dropped, so
    // there is exactly one line to measure.
    std::vector<Line> lines = Parse(text, length, DT_NOPREFIX | DT_SINGLELINE);
    out->cx = LineWidth(*font, lines.front(), 0);
    out->cy = m.height;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* out) {
    DC* dc = LookupDC(hdc);
    if (!dc || !out)
        return FALSE;
    FontObj* font = FontOf(*dc);
    if (!font || !font->face)
        return FALSE;
    const Metrics m = MetricsOf(*font);
    *out = TEXTMETRIC{};
    out->tmHeight = m.height;
    out->tmAscent = m.ascent;
    out->tmDescent = m.descent;
    // The part of the height beyond the em: 15 rows at a pixel size of 13 give 2.
    out->tmInternalLeading = std::max(0, m.height - font->pixelSize);
    out->tmAveCharWidth = m.aveWidth;
    // Valid because MetricsOf has just set the shared face to this font's size. Rounded up from
    // 64ths.
    out->tmMaxCharWidth = static_cast<LONG>((font->face->face->size->metrics.max_advance + 63) >> 6);
    out->tmWeight = font->lf.lfWeight ? font->lf.lfWeight : FW_NORMAL;
    return TRUE;
}
