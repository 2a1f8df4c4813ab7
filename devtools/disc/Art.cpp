/*
 * Turns vector drawings into 8-bit pictures that share a palette. Render runs a drawing callback
 * on a Cairo canvas and converts the result to straight alpha. BuildScreenPalette collects the
 * opaque colours of several such images and chooses the art entries, and Quantise then maps an
 * image's pixels to those entries. The palette therefore has to be built first, from the images it
 * will serve. The other functions are drawing helpers that work on the context's current path and
 * state, so a callback can combine them.
 */
#include "devtools/disc/Art.h"

#include "platform/gdi/Display.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <map>
#include <unordered_map>

namespace disc {

// Font hinting is switched off before the callback runs, so text scales smoothly; a drawing that
// wants pixel-fitted text calls HardEdges itself.
TRgbaImage Render(int32_t width, int32_t height, const TDrawing& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    draw(cr, width, height);
    cairo_destroy(cr);
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    TRgbaImage image{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    for (int32_t y = 0; y < height; ++y) {
        // Rows are found by the stride, which Cairo chooses and which may exceed width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            if (a != 0) {
                // Cairo stores colours multiplied by alpha; this divides it out again, rounding to
                // nearest. With c = 64 and a = 128 it gives (16320 + 64) / 128 = 128.
                auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                out = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            }
            image.pixels[size_t(y) * size_t(width) + size_t(x)] = out;
        }
    }
    // The pixel data belongs to the surface, so it can be released only after the copy.
    cairo_surface_destroy(surface);
    return image;
}

namespace {

// One group of distinct colours in the median cut; it ends up as a single palette entry, the mean
// of its colours.
struct TBox {
    std::vector<std::pair<uint32_t, uint64_t>> colours; // rgb, count
    uint64_t Weight() const {
        uint64_t w = 0;
        for (const auto& c : colours)
            w += c.second;
        return w;
    }
    // The channel (16, 8, 0 shift) with the largest range, and that range.
    std::pair<int, int> Widest() const {
        // Only a strictly larger range replaces the best, so ties go to red, then green. A box
        // with one colour gives shift 16 and range 0.
        int best = 0, bestShift = 16;
        for (int shift : {16, 8, 0}) {
            int lo = 255, hi = 0;
            for (const auto& c : colours) {
                const int v = int((c.first >> shift) & 0xFF);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (hi - lo > best) {
                best = hi - lo;
                bestShift = shift;
            }
        }
        return {bestShift, best};
    }
};

// Squared distance that weights green most and blue least. The largest possible value is 9 * 255 *
// 255 = 585225, which fits an int easily.
int Distance(uint32_t a, const RGBQUAD& b) {
    const int dr = int((a >> 16) & 0xFF) - b.rgbRed;
    const int dg = int((a >> 8) & 0xFF) - b.rgbGreen;
    const int db = int(a & 0xFF) - b.rgbBlue;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

} // namespace

// Median cut over the opaque pixels of all the images. One box exists from the start, so even
// artColours = 0 yields one art colour.
TPalette BuildScreenPalette(const std::vector<const TRgbaImage*>& images, size_t artColours) {
    artColours = std::min<size_t>(artColours, 236);
    TPalette palette{};
    const auto& statics = platform::StaticColors();
    for (int i = 0; i < 20; ++i) {
        // Statics 0-9 keep their index and 10-19 move to 246-255.
        RGBQUAD& q = palette[size_t(i < 10 ? i : i + 236)];
        q.rgbRed = statics[size_t(i)].peRed;
        q.rgbGreen = statics[size_t(i)].peGreen;
        q.rgbBlue = statics[size_t(i)].peBlue;
    }
    // The ordered map lists colours by value, which keeps the result independent of the order of
    // the images.
    std::map<uint32_t, uint64_t> histogram;
    for (const TRgbaImage* image : images) {
        for (uint32_t p : image->pixels) {
            if ((p >> 24) >= 128)
                ++histogram[p & 0xFFFFFF];
        }
    }
    std::vector<TBox> boxes(1);
    // With no opaque pixel there is nothing to average, so only the statics are set and the art
    // entries stay zero.
    boxes[0].colours.assign(histogram.begin(), histogram.end());
    if (boxes[0].colours.empty())
        return palette;
    while (boxes.size() < artColours) {
        // Split the box with the most pixels among those that can still be split, weighted by range.
        int pick = -1;
        uint64_t pickScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            // The range counts as well as the pixels: 100 pixels with range 9 score 1000, but 50
            // pixels with range 39 score 2000 and are split first.
            const uint64_t score = boxes[i].Weight() * uint64_t(boxes[i].Widest().second + 1);
            if (score > pickScore) {
                pickScore = score;
                pick = int(i);
            }
        }
        // Every box is down to one colour: the images have fewer distinct colours than the entries
        // allowed.
        if (pick < 0)
            break;
        TBox& box = boxes[size_t(pick)];
        const int shift = box.Widest().first;
        std::stable_sort(box.colours.begin(), box.colours.end(), [shift](const auto& a, const auto& b) {
            const uint32_t va = (a.first >> shift) & 0xFF, vb = (b.first >> shift) & 0xFF;
            return va != vb ? va < vb : a.first < b.first;
        });
        // Cuts where the running pixel count reaches half. Counts 5, 1, 1 have half = 3, so the
        // cut falls after the first colour. The loop stops short of the last colour, so both parts
        // keep at least one even when the last holds most pixels.
        const uint64_t half = box.Weight() / 2;
        uint64_t running = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.colours.size(); ++i) {
            running += box.colours[i].second;
            cut = i + 1;
            if (running >= half)
                break;
        }
        TBox upper;
        upper.colours.assign(box.colours.begin() + long(cut), box.colours.end());
        // Shrink before push_back, which may reallocate the vector and leave the reference box
        // dangling.
        box.colours.resize(cut);
        boxes.push_back(std::move(upper));
    }
    // Each entry is the mean of its box weighted by pixel count. No box is empty, so n is above
    // zero.
    for (size_t i = 0; i < boxes.size(); ++i) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const auto& [rgb, count] : boxes[i].colours) {
            r += double((rgb >> 16) & 0xFF) * double(count);
            g += double((rgb >> 8) & 0xFF) * double(count);
            b += double(rgb & 0xFF) * double(count);
            n += double(count);
        }
        RGBQUAD& q = palette[10 + i];
        q.rgbRed = uint8_t(std::lround(r / n));
        q.rgbGreen = uint8_t(std::lround(g / n));
        q.rgbBlue = uint8_t(std::lround(b / n));
    }
    // Unused art entries repeat the first art colour, so no pixel can map to a stray black.
    for (size_t i = 10 + boxes.size(); i < 246; ++i)
        palette[i] = palette[10];
    return palette;
}

std::vector<uint8_t> Quantise(const TRgbaImage& image, const TPalette& palette, bool sprite) {
    std::vector<uint8_t> out(image.pixels.size());
    // Remembers the answer per colour, so the search over 236 entries runs once for each distinct
    // colour.
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        if (sprite && (p >> 24) < 128) {
            out[i] = 0;
            continue;
        }
        // An opaque picture's uncovered pixels are white paper.
        const uint32_t rgb = (p >> 24) < 128 ? 0xFFFFFF : (p & 0xFFFFFF);
        auto found = nearest.find(rgb);
        if (found == nearest.end()) {
            // The starting distance exceeds any real one, so the first entry is taken at once.
            // Ties keep the lower index, so the repeats of entry 10 that fill unused places are
            // not chosen over it.
            int best = 10, bestDistance = 1 << 30;
            for (int e = 10; e < 246; ++e) {
                const int d = Distance(rgb, palette[size_t(e)]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = e;
                }
            }
            found = nearest.emplace(rgb, uint8_t(best)).first;
        }
        out[i] = found->second;
    }
    return out;
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that the corners cannot overlap: a 10 x 40 box
    // with r = 8 gets r = 5.
    r = std::min({r, w / 2, h / 2});
    // Starts a separate subpath; otherwise the first arc would be joined by a line to the current
    // point. Cairo draws the straight sides itself by joining each arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void SetColour(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void HardEdges(cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    // Starts from the context's present options so that those not set here are kept.
    cairo_get_font_options(cr, options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// The stroke is centred on the path, so half of the outline's width covers the edge of the fill.
void FillOutlined(cairo_t* cr, uint32_t colour, uint32_t outline, double width) {
    SetColour(cr, colour);
    cairo_fill_preserve(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The lower limit keeps the scale away from zero, which would put the context in an error
    // state.
    cairo_scale(cr, std::max(rx, 0.5), std::max(ry, 0.5));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scaling does not, so a later stroke has an even width.
    // As with any arc, an existing current point is joined to the ellipse by a line.
    cairo_restore(cr);
}

void FillGradient(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t from, uint32_t to) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const auto& [at, c] : {std::pair{0.0, from}, {1.0, to}})
        cairo_pattern_add_color_stop_rgb(pattern, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void CentredText(cairo_t* cr, const std::string& text, double cx, double y, double size, bool bold, double maxWidth) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Shrinks in proportion: size 20 with a width of 200 and maxWidth 150 becomes 15. The text is
    // measured again because the centring below needs the new width.
    if (maxWidth > 0 && extents.width > maxWidth) {
        cairo_set_font_size(cr, size * maxWidth / extents.width);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Centres the visible ink, not the advance: with width 40, bearing 2 and cx 100 the text
    // starts at 78 and its ink spans 80 to 120.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, y);
    cairo_show_text(cr, text.c_str());
}

} // namespace disc
