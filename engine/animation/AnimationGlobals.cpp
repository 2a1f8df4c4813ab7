#include "engine/animation/AnimationGlobals.h"

#include <vector>

#include "engine/animation/PackCache.h"
#include "engine/foundation/Picture.h"

void ResetAnimationGlobals() {
    std::vector<TPictureCacheEntry*> pictures;
    for (const auto& [id, entry] : PictureCache())
        pictures.push_back(entry);
    for (TPictureCacheEntry* entry : pictures)
        delete entry;

    std::vector<TCachedPack*> packs;
    for (const auto& [key, pack] : PackCache())
        packs.push_back(pack);
    PackCache().clear();
    // A pack still registered stays alive in the library list until the foundation's reset
    // empties the list.
    for (TCachedPack* pack : packs)
        pack->Release();
}
