#pragma once
// A film's frame as the screen shows it, against the film's own picture: the frame decoded from the
// file, mapped through the film's colour table and stretched to the place the player draws it (as
// the drawing layer stretches, source pixel = offset * source size / destination size), is compared
// with the screen's pixels seen through the hardware palette.
// - mean: the mean difference per colour channel over the place (0 to 255);
// - stray: pixels whose colour is neither the film's colour at that place or next to it, nor the
//   colour of the screen's palette nearest to one of those (a screen that cannot show the film's
//   colour shows the nearest it has). Speckles, stripes of foreign colours and a stale palette all
//   count here.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/mmsystem/AviFile.h"

namespace film_testing {

struct TFilmOnScreen {
    double mean = 0;
    int32_t stray = 0;
    int32_t firstStrayX = -1, firstStrayY = -1;
    std::string Text() const {
        return "mean difference " + std::to_string(mean) + ", " + std::to_string(stray) + " stray pixels" +
               (stray ? " (the first at " + std::to_string(firstStrayX) + "," + std::to_string(firstStrayY) + ")" : "");
    }
};

inline int32_t ColourDistance2(platform::RGBColor a, platform::RGBColor b) {
    const int32_t dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Frame `frame` of `film` drawn at (x, y) with size w x h on `screen` shown through `palette`.
inline TFilmOnScreen CompareFilmFrame(platform::AviFile& film, uint32_t frame, int32_t x, int32_t y, int32_t w, int32_t h,
                                      platform::Surface8& screen, const platform::Palette256& palette) {
    const std::span<const uint8_t> picture = film.DecodeFrame(frame);
    const int32_t fw = film.Width(), fh = film.Height();
    const uint32_t stride = film.Stride();
    auto filmIndex = [&](int32_t dx, int32_t dy) {
        dx = std::clamp(dx, 0, w - 1);
        dy = std::clamp(dy, 0, h - 1);
        const int32_t sx = int32_t(int64_t(dx) * fw / w), sy = int32_t(int64_t(dy) * fh / h);
        return picture[size_t(fh - 1 - sy) * stride + size_t(sx)]; // bottom row first
    };
    auto filmColour = [&](uint8_t index) {
        const RGBQUAD& q = film.Colors()[index];
        return platform::RGBColor{q.rgbRed, q.rgbGreen, q.rgbBlue};
    };
    // For each film colour, the distance to the nearest colour the screen can show.
    std::vector<int32_t> nearest(256);
    for (int32_t i = 0; i < 256; ++i) {
        int32_t best = 1 << 30;
        for (const platform::RGBColor& p : palette.entries)
            best = std::min(best, ColourDistance2(filmColour(uint8_t(i)), p));
        nearest[size_t(i)] = best;
    }
    auto shows = [&](platform::RGBColor actual, uint8_t index) {
        // The exact colour, or one no farther than the nearest the screen has (within rounding).
        const int32_t d = ColourDistance2(actual, filmColour(index));
        return d == 0 || d <= nearest[index] + 48;
    };
    TFilmOnScreen result;
    int64_t total = 0;
    for (int32_t dy = 0; dy < h; ++dy) {
        for (int32_t dx = 0; dx < w; ++dx) {
            const platform::RGBColor actual = palette[screen.At(x + dx, y + dy)];
            const platform::RGBColor expected = filmColour(filmIndex(dx, dy));
            total += std::abs(actual.r - expected.r) + std::abs(actual.g - expected.g) + std::abs(actual.b - expected.b);
            bool right = false;
            for (int32_t ny = -1; ny <= 1 && !right; ++ny)
                for (int32_t nx = -1; nx <= 1 && !right; ++nx)
                    right = shows(actual, filmIndex(dx + nx, dy + ny));
            if (!right && result.stray++ == 0) {
                result.firstStrayX = x + dx;
                result.firstStrayY = y + dy;
            }
        }
    }
    result.mean = double(total) / (3.0 * double(w) * double(h));
    return result;
}

} // namespace film_testing
