#include "devtools/disc/SetupFiles.h"

#include "platform/base/ByteWriter.h"

#include "devtools/disc/Art.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace disc {

namespace {

constexpr int kFrames = 8;
constexpr int kSize = 32;

// Frame `step` of kFrames: the bowl, and the three stones a step further round it.
void DrawWaitFrame(cairo_t* cr, int step) {
    const double cx = kSize / 2.0;
    const double cy = kSize / 2.0;
    // The bowl: a brown ring with a dark outline.
    cairo_arc(cr, cx, cy, 13.5, 0, 2 * M_PI);
    SetColour(cr, 0x3A2410);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 12, 0, 2 * M_PI);
    SetColour(cr, 0xB07838);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 6.5, 0, 2 * M_PI);
    SetColour(cr, 0x6E4420);
    cairo_fill(cr);
    const uint32_t stones[] = {0xE03030, 0x3060E0, 0xF4F0E0};
    for (int i = 0; i < 3; ++i) {
        const double angle = 2 * M_PI * (step / double(kFrames) + i / 3.0) - M_PI / 2;
        const double x = cx + 9 * std::cos(angle);
        const double y = cy + 9 * std::sin(angle);
        cairo_arc(cr, x, y, 3.2, 0, 2 * M_PI);
        SetColour(cr, stones[i]);
        cairo_fill_preserve(cr);
        SetColour(cr, 0x000000);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
}

} // namespace

std::vector<uint8_t> EncodeAnimatedCursor(const std::vector<platform::IconImage>& frames, int hotX, int hotY, uint32_t jiffies) {
    if (frames.empty())
        throw std::invalid_argument("an animated cursor needs at least one frame");
    const int width = frames.front().width;
    const int height = frames.front().height;
    for (const platform::IconImage& frame : frames)
        if (frame.width != width || frame.height != height)
            throw std::invalid_argument("the frames of an animated cursor have one size");
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        throw std::invalid_argument("the hot spot lies outside the cursor");

    std::vector<uint8_t> header;
    platform::AppendU32LE(header, 36);                                   // header size
    platform::AppendU32LE(header, static_cast<uint32_t>(frames.size())); // frames
    platform::AppendU32LE(header, static_cast<uint32_t>(frames.size())); // steps: each frame once, in order
    platform::AppendU32LE(header, 0);                                    // width and height, bits and planes:
    platform::AppendU32LE(header, 0);                                    // 0 as the frames are cursor files
    platform::AppendU32LE(header, 0);
    platform::AppendU32LE(header, 0);
    platform::AppendU32LE(header, jiffies);
    platform::AppendU32LE(header, 1); // the frames are icon (cursor) files; no sequence chunk

    std::vector<uint8_t> list;
    platform::AppendTag(list, "fram");
    for (const platform::IconImage& frame : frames)
        platform::AppendChunk(list, "icon", platform::EncodeCursorFile(frame, hotX, hotY));

    std::vector<uint8_t> form;
    platform::AppendTag(form, "ACON");
    platform::AppendChunk(form, "anih", header);
    platform::AppendChunk(form, "LIST", list);

    std::vector<uint8_t> file;
    platform::AppendTag(file, "RIFF");
    platform::AppendU32LE(file, static_cast<uint32_t>(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

std::vector<platform::IconImage> WaitCursorFrames() {
    std::vector<platform::IconImage> frames;
    for (int step = 0; step < kFrames; ++step) {
        const TRgbaImage image = Render(kSize, kSize, [step](cairo_t* cr, int32_t, int32_t) { DrawWaitFrame(cr, step); });
        platform::IconImage frame;
        frame.width = image.width;
        frame.height = image.height;
        // A cursor pixel is shown or not: the edges go to whichever side covers more of them.
        for (uint32_t pixel : image.pixels)
            frame.argb.push_back((pixel >> 24) >= 0x80 ? (pixel | 0xFF000000u) : 0u);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<uint8_t> WaitCursorFile() {
    return EncodeAnimatedCursor(WaitCursorFrames(), kWaitCursorHotX, kWaitCursorHotY, kWaitCursorJiffies);
}

} // namespace disc
