// Response records: every field read from its own offset in byte order, the built-in responses,
// clones that keep the run-time stamps, and the VIN id blocks.

#include "entities/Response.h"

#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A record whose words all differ: word i is 0x0A0B0000 + i * 0x101, so every field shows which
// offset it came from, and a word read in the wrong byte order shows too.
template <std::size_t N>
std::vector<uint8_t> DistinctRecordBytes(bool bigEndian) {
    // N counts 32-bit words, so the result is 4 * N bytes long and has to match the record length
    // the calling test asks for.
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < N; ++i) {
        const uint32_t w = 0x0A0B0000u + uint32_t(i) * 0x101u;
        // The bytes are laid out most significant first and emitted backwards for the other order.
        // Word 3 is 0x0A0B0303, which gives 0A 0B 03 03 or 03 03 0B 0A.
        const uint8_t be[4] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
        for (int k = 0; k < 4; ++k) {
            bytes.push_back(bigEndian ? be[k] : be[3 - k]);
        }
    }
    return bytes;
}
// Takes a byte offset, not a word index, so the expectations read like a record layout: Word(12)
// is word 3, 0x0A0B0303.
constexpr int32_t Word(int byteOffset) { return int32_t(0x0A0B0000u + uint32_t(byteOffset / 4) * 0x101u); }

TEST(ResponseRecord, EventResponseFieldsComeFromTheirOffsets) {
    // Both byte orders must decode to the same words, so one set of expectations serves both
    // passes. The fourteen words make a 56-byte record whose last field starts at offset 52.
    for (bool bigEndian : {true, false}) {
        auto words = ReadRecordWords<kEventResponseRecordWords>(DistinctRecordBytes<14>(bigEndian), bigEndian);
        CEventResponse r(words);
        EXPECT_EQ(r.mEventId, Word(4));
        EXPECT_EQ(r.mWeight, Word(8));
        EXPECT_EQ(r.mStartDelay, Word(12));
        EXPECT_EQ(r.mStartMode, Word(16));
        EXPECT_EQ(r.mShare, Word(20));
        EXPECT_EQ(r.mExclusiveUnits, Word(24));
        EXPECT_EQ(r.mResponseId, Word(28));
        EXPECT_EQ(r.mExtraValue, Word(32));
        EXPECT_EQ(r.mGroupMask, Word(36));
        EXPECT_EQ(r.mPrerequisiteId, Word(40));
        EXPECT_EQ(r.mVOMFlagCondition, Word(44));
        EXPECT_EQ(r.mSequenceMask, Word(48));
        EXPECT_EQ(r.mAdvisorFlag, Word(52));
        EXPECT_EQ(r.GetKind(), kResponseKindEvent);
        // Run-time state starts clear, waiting for a cue.
        EXPECT_EQ(r.mVINId, 0);
        EXPECT_EQ(r.mActivated, 0);
        EXPECT_EQ(r.mCancelled, 0);
        EXPECT_EQ(r.mWaitForCue, 1);
        EXPECT_EQ(r.mPlayStart, 0u);
        EXPECT_EQ(r.mCompletion, 0u);
    }
}

TEST(ResponseRecord, ReactionClickAndRandomFieldsComeFromTheirOffsets) {
    // As with the event record, the first field checked sits at offset 4. The word at offset 0 has
    // no expectation here.
    auto tcr = ReadRecordWords<kReactionRecordWords>(DistinctRecordBytes<10>(true), true);
    CReactionResponse reaction(tcr);
    EXPECT_EQ(reaction.mEventId, Word(4));
    EXPECT_EQ(reaction.mWeight, Word(8));
    EXPECT_EQ(reaction.mShare, Word(12));
    EXPECT_EQ(reaction.mExclusiveUnits, Word(16));
    EXPECT_EQ(reaction.mTriggerResponseId, Word(20));
    EXPECT_EQ(reaction.mResponseId, Word(24));
    EXPECT_EQ(reaction.mExtraValue, Word(28));
    EXPECT_EQ(reaction.mAdvisorFlag, Word(32));
    EXPECT_EQ(reaction.mGroupMask, Word(36));
    EXPECT_EQ(reaction.GetKind(), kResponseKindReaction);

    auto trr = ReadRecordWords<kRandomActionRecordWords>(DistinctRecordBytes<7>(true), true);
    CRandomResponse action(trr);
    // Random and click records have a field at offset 0, so the event layout's leading unused word
    // must not be carried over to them.
    EXPECT_EQ(action.mShare, Word(0));
    EXPECT_EQ(action.mExclusiveUnits, Word(4));
    EXPECT_EQ(action.mResponseId, Word(8));
    EXPECT_EQ(action.mBaseDelay, Word(12));
    EXPECT_EQ(action.mRandomRange, Word(16));
    // The due time comes out of the record like the other fields; it does not start at zero as the
    // run-time stamps do.
    EXPECT_EQ(action.mDueTime, Word(20));
    EXPECT_EQ(action.mExtraValue, Word(24));
    EXPECT_EQ(action.GetKind(), kResponseKindRandom);

    auto trc = ReadRecordWords<kClickRecordWords>(DistinctRecordBytes<5>(true), true);
    CClickResponse click(trc);
    EXPECT_EQ(click.mChance, Word(0));
    EXPECT_EQ(click.mShare, Word(4));
    EXPECT_EQ(click.mExclusiveUnits, Word(8));
    EXPECT_EQ(click.mResponseId, Word(12));
    EXPECT_EQ(click.mExtraValue, Word(16));
    EXPECT_EQ(click.GetKind(), kResponseKindClick);
}

TEST(ResponseRecord, WordZeroOfAnEventRecordIsIgnored) {
    auto a = ReadRecordWords<kEventResponseRecordWords>(DistinctRecordBytes<14>(true), true);
    auto b = a;
    // Only word 0 differs between the two copies, so a field that took its value from there would
    // come out different.
    b[0] = -12345;
    CEventResponse ra(a), rb(b);
    EXPECT_EQ(ra.mEventId, rb.mEventId);
    EXPECT_EQ(ra.mResponseId, rb.mResponseId);
    EXPECT_EQ(ra.mAdvisorFlag, rb.mAdvisorFlag);
}

TEST(ResponseRecord, InPlaceSwapMatchesTheFieldReader) {
    std::vector<uint8_t> bytes = DistinctRecordBytes<14>(true);
    int32_t words[14];
    for (int i = 0; i < 14; ++i) {
        const uint8_t* b = &bytes[i * 4]; // the stored bytes as a little-endian machine reads them
        // Building the value by hand gives the same result on any host. Word 1 is stored as 0A 0B
        // 01 01 and becomes 0x01010B0A here, which the swap must turn back into 0x0A0B0101. Each
        // byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
        // bits would not fit a signed int.
        words[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    SwapEventResponseRecord(words);
    auto read = ReadRecordWords<kEventResponseRecordWords>(bytes, true);
    // Word 0 is compared as well, so the swap has to cover the whole record, including the word
    // that the constructor ignores.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(words[i], read[i]) << "word " << i;
    }
}

TEST(ResponseRecord, ShortRecordThrowsResourceException) {
    // Thirteen words are 52 bytes, one word less than an event record needs. The reader must throw
    // and not hand back a partly filled record.
    std::vector<uint8_t> bytes = DistinctRecordBytes<13>(true);
    EXPECT_THROW(ReadRecordWords<kEventResponseRecordWords>(bytes, true), CResourceException);
    // An empty span takes the same path as a short one: it throws and does not yield a record of
    // zeros.
    EXPECT_THROW(ReadRecordWords<kClickRecordWords>(std::span<const uint8_t>(), true), CResourceException);
}

TEST(Response, BuiltInResponses) {
    CClickResponse click = MakeDefaultClickResponse();
    EXPECT_EQ(click.mResponseId, kNoResponseId);
    EXPECT_EQ(click.mShare, 50);
    EXPECT_EQ(click.mExclusiveUnits, 100);
    EXPECT_EQ(click.mExtraValue, 1000);
    EXPECT_EQ(click.mChance, 100);
    EXPECT_EQ(click.mWaitForCue, 1);

    CRandomResponse pose = MakeReturnToPoseResponse();
    EXPECT_EQ(pose.mResponseId, kNoResponseId);
    EXPECT_EQ(pose.mShare, 50);
    EXPECT_EQ(pose.mExclusiveUnits, 0);
    EXPECT_EQ(pose.mExtraValue, 1000);
    EXPECT_EQ(pose.mBaseDelay, 0);
    EXPECT_EQ(pose.mRandomRange, 0);
    EXPECT_EQ(pose.mDueTime, 0);
}

TEST(Response, ClonesKeepTheRunTimeState) {
    auto words = ReadRecordWords<kReactionRecordWords>(DistinctRecordBytes<10>(true), true);
    CReactionResponse reaction(words);
    // These values differ from the state a freshly read event response starts with (0, 0, 1 and
    // 0), so a clone rebuilt from the record words alone would fail the checks below.
    reaction.mVINId = 7;
    reaction.mActivated = 1;
    reaction.mWaitForCue = 0;
    reaction.mPlayStart = 4321;
    std::unique_ptr<CResponse> clone = reaction.Clone();
    // The cast proves that the clone kept its derived type. It only borrows the object, which
    // stays owned by the unique_ptr.
    auto* typed = dynamic_cast<CReactionResponse*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->mVINId, 7);
    EXPECT_EQ(typed->mActivated, 1);
    EXPECT_EQ(typed->mWaitForCue, 0);
    EXPECT_EQ(typed->mPlayStart, 4321u);
    EXPECT_EQ(typed->mTriggerResponseId, reaction.mTriggerResponseId);

    // A plain base response clones to null, so code that clones through the base type has to allow
    // for an empty pointer.
    CResponse base(5, 1, 0, 0);
    EXPECT_EQ(base.GetKind(), kResponseKindBase);
    EXPECT_EQ(base.Clone(), nullptr);
    EXPECT_NE(MakeDefaultClickResponse().Clone(), nullptr);
    EXPECT_EQ(MakeReturnToPoseResponse().Clone()->GetKind(), kResponseKindRandom);
}

TEST(Response, StampTakenWhenTheClockReadsZeroStillCountsAsTaken) {
    // The clock is held at 0 because 0 is also the value of a completion stamp that was not taken.
    // The stamp function must therefore return something other than 0 here, or the response would
    // still look unfinished.
    platform::ScopedVirtualClock clock(0);
    CResponse r(1, 0, 0, 0);
    r.mCompletion = ResponseStampNow();
    EXPECT_TRUE(r.IsCompleted());
    EXPECT_TRUE(r.IsFinished());
    clock.Advance(500);
    // Away from zero the stamp is the plain clock reading, so the special case must not shift
    // other times.
    EXPECT_EQ(ResponseStampNow(), 500u);
}

TEST(Response, VINIdBlocks) {
    struct Case {
        int32_t vin;
        int32_t first;
    };
    // A first id of 0 means that the VIN has no single block. Other blocks hold 1000 ids and
    // several of them touch: VIN 2 has 1 to 1000, VIN 1 has 1001 to 2000 and VIN 3 starts at 2001.
    // An error of one at either end would therefore name a neighbour.
    const Case blocks[] = {{1, 1001},    {2, 1},       {3, 2001},    {4, 3001},    {5, 4001},    {6, 0},
                           {7, 100001},  {8, 101001},  {9, 102001},  {10, 103001}, {11, 104001}, {12, 300001},
                           {13, 301001}, {14, 302001}, {15, 303001}, {16, 304001}, {0, 0},       {17, 0}};
    for (const Case& c : blocks) {
        EXPECT_EQ(FirstResponseIdOfVIN(c.vin), c.first) << "VIN " << c.vin;
        // The reverse lookup is skipped for VINs without a block, because 0 would then be looked
        // up as if it were an id.
        if (c.first != 0) {
            EXPECT_EQ(VINOfResponseId(c.first), c.vin);
            EXPECT_EQ(VINOfResponseId(c.first + 999), c.vin); // the last id of the block
        }
    }
    // VIN 6 has no first id above, yet ids map back to it. These two lie 200021 apart, far more
    // than one block of 1000, so the two functions are not inverses for this VIN.
    EXPECT_EQ(VINOfResponseId(1005001), 6);
    EXPECT_EQ(VINOfResponseId(1205022), 6);
    EXPECT_EQ(VINOfResponseId(kNoResponseId), 0);
    EXPECT_EQ(VINOfResponseId(0), 0);
    EXPECT_EQ(VINOfResponseId(5001), 0); // past the last Morris character block
}

} // namespace
