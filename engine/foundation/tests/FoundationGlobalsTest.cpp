// The foundation's reset empties its caches, lists, registries and seams, removes the purger,
// forgets the drawing back end and restarts the fixed-seed generator.

#include "engine/foundation/FoundationGlobals.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/HeapBuffer.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/Purger.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "support/PictureFixtures.h"

namespace {

// Reports 2 to the power 32 bytes free and agrees to each allocation, so a shortage of memory does
// not push the preloaded picture out of the cache before the reset.
class PlentyOfMemory final : public TPurgerMemoryProbe {
public:
    uint64_t AvailableMemory() override { return uint64_t(1) << 32; }
    bool CanAllocate(uint64_t) override { return true; }
    bool IsWin32s() override { return false; }
};

// Loads nothing. It gives the reset a non-null loader to remove.
HBITMAP NoBitmap(int32_t) { return nullptr; }
DWORD Win32sVersion() { return 0x80000A03u; }

TEST(FoundationGlobals, ResetPutsBackAFreshProgramsState) {
    // Starting from the fixed seed makes the first value repeatable, so it can be compared exactly
    // after the reset.
    ResetUniformDeviate();
    const double firstDeviate = UniformDeviate();

    // Changed as tests change them, without undoing anything.
    CPalette palette;
    // The palette and this probe are local objects, so global pointers to them would dangle after
    // the test if the reset left them installed.
    PlentyOfMemory memory;
    SetDrawPalette(&palette);
    SetBitmapResourceLoader(&NoBitmap);
    SetDibVersionSource(&Win32sVersion);
    SetPurgerMemoryProbe(&memory);
    InstallPurger(kPurgerReserve);
    auto* library = new picture_fixtures::BytesLibrary;
    const uint8_t pixels[4] = {1, 2, 3, 4};
    library->Put(kImgType, 5, WriteImg(pixels, 2, 2));
    AddLibrary(library);
    RegisterPictureLoaders();
    // The library and the loaders are in place by now, giving picture 5 both a source for its
    // bytes and a decoder.
    TPictureRef(5).Preload(); // an unreferenced entry stays cached, in the purge list
    ASSERT_TRUE(IsPictureCached(5));
    // Both values differ from the defaults of 1 and 0 that are expected after the reset.
    gWinGAllowed = 0;
    gForcedWinGOrientation = 1;
    ASSERT_TRUE(LoadWinG());
    // The bitmap is discarded at once, but the class chosen for it stays recorded, and that record
    // is what the reset must clear.
    CreateDrawDib(TExtent(2, 2), 8, 0, nullptr).reset();
    ASSERT_NE(ChosenDrawDibClass(), nullptr);
    UniformDeviate();

    ResetFoundationGlobals();

    EXPECT_EQ(DrawPalette(), nullptr);
    // The setters return the previous value, so passing null and getting null back shows that the
    // reset had already cleared the setting.
    EXPECT_EQ(SetBitmapResourceLoader(nullptr), nullptr);
    EXPECT_EQ(SetDibVersionSource(nullptr), nullptr);
    EXPECT_EQ(SetPurgerMemoryProbe(nullptr), nullptr);
    EXPECT_EQ(SetEnsureFreeMemoryHook(nullptr), nullptr);
    EXPECT_FALSE(IsPurgerInstalled());
    EXPECT_EQ(TPurgeList::Count(), 0u);
    EXPECT_TRUE(PictureCache().empty());
    EXPECT_EQ(LibraryCount(), 0);
    EXPECT_EQ(gPictureLoaders.Count(), 0u);
    EXPECT_EQ(gPaletteLoaders.Count(), 0u);
    EXPECT_EQ(gWinGLibrary, nullptr);
    EXPECT_EQ(gWinGAllowed, 1);
    EXPECT_EQ(gForcedWinGOrientation, 0);
    EXPECT_EQ(ChosenDrawDibClass(), nullptr);
    EXPECT_EQ(UniformDeviate(), firstDeviate) << "the fixed-seed stream starts again";
}

} // namespace
