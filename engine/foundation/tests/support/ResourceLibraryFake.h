#pragma once
// A resource library over bytes in memory, for tests of the library list and the registries.

#include <cstring>
#include <map>
#include <vector>

#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/Exceptions.h"

namespace testing_resources {

// A library over bytes in memory that counts its deletions; its numbers may be marked as stored in
// the other byte order, so readers swap them as they would for the real library file.
class MemoryLibrary : public TResourceLibrary {
public:
    explicit MemoryLibrary(int* deletions = nullptr, bool needsByteSwap = false)
            : mDeletions(deletions), mNeedsByteSwap(needsByteSwap) {}
    ~MemoryLibrary() override {
        if (mDeletions)
            ++*mDeletions;
    }
    void Put(uint32_t type, int32_t id, std::vector<uint8_t> bytes) { mData[{type, id}] = std::move(bytes); }

    TResourceHandle* OpenResource(uint32_t type, int32_t id) override {
        return new Handle(&Get(type, id), mNeedsByteSwap, &mLoads);
    }
    uint32_t ResourceSize(uint32_t type, int32_t id) override { return uint32_t(Get(type, id).size()); }
    void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) override {
        const auto& bytes = Get(type, id);
        if (capacity < bytes.size())
            throw CResourceException("buffer too small");
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    bool HasResource(uint32_t type, int32_t id) override { return mData.count({type, id}) != 0; }
    bool NeedsByteSwap() const override { return mNeedsByteSwap; }
    // How often a handle of this library has brought its bytes into memory.
    int Loads() const { return mLoads; }

private:
    class Handle : public TResourceHandle {
    public:
        Handle(const std::vector<uint8_t>* bytes, bool swap, int* loads) : mBytes(bytes), mSwap(swap), mLoads(loads) {}
        void Lock() override { Load(); }
        void Unlock() override {}
        void* Data() const override { return mLoaded ? const_cast<uint8_t*>(mBytes->data()) : nullptr; }
        bool NeedsByteSwap() const override { return mSwap; }
        uint32_t Size() const override { return uint32_t(mBytes->size()); }
        bool IsLoaded() const override { return mLoaded; }
        void Load() override {
            if (!mLoaded)
                ++*mLoads;
            mLoaded = true;
        }
        uint32_t Unload() override {
            const bool was = mLoaded;
            mLoaded = false;
            return was ? Size() : 0;
        }

    private:
        const std::vector<uint8_t>* mBytes;
        bool mSwap;
        int* mLoads;
        bool mLoaded = false;
    };

    const std::vector<uint8_t>& Get(uint32_t type, int32_t id) {
        const auto it = mData.find({type, id});
        if (it == mData.end())
            throw CResourceException("missing");
        return it->second;
    }

    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> mData;
    int* mDeletions;
    bool mNeedsByteSwap;
    int mLoads = 0;
};

} // namespace testing_resources
