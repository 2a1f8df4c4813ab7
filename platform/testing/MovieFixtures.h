#pragma once
// Small movies for the reader and the video device's tests, made by our own writer: every frame a
// different pattern of runs and single pixels in the middle of the palette (indices 10 to 245,
// which a foreground realization maps one to one), so that each frame is told apart on screen.

#include "platform/mmsystem/AviWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace movies {

// Distinct colours, so that matching a colour finds its own index.
inline std::array<RGBQUAD, 256> MovieColors() {
    std::array<RGBQUAD, 256> colors;
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = RGBQUAD{BYTE((i * 7) & 0xFF), BYTE(255 - i), BYTE(i), 0};
    return colors;
}

// Frame k, top row first: bands that move one pixel a frame, with a few single pixels.
inline std::vector<uint8_t> MovieFrame(int width, int height, int k) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t value = uint8_t(10 + ((x + k) / 3 % 40) + (y / 2 % 4) * 40);
            if ((x * 5 + y * 3 + k) % 11 == 0)
                value = uint8_t(200 + (x + y + k) % 40);
            pixels[size_t(y) * size_t(width) + size_t(x)] = value;
        }
    return pixels;
}

inline platform::AviWriterSettings MovieSettings(int width, int height, bool rle8, uint32_t microSecondsPerFrame = 100000) {
    platform::AviWriterSettings settings;
    settings.width = width;
    settings.height = height;
    settings.rle8 = rle8;
    settings.microSecondsPerFrame = microSecondsPerFrame;
    settings.colors = MovieColors();
    return settings;
}

// A movie of `frames` frames (100 ms each unless said otherwise).
inline std::vector<uint8_t> MovieBytes(int width, int height, int frames, bool rle8, uint32_t microSecondsPerFrame = 100000) {
    platform::AviWriter writer(MovieSettings(width, height, rle8, microSecondsPerFrame));
    for (int k = 0; k < frames; ++k)
        writer.AddFrame(MovieFrame(width, height, k));
    return writer.Bytes();
}

} // namespace movies
