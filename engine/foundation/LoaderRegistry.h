#pragma once
// Loader registries: which reader to build for an id is decided by the type under which a library
// holds that id. A registry maps resource types to factories; Find walks the library list in
// order (outer loop) and, within one library, the registered types in registration order (inner
// loop), and lets the first match's factory build the reader. Main thread only.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/foundation/ResourceLibrary.h"

template <class T>
class TLoaderRegistry {
public:
    // Builds a new reader for (type, id), owned by the caller, or returns null. The reader opens
    // the resource itself through the library list.
    using Factory = T* (*)(uint32_t type, int32_t id);

    // Appends the pair; a null factory is ignored. A type registered twice keeps both pairs.
    void Register(uint32_t type, Factory factory) {
        if (factory)
            mPairs.emplace_back(type, factory);
    }

    bool HasType(uint32_t type) const {
        for (const auto& pair : mPairs)
            if (pair.first == type)
                return true;
        return false;
    }

    // The first match's factory result, returned as it is (even null); null when no library
    // holds the id under a registered type. Raises nothing itself; factory exceptions pass through.
    T* Find(int32_t id) const {
        if (mPairs.empty())
            return nullptr;
        for (int32_t i = 0;; ++i) {
            TResourceLibrary* library = GetLibrary(i);
            if (!library)
                return nullptr;
            for (const auto& pair : mPairs)
                if (library->HasResource(pair.first, id))
                    return pair.second(pair.first, id);
        }
    }

    size_t Count() const { return mPairs.size(); }
    void Clear() { mPairs.clear(); }

private:
    std::vector<std::pair<uint32_t, Factory>> mPairs;
};

// The readers the registries build; each is defined with its format.
class TPictureSource;
class TPaletteSource;
class TSoundCacheEntry;

extern TLoaderRegistry<TPictureSource> gPictureLoaders; // 'PCX ', then 'IMG '
extern TLoaderRegistry<TPaletteSource> gPaletteLoaders; // 'PAL '
extern TLoaderRegistry<TSoundCacheEntry> gSoundLoaders; // filled by the sound layer

// The reader for a picture or palette id; CResourceException when none is found.
TPictureSource* FindPictureSource(int32_t id);
TPaletteSource* FindPaletteSource(int32_t id);
