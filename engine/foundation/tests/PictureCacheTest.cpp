// The picture cache: entries by id through counted references, decoding on first lock, purging
// of unreferenced entries and reloading on demand, drawing with transparency and hit tests.

#include "engine/foundation/Picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/Purger.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "support/PictureFixtures.h"

namespace {

using picture_fixtures::ScopedPictureLibrary;

// 4 x 3, origin (2, 1); pixel 0 at (0, 0) and along the middle row's left half.
const std::vector<uint8_t> kPixels = {0, 11, 12, 13, 0, 0, 22, 23, 31, 32, 33, 34};

// Sets up a small library for each test: 100 has an origin, 101 has the same pixels without one,
// and 102 cannot be decoded. The cache is shared between tests, so each must leave it empty.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        TImgWriteOptions options;
        options.origin = {2, 1};
        mScope.Library().Put(kImgType, 100, WriteImg(kPixels.data(), 4, 3, options));
        mScope.Library().Put(kImgType, 101, WriteImg(kPixels.data(), 4, 3));
        // Header says 4 x 3 but the rows stop short: registering works, decoding throws.
        auto broken = WriteImg(kPixels.data(), 4, 3);
        // Cutting three bytes off the end leaves the header whole, so the size can still be read
        // while the last row is incomplete.
        broken.resize(broken.size() - 3);
        mScope.Library().Put(kImgType, 102, broken);
    }
    void TearDown() override {
        // Runs after the references local to the test body are gone, so whatever survives the
        // purge is still counted by someone.
        PurgeUnusedPictures();
        EXPECT_TRUE(PictureCache().empty()) << "a test left referenced pictures behind";
    }
    platform::ScopedVirtualClock mClock{1000};
    ScopedPictureLibrary mScope{true};
};

TEST_F(PictureCacheTest, RefsOfOneIdShareAnEntryThatKnowsItsSizeWithoutDecoding) {
    TPictureRef a(100);
    TPictureRef b(100);
    EXPECT_EQ(a.Entry(), b.Entry());
    EXPECT_EQ(a.Entry()->References(), 2);
    EXPECT_EQ(a.Entry()->Size(), TExtent(4, 3));
    EXPECT_EQ(a.Entry()->Origin(), TPoint(2, 1));
    // The origin is added to the position: 10 + 2 and 10 + 1 give the corner (12, 11), and the 4
    // by 3 size gives (16, 14).
    EXPECT_EQ(a.Entry()->BoundsAt({10, 10}), TRect(12, 11, 16, 14));
    // No picture yet, although size and origin are known: they come from the header without
    // decoding the pixels.
    EXPECT_EQ(a.Entry()->Picture(), nullptr);
    EXPECT_TRUE(IsPictureCached(100));
    EXPECT_FALSE(IsPictureCached(101));
}

TEST_F(PictureCacheTest, CopiedRefsCountTheirOwnReferenceAndReleaseOnce) {
    // This plain pointer outlives the references on purpose. It stays valid because an
    // unreferenced entry remains in the cache until it is purged.
    TPictureCacheEntry* entry = nullptr;
    {
        TPictureRef a(100);
        entry = a.Entry();
        {
            TPictureRef copy = a;
            TPictureRef assigned(101);
            // Takes a reference on 100 and drops the one on 101, whose entry stays cached with a
            // count of zero.
            assigned = a;
            EXPECT_EQ(entry->References(), 3);
            EXPECT_EQ(PictureCache().at(101)->References(), 0);
        }
        EXPECT_EQ(entry->References(), 1);
        EXPECT_EQ(entry->HoldCount(), 0); // held: the purger skips it
    }
    EXPECT_EQ(entry->References(), 0);
    // The last release lifts the hold, and from here the purger may take the entry.
    EXPECT_EQ(entry->HoldCount(), 1);
}

TEST_F(PictureCacheTest, AssigningARefOfTheSameEntryNeitherCountsNorStampsAUse) {
    TPictureRef a(100);
    TPictureRef b = a;
    const uint32_t stamped = a.Entry()->LastUse();
    // Moves the clock so that a wrongly stamped use would show as a later time.
    mClock.Advance(10);
    b = a;
    const TPictureRef& same = a;
    // Self-assignment through an alias. Releasing before taking the new reference could drop the
    // count on the very entry being assigned.
    a = same;
    EXPECT_EQ(a.Entry()->References(), 2);
    EXPECT_EQ(a.Entry()->LastUse(), stamped);
}

TEST_F(PictureCacheTest, LockDecodesAndThePurgerTakesOnlyUnreferencedEntries) {
    auto a = std::make_unique<TPictureRef>(100);
    auto b = std::make_unique<TPictureRef>(100);
    a->Preload();
    TPictureCacheEntry* entry = a->Entry();
    ASSERT_NE(entry->Picture(), nullptr);
    // An entry reports a fixed 56 plus the memory of its decoded picture.
    EXPECT_EQ(entry->PurgeSize(), 56 + entry->Picture()->MemorySize());

    a.reset();
    // A result of 0 means nothing was freed: b still holds the entry after a has gone.
    EXPECT_EQ(PurgeOne(0), 0u) << "still referenced";
    EXPECT_NE(entry->Picture(), nullptr);
    b.reset();
    {
        // With no references left, the lock alone must keep the picture in memory.
        TLockGuard lock(entry);
        EXPECT_EQ(PurgeOne(0), 0u) << "locked";
    }
    // This deletes the entry, so the plain pointer must not be used after this line.
    EXPECT_GT(PurgeOne(0), 56u);
    EXPECT_FALSE(IsPictureCached(100));

    // A later reference makes a fresh entry that decodes again on demand.
    TPictureRef again(100);
    EXPECT_EQ(again.Entry()->Picture(), nullptr);
    {
        TLockGuard lock(again.Entry());
        ASSERT_NE(again.Entry()->Picture(), nullptr);
        // The second pixel of the first row is 11, which shows real pixels were decoded anew.
        EXPECT_EQ(again.Entry()->Picture()->Dib()->RowAddress(0)[1], 11);
    }
}

TEST_F(PictureCacheTest, NeverDecodedEntryIsAPurgeCandidateOnceUnreferenced) {
    {
        TPictureRef ref(100);
        EXPECT_EQ(ref.Entry()->Picture(), nullptr);
        EXPECT_EQ(PurgeOne(0), 0u) << "still referenced";
    }
    // Exactly 56, the entry's share alone, since no picture was ever decoded.
    EXPECT_EQ(PurgeOne(0), 56u);
    EXPECT_FALSE(IsPictureCached(100));
}

TEST_F(PictureCacheTest, PurgerPrefersTheLeastRecentlyUsedEntry) {
    // Releasing stamps the use: the entry let go of first is the older one.
    {
        // 100 is released first, then the clock moves on by 10, then 101 is released. That makes
        // 100 the older use and the one to be purged.
        TPictureRef second(101);
        second.Preload();
        {
            TPictureRef first(100);
            first.Preload();
        }
        mClock.Advance(10);
    }
    EXPECT_GT(PurgeOne(0), 0u);
    EXPECT_FALSE(IsPictureCached(100));
    EXPECT_TRUE(IsPictureCached(101));
}

TEST_F(PictureCacheTest, UnloadAllKeepsEntriesAndTheNextDrawDecodesAgain) {
    TPictureRef ref(101);
    ref.Preload();
    // Drops decoded pictures even from referenced entries, so a holder must lock again before
    // using the pixels.
    UnloadAllPictures();
    EXPECT_EQ(ref.Entry()->Picture(), nullptr);
    EXPECT_TRUE(IsPictureCached(101));
    TLayerBitmap target({6, 5}, false);
    TBitmapPort port(&target);
    DrawPicture(*ref.Entry(), port, {1, 1}, nullptr);
    ASSERT_NE(ref.Entry()->Picture(), nullptr);
    // Drawn at (1, 1) with no origin, the second pixel of the first row, 11, lands at x 2 in row
    // 1.
    EXPECT_EQ(target.Dib()->RowAddress(1)[2], 11);
}

TEST_F(PictureCacheTest, PurgeUnusedDeletesOnlyEntriesWithoutReferences) {
    TPictureRef kept(100);
    {
        TPictureRef decoded(101);
        decoded.Preload();
    }
    PreloadPicture(0); // nothing for id 0
    PurgeUnusedPictures();
    EXPECT_TRUE(IsPictureCached(100));
    EXPECT_FALSE(IsPictureCached(101));
}

TEST_F(PictureCacheTest, MissingIdThrowsAndLeavesNothingInTheCache) {
    // The reference throws as it is built, and no half-made entry may stay behind in the cache.
    EXPECT_THROW(TPictureRef{555}, CResourceException);
    EXPECT_FALSE(IsPictureCached(555));
}

TEST_F(PictureCacheTest, DecodeFailureReachesTheDrawerAndIsRetriedAtTheNextLock) {
    TPictureRef ref(102);
    TLayerBitmap target({6, 5}, false);
    TBitmapPort port(&target);
    EXPECT_THROW(DrawPicture(*ref.Entry(), port, {0, 0}, nullptr), CResourceException);
    EXPECT_EQ(ref.Entry()->Picture(), nullptr);
    // The failed lock must take its count back, or the entry would look locked for good and could
    // not be purged.
    EXPECT_EQ(ref.Entry()->LockCount(), 0);
    // The failure is not remembered: the hit test locks again, tries to decode again and throws
    // anew.
    EXPECT_THROW(HitTestPicture(*ref.Entry(), {1, 1}), CResourceException);
    ref.Preload(); // swallowed
    PreloadPicture(102);
}

TEST_F(PictureCacheTest, PictureOrStripStraightFromAnUndecodableIdThrowsAndDropsTheSource) {
    // The found source goes with the exception (the sanitizer build reports it otherwise).
    EXPECT_THROW(TPicture{102}, CResourceException);
    EXPECT_THROW(TCellStrip(2, 102), CResourceException);
    EXPECT_FALSE(IsPictureCached(102));
}

TEST_F(PictureCacheTest, DrawPictureCopiesWithTransparencyAtTheOrigin) {
    TPictureRef ref(100);
    TLayerBitmap target({8, 6}, false);
    for (int y = 0; y < 6; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 8);
    TBitmapPort port(&target);
    DrawPicture(*ref.Entry(), port, {1, 1}, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Undoes the placement: drawing at (1, 1) plus origin (2, 1) puts the picture's first
            // pixel at (3, 2).
            const int px = x - 3, py = y - 2;
            uint8_t want = 0xEE;
            // Pixels with value 0 are transparent and leave the fill as it was, as do positions
            // outside the 4 by 3 picture.
            if (px >= 0 && px < 4 && py >= 0 && py < 3 && kPixels[size_t(py * 4 + px)] != 0)
                want = kPixels[size_t(py * 4 + px)];
            ASSERT_EQ(target.Dib()->RowAddress(y)[x], want) << x << "," << y;
        }
}

TEST_F(PictureCacheTest, IdZeroDrawsNothingAndNeverDecodes) {
    // Id 0 gives a usable entry that stands for no picture, so callers can draw or hit test it
    // without a special case.
    TPictureRef none(0);
    TLayerBitmap target({4, 4}, false);
    for (int y = 0; y < 4; ++y)
        std::memset(target.Dib()->RowAddress(y), 0xEE, 4);
    TBitmapPort port(&target);
    DrawPicture(*none.Entry(), port, {0, 0}, nullptr);
    EXPECT_EQ(none.Entry()->LockCount(), 0);
    EXPECT_EQ(none.Entry()->Priority(), 0);
    EXPECT_EQ(target.Dib()->RowAddress(0)[0], 0xEE);
    EXPECT_FALSE(HitTestPicture(*none.Entry(), {0, 0}));
}

TEST_F(PictureCacheTest, HitTestUsesOpaquePixelsInsideTheHalfOpenRectangle) {
    TPictureRef ref(100); // origin (2, 1): the picture covers (2, 1) .. (6, 4)
    struct Case {
        TPoint p;
        bool hit;
    };
    // The picture's own coordinates are the point minus the origin. (3, 2) becomes (1, 1), index 5
    // in the pixel table, which is 0 and so misses.
    const Case cases[] = {
        {{3, 1}, true},  // pixel 11
        {{2, 1}, false}, // pixel 0
        {{3, 2}, false}, // pixel 0 in the middle row
        {{5, 3}, true},  // bottom-right pixel 34
        {{6, 3}, false}, // right edge
        {{5, 4}, false}, // bottom edge
        {{1, 1}, false}, // left of the picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestPicture(*ref.Entry(), c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(PictureCacheTest, PixelAddressOnlyWhileLocked) {
    TPicture picture(101);
    EXPECT_EQ(picture.PixelAddress(), nullptr);
    {
        TLockGuard lock(picture);
        ASSERT_NE(picture.PixelAddress(), nullptr);
        // The fourth pixel of the first row.
        EXPECT_EQ(picture.PixelAddress()[3], 13);
    }
    EXPECT_EQ(picture.PixelAddress(), nullptr);
    // Works although the lock has been released, unlike the pixel address, so callers need not
    // lock for a single test.
    EXPECT_TRUE(picture.IsTransparentAt({0, 0}));
    EXPECT_FALSE(picture.IsTransparentAt({1, 0}));
    // x 4 is one past the last column of a picture 4 wide.
    EXPECT_TRUE(picture.IsTransparentAt({4, 0})) << "outside counts as transparent";
    EXPECT_EQ(picture.DataSize(), picture.Dib()->ImageSize());
}

} // namespace
