#pragma once
// Button pictures for tests, written with our own writers into a library file on the test
// machine: three frames side by side whose colours tell picture and frame apart, with transparent
// corners (and, in the pressed frame, a transparent hole in the middle, so that a hit test that
// looks at the wrong frame shows).

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "framework/ButtonBar.h"
#include "framework/tests/support/VideoFixtures.h"

namespace framework_testing {

using TResourceList = std::vector<std::pair<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>>;

// The frames a button picture holds.
enum TButtonFrame : int32_t { kNormalFrame = 0, kPressedFrame = 1, kDisabledFrame = 2 };

// The colour a picture shows in a frame (never 0): picture ids that differ in their last two
// digits or in their thousands get different colours.
inline uint8_t ButtonColour(int32_t pictureId, int32_t frame) {
    return uint8_t(1 + ((pictureId / 1000) % 8) * 28 + (pictureId % 100) % 9 * 3 + frame);
}

// A corner point of a frame: within three steps of one of its corners.
inline bool InFrameCorner(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t dx = std::min(x, width - 1 - x), dy = std::min(y, height - 1 - y);
    return dx + dy < 3;
}

// The pressed frame's transparent hole: a 3x3 square in its middle.
inline bool InPressedHole(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= width / 2 - 1 && x <= width / 2 + 1 && y >= height / 2 - 1 && y <= height / 2 + 1;
}

// Pixel (x, y) of a frame of the picture.
inline uint8_t ButtonPixel(int32_t pictureId, int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (InFrameCorner(x, y, width, height) || (frame == kPressedFrame && InPressedHole(x, y, width, height)))
        return 0;
    return ButtonColour(pictureId, frame);
}

inline std::vector<uint8_t> Img(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    return WriteImg(pixels.data(), width, height);
}

// A three-frame picture of frames width x height.
inline std::vector<uint8_t> ButtonPicture(int32_t pictureId, int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(3 * width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t frame = 0; frame < 3; ++frame)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y * 3 * width + frame * width + x)] = ButtonPixel(pictureId, frame, x, y, width, height);
    return Img(pixels, 3 * width, height);
}

// The bar's background colour for a picture base, and its picture: the colour with a darker
// stripe every eight rows and a transparent notch at the top left.
inline uint8_t BarColour(int32_t pictureBase) { return uint8_t(240 + (pictureBase / 1000) % 8); }
inline uint8_t BarPixel(int32_t pictureBase, int32_t x, int32_t y) {
    if (x < 4 && y < 24)
        return 0;
    return y % 8 == 0 ? uint8_t(BarColour(pictureBase) - 8) : BarColour(pictureBase);
}
inline std::vector<uint8_t> BarPicture(int32_t pictureBase) {
    const int32_t width = kButtonBarRect.Width(), height = kButtonBarRect.Height();
    std::vector<uint8_t> pixels(size_t(width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = BarPixel(pictureBase, x, y);
    return Img(pixels, width, height);
}

// The bar's seven pictures for a base: the background and each button sized to its rectangle.
inline void AddBarPictures(TResourceList& resources, int32_t pictureBase) {
    resources.push_back({{kImgType, pictureBase}, BarPicture(pictureBase)});
    for (const TButtonBarSlot& slot : kButtonBarLayout)
        resources.push_back({{kImgType, pictureBase + slot.pictureOffset},
                             ButtonPicture(pictureBase + slot.pictureOffset, slot.rect.Width(), slot.rect.Height())});
}

// A two-cell hilite strip: cell 0 one colour, cell 1 another, each cell width x height.
inline constexpr uint8_t kHiliteDark = 90;
inline constexpr uint8_t kHiliteLit = 91;
inline std::vector<uint8_t> HiliteStrip(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(2 * width * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < 2 * width; ++x)
            pixels[size_t(y * 2 * width + x)] = x < width ? kHiliteDark : kHiliteLit;
    return Img(pixels, 2 * width, height);
}

// Replaces every library with one holding the resources, with the picture loaders registered.
inline void InstallPictures(const TResourceList& resources) {
    InstallLibrary(resources);
    RegisterPictureLoaders();
}

} // namespace framework_testing
