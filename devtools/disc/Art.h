#pragma once
// Pictures of the stand-in disc: drawn with Cairo into 32-bit images, then quantised to a screen
// palette. A screen's palette keeps the 20 static colours at both ends (0-9, 246-255) and chooses
// entries 10-245 for the screen's art by median cut over all its pictures; each pixel takes the
// nearest entry among 10-245, so antialiased edges land on the nearest colour. In sprites a pixel
// less than half covered becomes index 0, the transparent one.

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace disc {

// Straight (not premultiplied) colours, row by row from the top.
struct TRgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
};

using TDrawing = std::function<void(cairo_t*, int32_t width, int32_t height)>;

// Draws on a transparent canvas of that size.
TRgbaImage Render(int32_t width, int32_t height, const TDrawing& draw);

using TPalette = std::array<RGBQUAD, 256>;

// The statics at both ends and up to 236 colours for the images' opaque pixels.
// `artColours` (at most 236) limits the entries chosen, for pictures kept in few colours.
TPalette BuildScreenPalette(const std::vector<const TRgbaImage*>& images, size_t artColours = 236);

// Palette indices, top row first. Opaque pictures use 10-245 only; sprites also 0.
std::vector<uint8_t> Quantise(const TRgbaImage& image, const TPalette& palette, bool sprite);

// The 20 colours a 256-colour display has before any palette is realized (those of a picture
// drawn without a palette show as drawn).
inline constexpr uint32_t kStaticRed = 0xFF0000, kStaticDarkGreen = 0x008000, kStaticSkyBlue = 0xA6CAF0, kStaticWhite = 0xFFFFFF;

// Drawing helpers shared by the drawings.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// From here on, shapes and text with hard edges (no antialiasing, text hinted to the pixels):
// for a picture shown without a palette, whose every colour must be one the display has.
void HardEdges(cairo_t* cr);
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
// Fills the current path with the colour and outlines it with `outline`, `width` wide; the path is
// used up.
void FillOutlined(cairo_t* cr, uint32_t colour, uint32_t outline, double width);
// Adds an ellipse around (cx, cy) with the radii (each at least half a pixel) to the path.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with a linear gradient from `from` at (x0, y0) to `to` at (x1, y1).
void FillGradient(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t from, uint32_t to);
// Text in Liberation Sans (bold when asked), centred on (cx, baseline y); made smaller when it
// would be wider than maxWidth (0: any width).
void CentredText(cairo_t* cr, const std::string& text, double cx, double y, double size, bool bold = true, double maxWidth = 0);

} // namespace disc
