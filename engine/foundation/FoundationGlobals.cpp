/*
 * Takes the foundation's globals down in dependency order: users of the libraries first, then the
 * libraries and loader registries, then the drawing state and random generators.
 */
#include "engine/foundation/FoundationGlobals.h"

#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/Purger.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"

void ResetFoundationGlobals() {
    // Entries first: deleting one releases its source, which may still read from a library.
    std::vector<TPictureCacheEntry*> entries;
    for (const auto& [id, entry] : PictureCache())
        entries.push_back(entry);
    // The pointers were copied out so that the map is not being walked during deletion; a
    // destructor that removed its own entry would invalidate the iterator.
    for (TPictureCacheEntry* entry : entries)
        delete entry;
    RemovePurger();
    TPurgeList::Clear();
    SetEnsureFreeMemoryHook(nullptr);
    SetPurgerMemoryProbe(nullptr);

    RemoveAllLibraries();
    gPictureLoaders.Clear();
    gPaletteLoaders.Clear();
    gSoundLoaders.Clear();

    ForgetDrawDibClass();
    UnloadWinG();
    gWinGAllowed = 1;
    gForcedWinGOrientation = 0;
    gWinGFormat = BITMAPINFOHEADER{};
    SetDibVersionSource(nullptr);

    SetDrawPalette(nullptr);
    SetBitmapResourceLoader(nullptr);

    // A caller that wants a fixed random sequence must seed after this reset, not before.
    RandomSeedFromClock();
    ResetUniformDeviate();
}
