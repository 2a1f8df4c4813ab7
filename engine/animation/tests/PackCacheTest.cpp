// Pack member loaders and the pack cache: members brought into the picture and sound caches and
// pinned there, registrations only while members must be read, failures undone, and packs
// released only when nothing uses them any more.

#include "engine/animation/PackCache.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/Purger.h"
#include "engine/media/SoundDevice.h"
#include "platform/base/Exceptions.h"

namespace {

using namespace animation_fixtures;

class PackLoaders : public AnimationWorld {
protected:
    TPictureCacheEntry* Picture(int32_t id) { return PictureCache().at(id); }
    // The guard keeps the picture locked while the pixel is read. Pictures made by Img have a
    // single colour, so one pixel tells which source an entry was decoded from.
    uint8_t FirstPixel(int32_t id) {
        TLockGuard lock(Picture(id));
        return Picture(id)->Picture()->Dib()->RowAddress(0)[0];
    }
    // Purges every purgeable entry.
    void PurgeAll() {
        // PurgeOne is repeated until it returns 0, so whatever is still cached afterwards was
        // refused by the purger and not just left for a later pass.
        while (PurgeOne(0) != 0) {}
    }
};

TEST_F(PackLoaders, KeepingPreloadPinsEveryMemberAndLeavesThePackUnregisteredAndUnloaded) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}, {11, Img(4)}}));
    TPackMemberLoader loader(kPicturePackType, 1);
    loader.Preload(true);

    EXPECT_EQ(loader.PinnedCount(), 2);
    EXPECT_EQ(FirstPixel(10), 3);
    EXPECT_EQ(FirstPixel(11), 4);
    // The one library left is the fixture's MemoryLibrary; a registration still open would raise
    // the count.
    EXPECT_EQ(LibraryCount(), 1) << "the registration ended with the preload";
    EXPECT_FALSE(HasResource('IMG ', 10)) << "outside a registration the list does not know the members";
    EXPECT_FALSE(loader.Pack()->IsDataLoaded()) << "the pack's bytes are released";
    // An entry's hold count is 1 while nothing pins it, and each pin takes one off. A single
    // loader's pin therefore gives 0, and anything at or below 0 counts as pinned.
    EXPECT_LE(Picture(10)->HoldCount(), 0);

    PurgeAll();
    EXPECT_TRUE(IsPictureCached(10)) << "pinned members are never purged";
    EXPECT_TRUE(IsPictureCached(11));
    // The same purge runs again after the pins are given back. Now the members go, which shows
    // that the pins alone had kept them.
    loader.UnloadAll();
    EXPECT_EQ(loader.PinnedCount(), 0);
    PurgeAll();
    EXPECT_FALSE(IsPictureCached(10));
    EXPECT_FALSE(IsPictureCached(11));
}

TEST_F(PackLoaders, PreloadWithoutKeepLeavesMembersCachedButPurgeable) {
    // The two sounds differ in length so that a mix-up of member bytes would show: at 1000 Hz and
    // 8 bits, 30 ms is 30 bytes, and member 2 must report 30 and not 20.
    library->Put(kWavePackType, 2, WritePack({{1, Wave(20)}, {2, Wave(30)}}));
    TPackMemberLoader loader(kWavePackType, 2);
    loader.Preload(false);
    EXPECT_EQ(loader.PinnedCount(), 0);
    ASSERT_TRUE(IsSoundCached(1));
    ASSERT_TRUE(IsSoundCached(2));
    EXPECT_EQ(SoundCache().at(2)->HoldCount(), 1);
    EXPECT_EQ(SoundCache().at(2)->GetDuration(), 30u) << "the member's own bytes";
    PurgeAll();
    EXPECT_FALSE(IsSoundCached(1));
    EXPECT_FALSE(IsSoundCached(2));
}

TEST_F(PackLoaders, AdpcmPackMembersDecodeIntoTheSoundCache) {
    wave_fixtures::ImaFmt f;
    f.blockAlign = 36;
    // One mono IMA block of 36 bytes is a 4-byte header and 32 data bytes. The header supplies the
    // first sample and each data byte two more, so 1 + 32 × 2 = 65 samples, or 130 bytes at 16
    // bits.
    f.samplesPerBlock = 65;
    std::vector<uint8_t> block(36, 0x11);
    // Byte 2 of an IMA block header is the step index; 0 starts the decoder at its smallest step.
    block[2] = 0;
    library->Put(kAdpcmPackType, 3, WritePack({{40, wave_fixtures::ImaWave(f, block)}}));
    SetSoundFormat(nullptr, 1, 22050, 16);
    TPackMemberLoader loader(kAdpcmPackType, 3);
    loader.Preload(true);
    ASSERT_TRUE(IsSoundCached(40));
    // The cast gives null for any other sound class, so the assertion after it must stay ahead of
    // the calls through the pointer.
    auto* sound = dynamic_cast<TAdpcmSound*>(SoundCache().at(40));
    ASSERT_NE(sound, nullptr) << "an 'IMA ' member";
    EXPECT_EQ(sound->Size(), 65u * 2) << "decoded to 16-bit PCM";
    EXPECT_LE(sound->HoldCount(), 0) << "pinned";
}

// A member already cached from elsewhere is pinned where it is and never read from the pack; a
// pack whose members are all cached is never registered (its damaged member would throw if read).
TEST_F(PackLoaders, CachedMembersArePinnedWhereTheyAreAndThePackIsNotReadForThem) {
    library->Put(kImgType, 10, Img(7));
    library->Put(kPicturePackType, 1, WritePack({{10, {1, 2, 3}}}));
    // Each colour stands for one source: 7 is the library file's picture 10, 8 is this pack's copy
    // of 10, and 9 is its picture 11. Reading 8 for picture 10 would mean that the pack had
    // replaced a cached entry.
    library->Put(kPicturePackType, 2, WritePack({{10, Img(8)}, {11, Img(9)}}));
    // The temporary reference is gone at the end of this statement, but the decoded entry stays in
    // the cache. The loaders below must find it there.
    TPictureRef(10).Preload();

    TPackMemberLoader all(kPicturePackType, 1);
    EXPECT_NO_THROW(all.Preload(true));
    EXPECT_EQ(all.PinnedCount(), 1);
    EXPECT_LE(Picture(10)->HoldCount(), 0);

    TPackMemberLoader some(kPicturePackType, 2);
    some.Preload(true);
    EXPECT_EQ(FirstPixel(10), 7) << "from the library file, where it was cached";
    EXPECT_EQ(FirstPixel(11), 9) << "from the pack";
}

TEST_F(PackLoaders, LoadersOfOnePackShareOneCachedPack) {
    library->Put(kPicturePackType, 5, WritePack({{10, Img(1)}}));
    TPackMemberLoader a(kPicturePackType, 5);
    TPackMemberLoader b(kPicturePackType, 5);
    EXPECT_EQ(a.Pack(), b.Pack());
    EXPECT_EQ(PackCache().size(), 1u);
    EXPECT_EQ(a.Pack()->LoaderCount(), 2);
    a.Preload(true);
    b.Preload(true);
    // Two pins take the hold count from 1 to -1. After one loader unloads it is 0, so the picture
    // is still pinned for the other.
    EXPECT_EQ(Picture(10)->HoldCount(), -1) << "each loader holds a pin of its own";
    a.UnloadAll();
    EXPECT_EQ(Picture(10)->HoldCount(), 0);
}

TEST_F(PackLoaders, UnknownAndMissingPacksRaiseAndCacheNothing) {
    library->Put('#XYZ', 1, WritePack({}));
    // A constructor that throws gets no destructor call, so it must itself take back whatever it
    // put into the pack cache. The last check of this test covers all three failures at once.
    EXPECT_THROW(TPackMemberLoader('#XYZ', 1), CNotSupportedException);
    EXPECT_THROW(TPackMemberLoader(kAdpcmPackType, 9), CResourceException);
    library->Put(kPicturePackType, 3, {0, 0, 0, 9}); // nine members in four bytes
    EXPECT_THROW(TPackMemberLoader(kPicturePackType, 3), CResourceException);
    EXPECT_TRUE(PackCache().empty());
}

TEST_F(PackLoaders, AMemberThatCannotLoadUndoesTheOtherPinsOfANonKeepingPreload) {
    auto broken = Img(5, 4, 4);
    broken.resize(broken.size() - 2); // the header is fine, the rows end early
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}, {11, broken}}));
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "no keep");
        TPackMemberLoader loader(kPicturePackType, 1);
        EXPECT_THROW(loader.Preload(keep), CResourceException);
        // Only picture 10 can be pinned, as 11 fails to decode. With keep its pin survives the
        // exception, giving a pinned count of 1 and a hold count of 0; without keep the pin is
        // undone, giving 0 and 1.
        EXPECT_EQ(loader.PinnedCount(), keep ? 1 : 0);
        EXPECT_EQ(Picture(10)->HoldCount(), keep ? 0 : 1);
        EXPECT_EQ(LibraryCount(), 1) << "the registration ended";
        EXPECT_FALSE(loader.Pack()->IsDataLoaded());
        // Emptying the picture cache makes the second round read picture 10 from the pack again
        // instead of finding it cached. The loader is still alive here and is destroyed only at
        // the end of the round.
        PurgeUnusedPictures();
    }
}

TEST_F(PackLoaders, LoadAllPinsAgainAndReadsBackMembersThatLeftTheirCache) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}, {11, Img(4)}}));
    TPackMemberLoader loader(kPicturePackType, 1);
    loader.Preload(true);
    loader.UnloadAll();
    PurgeAll();
    ASSERT_FALSE(IsPictureCached(10));
    // The members are gone and no registration is open, so LoadAll has to register the pack for
    // the reading and end that registration again, which the library count below confirms.
    loader.LoadAll();
    EXPECT_EQ(loader.PinnedCount(), 2);
    EXPECT_EQ(FirstPixel(11), 4);
    EXPECT_LE(Picture(10)->HoldCount(), 0);
    EXPECT_EQ(LibraryCount(), 1);
}

TEST_F(PackLoaders, UnpinningAMemberThatWasFlushedDoesNothing) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}}));
    // The loader is held by pointer so that its destructor, which gives the pin back, runs at a
    // chosen moment: after the entry has been flushed.
    auto loader = std::make_unique<TPackMemberLoader>(kPicturePackType, 1);
    loader->Preload(true);
    PurgeUnusedPictures(); // a screen closes: unreferenced entries go, pinned or not
    ASSERT_FALSE(IsPictureCached(10));
    loader.reset();
    EXPECT_FALSE(IsPictureCached(10)) << "giving the pin back made no new entry";
}

// A picture entry that has not decoded yet keeps a member handle of the pack: the pack must not
// be released under it. Nor under a living loader or a registration.
TEST_F(PackLoaders, IdlePacksAreReleasedOnlyWhenNothingUsesThem) {
    library->Put(kPicturePackType, 1, WritePack({{10, Img(3)}}));
    library->Put(kPicturePackType, 2, WritePack({{20, Img(3)}}));
    auto loader = std::make_unique<TPackMemberLoader>(kPicturePackType, 1);
    auto other = std::make_unique<TPackMemberLoader>(kPicturePackType, 2);
    TCachedPack* pack = loader->Pack();
    auto ref = [&] {
        // The registration lasts only for the lambda, just long enough for picture 10 to be found
        // in the pack. The returned reference outlives it, and the entry still has its member
        // handle.
        TPackRegistration registration(pack);
        return std::make_unique<TPictureRef>(10); // knows its size; decodes later
    }();
    EXPECT_EQ(pack->MemberUseCount(), 1);
    // Pack 2 now has no loader, so the registration in the next block is all that keeps it in the
    // cache.
    other.reset();
    {
        TPackRegistration registration(PackCache().at({kPicturePackType, 2u}));
        ReleaseIdlePacks();
        EXPECT_EQ(PackCache().size(), 2u) << "a registered pack and a pack with a loader stay";
    }
    // This takes away the last loader of pack 1. From here its only user is the member handle of
    // the undecoded picture, while pack 2 has no user left.
    loader.reset();
    ReleaseIdlePacks();
    ASSERT_EQ(PackCache().size(), 1u) << "the unused pack went";
    EXPECT_EQ(PackCache().begin()->second, pack) << "the pack whose member handle is alive stayed";

    ref.reset();
    // The handle belongs to the cached picture entry, not to the reference, so the entry must also
    // go before the use count can reach 0.
    PurgeUnusedPictures();
    EXPECT_EQ(pack->MemberUseCount(), 0);
    // This call deletes the pack, so the pointer taken at the start of the test must not be used
    // after it.
    ReleaseIdlePacks();
    EXPECT_TRUE(PackCache().empty());

    TPackMemberLoader again(kPicturePackType, 1);
    again.Preload(true);
    EXPECT_TRUE(IsPictureCached(10)) << "a released pack is made again on demand";
}

} // namespace
