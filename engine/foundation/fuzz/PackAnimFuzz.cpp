// libFuzzer target for the 'ANIM' and pack readers: the first input byte picks an 'ANIM' resource
// (little- or big-endian numbers) or a pack (either byte order); the rest is the resource. An
// animation is decoded and every frame's cels are walked; a pack is made over an in-memory
// library, registered, and every member is read both by copy and through its handle. Any crash,
// sanitizer report or exception other than CResourceException is a finding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ResourcePack.h"
#include "platform/base/Exceptions.h"

namespace {

// One resource in memory.
class OneResourceLibrary : public TResourceLibrary {
public:
    OneResourceLibrary(uint32_t type, std::vector<uint8_t> bytes, bool swap)
            : mType(type), mBytes(std::move(bytes)), mSwap(swap) {}
    TResourceHandle* OpenResource(uint32_t type, int32_t id) override {
        Check(type, id);
        // The caller owns the handle, which points back at this library and must not outlive it.
        return new Handle(this);
    }
    uint32_t ResourceSize(uint32_t type, int32_t id) override {
        Check(type, id);
        return uint32_t(mBytes.size());
    }
    void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) override {
        Check(type, id);
        // The size is checked before a byte is written; a larger buffer is accepted and its rest
        // left alone.
        if (capacity < mBytes.size())
            throw CResourceException("buffer too small");
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!mBytes.empty())
            std::memcpy(buffer, mBytes.data(), mBytes.size());
    }
    bool NeedsByteSwap() const override { return mSwap; }
    bool HasResource(uint32_t type, int32_t id) override { return type == mType && id == 1; }

private:
    // Hands out the library's own bytes without copying them. Loading is only a flag, but Data
    // returns null until Lock or Load has set it, so a reader that skips both gets no bytes.
    class Handle : public TResourceHandle {
    public:
        explicit Handle(OneResourceLibrary* library) : mLibrary(library) {}
        void Lock() override { mLoaded = true; }
        // Unlocking leaves the resource loaded; only Unload clears the flag.
        void Unlock() override {}
        void* Data() const override { return mLoaded ? mLibrary->mBytes.data() : nullptr; }
        bool NeedsByteSwap() const override { return mLibrary->mSwap; }
        uint32_t Size() const override { return uint32_t(mLibrary->mBytes.size()); }
        bool IsLoaded() const override { return mLoaded; }
        void Load() override { mLoaded = true; }
        uint32_t Unload() override {
            mLoaded = false;
            return Size();
        }

    private:
        OneResourceLibrary* mLibrary;
        bool mLoaded = false;
    };
    void Check(uint32_t type, int32_t id) const {
        if (type != mType || id != 1)
            throw CResourceException("missing");
    }
    uint32_t mType;
    std::vector<uint8_t> mBytes;
    bool mSwap;
};

void WalkAnimation(const std::vector<uint8_t>& bytes, bool swap) {
    const TAnimData anim = DecodeAnim(platform::ByteReader(bytes, "'ANIM' 1"), swap);
    // Volatile keeps the compiler from dropping the reads, which are the point of the walk: they
    // let a sanitizer see an index outside the decoded arrays.
    volatile int64_t sum = 0;
    for (const TAnimListEntry& e : anim.Entries())
        sum = sum + e.id;
    for (int32_t f = 0; f < anim.FrameCount(); ++f) {
        sum = sum + anim.frames[size_t(f)].duration;
        for (int32_t c = 0; c < anim.celsPerFrame; ++c)
            sum = sum + anim.CelsOf(f)[c].pictureId + anim.CelsOf(f)[c].x + anim.CelsOf(f)[c].y;
    }
}

// Reads each member by two routes, through ReadResource and through a locked handle, and demands
// equal bytes.
void WalkPack(const std::vector<uint8_t>& bytes, bool swap) {
    // The library must be in place before the pack is made, since the pack is given only a type
    // and an id to find its resource by.
    AddLibrary(new OneResourceLibrary(kWavePackType, bytes, swap));
    try {
        auto* pack = new TResourcePack(kWavePackType, 1);
        {
            // The inner scope ends the registration before the pack is released below.
            TPackRegistration registration(pack);
            for (int32_t i = 0; i < pack->MemberCount(); ++i) {
                const int32_t id = pack->Member(i).id;
                std::vector<uint8_t> copy(ResourceSize('WAVE', id));
                ReadResource('WAVE', id, copy.data(), uint32_t(copy.size()));
                std::unique_ptr<TResourceHandle> handle(OpenResource('WAVE', id));
                // Declared after the handle, so it is destroyed first and unlocks a handle that
                // still exists.
                TLockGuard lock(handle.get());
                // A mismatch traps instead of throwing, because a CResourceException would pass as
                // an ordinary refusal of damaged input.
                if (handle->Size() != 0 && std::memcmp(handle->Data(), copy.data(), copy.size()) != 0)
                    __builtin_trap();
            }
        }
        pack->Release();
    } catch (...) {
        // The libraries are global state, so they are removed on failure too; otherwise the next
        // input would find this one's library.
        RemoveAllLibraries();
        throw;
    }
    RemoveAllLibraries();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // 0 and 1 pick an animation, 2 and 3 a pack; the odd value of each pair sets the byte order
    // flag. A first byte of 7 gives 3, a pack with swapping.
    const uint8_t kind = data[0] % 4;
    // A one-byte input leaves an empty resource, which is a case worth running as well.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    try {
        if (kind <= 1)
            WalkAnimation(bytes, kind == 1);
        else
            WalkPack(bytes, kind == 3);
    } catch (const CResourceException&) {}
    // Only the resource exception counts as a refusal; another type escapes and is reported by the
    // fuzzer.
    return 0;
}
