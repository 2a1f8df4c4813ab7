/*
 * Translates response records between stored words and response objects, and maps response ids to
 * the VINs that own them. Stored bytes become machine-order words through ReadRecordWords, or
 * through a Swap function in place; the record constructors then pick their fields by byte offset,
 * and the Record functions put them back at the same offsets. The offset tables are therefore the
 * one description of each layout, shared by reading and writing. Run-time state such as the stamps
 * and the VIN id is not part of a record.
 */
#include "entities/Response.h"

#include "engine/foundation/ByteOrder.h"
#include "platform/base/ByteReader.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <string>

namespace {

// Byte offsets of the fields in each record. Offset 0 of 'TER ' and 'TCR ' is never read.
namespace ter {
// Offsets must be multiples of 4, because At and Put divide them down to a word index. The last
// field, at 52, ends at byte 56, which is the 14 words of the record.
constexpr std::size_t kEventId = 4, kWeight = 8, kStartDelay = 12, kStartMode = 16, kShare = 20, kExclusiveUnits = 24,
                      kResponseId = 28, kExtraValue = 32, kGroupMask = 36, kPrerequisiteId = 40, kVOMFlagCondition = 44,
                      kSequenceMask = 48, kAdvisorFlag = 52;
}
namespace tcr {
// The order differs from 'TER ': the share is at 12 here and at 20 there, so the two tables can't
// be exchanged. The last field ends at byte 40, or 10 words.
constexpr std::size_t kEventId = 4, kWeight = 8, kShare = 12, kExclusiveUnits = 16, kTriggerResponseId = 20, kResponseId = 24,
                      kExtraValue = 28, kAdvisorFlag = 32, kGroupMask = 36;
}
namespace trr {
// This layout and the next use offset 0 for a real field.
constexpr std::size_t kShare = 0, kExclusiveUnits = 4, kResponseId = 8, kBaseDelay = 12, kRandomRange = 16, kDueTime = 20,
                      kExtraValue = 24;
}
namespace trc {
constexpr std::size_t kChance = 0, kShare = 4, kExclusiveUnits = 8, kResponseId = 12, kExtraValue = 16;
}

// The word at a byte offset of a record.
template <std::size_t N>
int32_t At(std::span<const int32_t, N> record, std::size_t byteOffset) {
    // Offset 28 reads word 7.
    return record[byteOffset / 4];
}

// Swapping twice restores the old order, so a record must go through here exactly once before a
// constructor reads it.
void SwapWords(int32_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Swap32(&words[i]);
    }
}

} // namespace

uint32_t ResponseStampNow() {
    const uint32_t now = timeGetTime();
    return now != 0 ? now : 1;
}

CResponse::CResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue)
        : mResponseId(responseId), mShare(share), mExclusiveUnits(exclusiveUnits), mExtraValue(extraValue) {}

// A caller that clones through a base pointer gets null for a plain CResponse; the four derived
// classes each override this.
std::unique_ptr<CResponse> CResponse::Clone() const { return nullptr; }

// Only the table fields come from the record. The run-time members keep their defaults, so a
// response fresh from a table has neither started nor finished.
CEventResponse::CEventResponse(std::span<const int32_t, kEventResponseRecordWords> r)
        : CResponse(At(r, ter::kResponseId), At(r, ter::kShare), At(r, ter::kExclusiveUnits), At(r, ter::kExtraValue)),
          mEventId(At(r, ter::kEventId)), mSequenceMask(At(r, ter::kSequenceMask)), mGroupMask(At(r, ter::kGroupMask)),
          mPrerequisiteId(At(r, ter::kPrerequisiteId)), mVOMFlagCondition(At(r, ter::kVOMFlagCondition)),
          mStartMode(At(r, ter::kStartMode)), mStartDelay(At(r, ter::kStartDelay)), mWeight(At(r, ter::kWeight)),
          mAdvisorFlag(At(r, ter::kAdvisorFlag)) {}

// The copy constructor takes the run-time state along, so the clone of a started response counts
// as started too.
std::unique_ptr<CResponse> CEventResponse::Clone() const { return std::make_unique<CEventResponse>(*this); }

CReactionResponse::CReactionResponse(std::span<const int32_t, kReactionRecordWords> r)
        : CResponse(At(r, tcr::kResponseId), At(r, tcr::kShare), At(r, tcr::kExclusiveUnits), At(r, tcr::kExtraValue)),
          mEventId(At(r, tcr::kEventId)), mTriggerResponseId(At(r, tcr::kTriggerResponseId)), mWeight(At(r, tcr::kWeight)),
          mAdvisorFlag(At(r, tcr::kAdvisorFlag)), mGroupMask(At(r, tcr::kGroupMask)) {}

std::unique_ptr<CResponse> CReactionResponse::Clone() const { return std::make_unique<CReactionResponse>(*this); }

CClickResponse::CClickResponse(std::span<const int32_t, kClickRecordWords> r)
        : CResponse(At(r, trc::kResponseId), At(r, trc::kShare), At(r, trc::kExclusiveUnits), At(r, trc::kExtraValue)),
          mChance(At(r, trc::kChance)) {}

CClickResponse::CClickResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue, int32_t chance)
        : CResponse(responseId, share, exclusiveUnits, extraValue), mChance(chance) {}

std::unique_ptr<CResponse> CClickResponse::Clone() const { return std::make_unique<CClickResponse>(*this); }

// The due time is taken from the record as it stands; nothing here adds the base delay or a random
// part to it.
CRandomResponse::CRandomResponse(std::span<const int32_t, kRandomActionRecordWords> r)
        : CResponse(At(r, trr::kResponseId), At(r, trr::kShare), At(r, trr::kExclusiveUnits), At(r, trr::kExtraValue)),
          mBaseDelay(At(r, trr::kBaseDelay)), mRandomRange(At(r, trr::kRandomRange)), mDueTime(At(r, trr::kDueTime)) {}

CRandomResponse::CRandomResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue, int32_t baseDelay,
                                 int32_t randomRange, int32_t dueTime)
        : CResponse(responseId, share, exclusiveUnits, extraValue), mBaseDelay(baseDelay), mRandomRange(randomRange),
          mDueTime(dueTime) {}

std::unique_ptr<CResponse> CRandomResponse::Clone() const { return std::make_unique<CRandomResponse>(*this); }

// The arguments after the id are share, exclusive units, extra value and chance, so the last 100
// is a chance of 100 percent.
CClickResponse MakeDefaultClickResponse() { return CClickResponse(kNoResponseId, 50, 100, 1000, 100); }

// It has a share of 50 but uses no exclusive units. The three closing zeros are base delay, random
// range and due time.
CRandomResponse MakeReturnToPoseResponse() { return CRandomResponse(kNoResponseId, 50, 0, 1000, 0, 0, 0); }

// The template body lives in this source file, so other files can link only against the sizes
// instantiated below it. A new record type needs its own line there.
template <std::size_t N>
std::array<int32_t, N> ReadRecordWords(std::span<const uint8_t> bytes, bool bigEndian) {
    // Surplus bytes are ignored. A click record needs 20 bytes: 19 throw, while 24 are accepted
    // and the first 20 read.
    if (bytes.size() < N * 4) {
        throw CResourceException("response record of " + std::to_string(bytes.size()) + " bytes is shorter than " +
                                 std::to_string(N * 4));
    }
    platform::ByteReader record(bytes, "response record");
    const platform::ByteOrder order = platform::ByteOrderFor(bigEndian);
    std::array<int32_t, N> words{};
    // Words are filled in stored order, so word i holds bytes 4i to 4i + 3, as the offset tables
    // expect.
    for (int32_t& word : words) {
        word = record.S32(order);
    }
    return words;
}

template std::array<int32_t, kEventResponseRecordWords> ReadRecordWords<kEventResponseRecordWords>(std::span<const uint8_t>,
                                                                                                   bool);
template std::array<int32_t, kReactionRecordWords> ReadRecordWords<kReactionRecordWords>(std::span<const uint8_t>, bool);
template std::array<int32_t, kRandomActionRecordWords> ReadRecordWords<kRandomActionRecordWords>(std::span<const uint8_t>, bool);
template std::array<int32_t, kClickRecordWords> ReadRecordWords<kClickRecordWords>(std::span<const uint8_t>, bool);

namespace {
template <std::size_t N>
void Put(std::array<int32_t, N>& record, std::size_t byteOffset, int32_t value) {
    // The inverse of At: both must use the same offset for a field to survive a round trip.
    record[byteOffset / 4] = value;
}
} // namespace

std::array<int32_t, kEventResponseRecordWords> EventResponseRecord(const CEventResponse& r) {
    // The braces zero the array, which gives word 0 its value, as no Put below writes it. A
    // CEventResponse built from the result has the same table fields but default run-time state.
    std::array<int32_t, kEventResponseRecordWords> w{};
    Put(w, ter::kEventId, r.mEventId);
    Put(w, ter::kWeight, r.mWeight);
    Put(w, ter::kStartDelay, r.mStartDelay);
    Put(w, ter::kStartMode, r.mStartMode);
    Put(w, ter::kShare, r.mShare);
    Put(w, ter::kExclusiveUnits, r.mExclusiveUnits);
    Put(w, ter::kResponseId, r.mResponseId);
    Put(w, ter::kExtraValue, r.mExtraValue);
    Put(w, ter::kGroupMask, r.mGroupMask);
    Put(w, ter::kPrerequisiteId, r.mPrerequisiteId);
    Put(w, ter::kVOMFlagCondition, r.mVOMFlagCondition);
    Put(w, ter::kSequenceMask, r.mSequenceMask);
    Put(w, ter::kAdvisorFlag, r.mAdvisorFlag);
    return w;
}

std::array<int32_t, kReactionRecordWords> ReactionRecord(const CReactionResponse& r) {
    // Here too word 0 stays zero; the nine Puts fill the rest.
    std::array<int32_t, kReactionRecordWords> w{};
    Put(w, tcr::kEventId, r.mEventId);
    Put(w, tcr::kWeight, r.mWeight);
    Put(w, tcr::kShare, r.mShare);
    Put(w, tcr::kExclusiveUnits, r.mExclusiveUnits);
    Put(w, tcr::kTriggerResponseId, r.mTriggerResponseId);
    Put(w, tcr::kResponseId, r.mResponseId);
    Put(w, tcr::kExtraValue, r.mExtraValue);
    Put(w, tcr::kAdvisorFlag, r.mAdvisorFlag);
    Put(w, tcr::kGroupMask, r.mGroupMask);
    return w;
}

std::array<int32_t, kRandomActionRecordWords> RandomActionRecord(const CRandomResponse& r) {
    std::array<int32_t, kRandomActionRecordWords> w{};
    Put(w, trr::kShare, r.mShare);
    Put(w, trr::kExclusiveUnits, r.mExclusiveUnits);
    Put(w, trr::kResponseId, r.mResponseId);
    Put(w, trr::kBaseDelay, r.mBaseDelay);
    Put(w, trr::kRandomRange, r.mRandomRange);
    // Writes the current member value, so a due time changed since loading is stored in its
    // changed form.
    Put(w, trr::kDueTime, r.mDueTime);
    Put(w, trr::kExtraValue, r.mExtraValue);
    return w;
}

std::array<int32_t, kClickRecordWords> ClickRecord(const CClickResponse& r) {
    std::array<int32_t, kClickRecordWords> w{};
    Put(w, trc::kChance, r.mChance);
    Put(w, trc::kShare, r.mShare);
    Put(w, trc::kExclusiveUnits, r.mExclusiveUnits);
    Put(w, trc::kResponseId, r.mResponseId);
    Put(w, trc::kExtraValue, r.mExtraValue);
    return w;
}

// The pointer must address a whole record of 14 words. The swap covers one record, so a caller
// with a full table steps through it record by record.
void SwapEventResponseRecord(int32_t* words) { SwapWords(words, kEventResponseRecordWords); }
void SwapReactionRecord(int32_t* words) { SwapWords(words, kReactionRecordWords); }
void SwapRandomActionRecord(int32_t* words) { SwapWords(words, kRandomActionRecordWords); }
void SwapClickRecord(int32_t* words) { SwapWords(words, kClickRecordWords); }

namespace {
// First id of each VIN's block, by VIN id; 0 where a VIN has none (the board plays forced ids).
constexpr int32_t kBlockStarts[17] = {0,      1001,   1,      2001,   3001,   4001,   0,      100001, 101001,
                                      102001, 103001, 104001, 300001, 301001, 302001, 303001, 304001};
} // namespace

// The range test guards the array index. VIN 8 gives 101001; VIN 6 passes the test and gets 0 from
// the table.
int32_t FirstResponseIdOfVIN(int32_t vinId) { return vinId >= 1 && vinId <= 16 ? kBlockStarts[vinId] : 0; }

int32_t VINOfResponseId(int32_t responseId) {
    // This test must come first: kNoResponseId is also above kLastCharacterResponseId and would
    // otherwise be reported as VIN 6.
    if (responseId == kNoResponseId) {
        return 0;
    }
    if (responseId > kLastCharacterResponseId) {
        return 6;
    }
    for (int32_t vin = 1; vin <= 16; ++vin) {
        const int32_t first = kBlockStarts[vin];
        // Blocks don't overlap, so the first match is the only one: 101500 misses VIN 7 (100001 to
        // 101000) and falls to VIN 8. Without the test for 0, id 0 would match the blank entry of
        // VIN 6.
        if (first != 0 && responseId >= first && responseId < first + 1000) {
            return vin;
        }
    }
    // Reached by 0, negative ids and ids between blocks, such as 5001.
    return 0;
}
