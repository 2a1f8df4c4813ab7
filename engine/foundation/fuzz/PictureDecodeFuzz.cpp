// libFuzzer target for the picture and palette readers: the first input byte picks 'IMG ' (either
// byte order), 'PCX ' or 'PAL '; the rest is the resource. Pictures are drawn whole and through a
// clipped rectangle into a bitmap a little larger than they claim to be (bounded, so that a
// damaged header cannot ask for a huge bitmap). Any crash, sanitizer report or exception other
// than CResourceException is a finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PixelOps.h"
#include "platform/base/Exceptions.h"

namespace {

class BytesHandle : public TResourceHandle {
public:
    BytesHandle(std::vector<uint8_t> bytes, bool swap) : mBytes(std::move(bytes)), mSwap(swap) {}
    void Lock() override {}
    void Unlock() override {}
    void* Data() const override { return const_cast<uint8_t*>(mBytes.data()); }
    bool NeedsByteSwap() const override { return mSwap; }
    uint32_t Size() const override { return uint32_t(mBytes.size()); }
    bool IsLoaded() const override { return true; }
    void Load() override {}
    uint32_t Unload() override { return 0; }

private:
    std::vector<uint8_t> mBytes;
    bool mSwap;
};

void DrawInto(TRleDecoder& decoder, const uint8_t* resource) {
    if (decoder.Width() > 700 || decoder.Height() > 500)
        return;
    CDib dib;
    dib.InitFromSize({decoder.Width() + 3, decoder.Height() + 2}, 8, kDibIdentity, nullptr);
    decoder.SetBase(resource);
    const ptrdiff_t step = RowStep(dib);
    decoder.DrawClipped(dib.RowAddress(0), {0, 0, decoder.Width(), decoder.Height()}, {0, 0, decoder.Width(), decoder.Height()},
                        step);
    decoder.DrawClipped(dib.RowAddress(0), {1, 1, decoder.Width() + 5, decoder.Height()}, {2, 1, dib.Width(), dib.Height()},
                        step);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 4;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    try {
        if (kind <= 1) {
            if (bytes.size() < kImgHeaderSize)
                return 0;
            TImgDecoder decoder(bytes.data(), uint32_t(bytes.size()), kind == 0);
            DrawInto(decoder, bytes.data());
        } else if (kind == 2) {
            if (bytes.size() < kPcxHeaderSize)
                return 0;
            TPcxDecoder decoder(bytes.data(), uint32_t(bytes.size()));
            DrawInto(decoder, bytes.data());
        } else {
            TPaletteSource source(new BytesHandle(bytes, true));
            TPaletteRecord record{};
            source.Read(record);
        }
    } catch (const CResourceException&) {}
    return 0;
}
