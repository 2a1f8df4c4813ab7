#pragma once
// Picture fixtures for tests: a resource library over bytes in memory whose numbers may be marked
// as stored big-endian, and helpers that put pictures and palettes into it with our writers.

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/Exceptions.h"

namespace picture_fixtures {

class BytesLibrary : public TResourceLibrary {
public:
    explicit BytesLibrary(bool bigEndian = true) : mBigEndian(bigEndian) {}
    void Put(uint32_t type, int32_t id, std::vector<uint8_t> bytes) { mData[{type, id}] = std::move(bytes); }
    TResourceHandle* OpenResource(uint32_t type, int32_t id) override { return new Handle(&Get(type, id), mBigEndian); }
    uint32_t ResourceSize(uint32_t type, int32_t id) override { return uint32_t(Get(type, id).size()); }
    void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) override {
        const auto& bytes = Get(type, id);
        if (capacity < bytes.size())
            throw CResourceException("buffer too small");
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    bool NeedsByteSwap() const override { return mBigEndian; }
    bool HasResource(uint32_t type, int32_t id) override { return mData.count({type, id}) != 0; }
    int Loads() const { return mLoads; }

private:
    class Handle : public TResourceHandle {
    public:
        Handle(const std::vector<uint8_t>* bytes, bool swap) : mBytes(bytes), mSwap(swap) {}
        void Lock() override { Load(); }
        void Unlock() override {}
        void* Data() const override { return mLoaded ? const_cast<uint8_t*>(mBytes->data()) : nullptr; }
        bool NeedsByteSwap() const override { return mSwap; }
        uint32_t Size() const override { return uint32_t(mBytes->size()); }
        bool IsLoaded() const override { return mLoaded; }
        void Load() override { mLoaded = true; }
        uint32_t Unload() override {
            const bool was = mLoaded;
            mLoaded = false;
            return was ? Size() : 0;
        }

    private:
        const std::vector<uint8_t>* mBytes;
        bool mSwap;
        bool mLoaded = false;
    };

    const std::vector<uint8_t>& Get(uint32_t type, int32_t id) {
        const auto it = mData.find({type, id});
        if (it == mData.end())
            throw CResourceException("missing");
        return it->second;
    }

    bool mBigEndian;
    int mLoads = 0;
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> mData;
};

// Installs a fresh library and the picture loaders for one test; removes them after.
class ScopedPictureLibrary {
public:
    explicit ScopedPictureLibrary(bool bigEndian = true) : mLibrary(new BytesLibrary(bigEndian)) {
        RemoveAllLibraries();
        gPictureLoaders.Clear();
        gPaletteLoaders.Clear();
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
