#pragma once
// Picture fixtures for tests: a resource library over bytes in memory whose numbers may be marked
// as stored big-endian, and helpers that put pictures and palettes into it with our writers.

#include <vector>

#include "ResourceLibraryFake.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/Exceptions.h"

namespace picture_fixtures {

// The library's numbers are stored big-endian unless told otherwise, like the real library file.
class BytesLibrary : public testing_resources::MemoryLibrary {
public:
    explicit BytesLibrary(bool bigEndian = true) : MemoryLibrary(nullptr, bigEndian) {}
};

// Installs a library and the picture loaders for one test; removes them after.
class ScopedPictureLibrary {
public:
    explicit ScopedPictureLibrary(bool bigEndian = true) : mLibrary(new BytesLibrary(bigEndian)) {
        AddLibrary(mLibrary);
        RegisterPictureLoaders();
    }
    ~ScopedPictureLibrary() {
        RemoveAllLibraries();
        gPictureLoaders.Clear();
        gPaletteLoaders.Clear();
    }
    ScopedPictureLibrary(const ScopedPictureLibrary&) = delete;
    ScopedPictureLibrary& operator=(const ScopedPictureLibrary&) = delete;
    BytesLibrary& Library() { return *mLibrary; }

private:
    BytesLibrary* mLibrary; // the library list holds the reference
};

// A picture whose pixel (x, y) is Pattern(x, y): mixed runs, single bytes, bytes >= 0xC0 and zeros.
inline uint8_t Pattern(int32_t x, int32_t y) {
    if ((x / 3 + y) % 4 == 0)
        return 0;
    if (x < 5)
        return uint8_t(0xC0 + y % 20);
    return uint8_t(1 + (x * 7 + y * 13) % 250);
}

inline std::vector<uint8_t> PatternPixels(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = Pattern(x, y);
    return pixels;
}

} // namespace picture_fixtures
