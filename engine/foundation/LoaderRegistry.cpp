/*
 * Holds the global loader registries and wraps picture and palette lookups so that a missing id
 * throws CResourceException, sparing callers a null check.
 */
#include "engine/foundation/LoaderRegistry.h"

#include <string>

#include "platform/base/Exceptions.h"

TLoaderRegistry<TPictureSource> gPictureLoaders;
TLoaderRegistry<TPaletteSource> gPaletteLoaders;
// Sounds have no throwing lookup here; gSoundLoaders is searched directly.
TLoaderRegistry<TSoundCacheEntry> gSoundLoaders;

TPictureSource* FindPictureSource(int32_t id) {
    if (TPictureSource* source = gPictureLoaders.Find(id))
        return source;
    throw CResourceException("no picture " + std::to_string(id));
}

TPaletteSource* FindPaletteSource(int32_t id) {
    if (TPaletteSource* source = gPaletteLoaders.Find(id))
        return source;
    throw CResourceException("no palette " + std::to_string(id));
}
