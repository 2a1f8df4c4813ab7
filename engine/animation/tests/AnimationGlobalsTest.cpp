// The animation layer's reset: packs in the cache go, also one whose member a not yet decoded
// picture still reads through, and one a test left registered.

#include "engine/animation/AnimationGlobals.h"

#include <gtest/gtest.h>

#include "engine/animation/PackCache.h"
#include "engine/animation/tests/support/AnimationFixtures.h"

namespace {

using namespace animation_fixtures;

class AnimationGlobals : public AnimationWorld {};

TEST_F(AnimationGlobals, ResetEmptiesThePackCacheWhateverStillUsesThePacks) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}}));
    library->Put(kPicturePackType, 2, WritePack({{20, Img(4)}}));
    TCachedPack* first = nullptr;
    {
        TPackMemberLoader loader(kPicturePackType, 1);
        TPackMemberLoader other(kPicturePackType, 2);
        first = loader.Pack();
    }
    {
        TPackRegistration registration(first);
        TPictureRef held(10); // its source keeps a member handle of the pack
        EXPECT_EQ(first->MemberUseCount(), 1);
    }
    PackCache().at({kPicturePackType, 2u})->AddToLibraries(); // left in the list, as a test might
    ResetAnimationGlobals();
    EXPECT_TRUE(PackCache().empty());
    EXPECT_TRUE(PictureCache().empty());
    EXPECT_EQ(LibraryCount(), 2) << "the registered pack stays in the list until the list is emptied";
}

} // namespace
