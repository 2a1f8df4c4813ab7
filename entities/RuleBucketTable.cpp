/*
 * Holds rules in a fixed grid of buckets, walks them in a partly random order, and converts
 * teaching rule tables to and from their stored bytes. Begin places an iterator on the first rule;
 * Next moves it through the buckets in ascending order, and each bucket is read in a circle from a
 * random slot. Slot, Current and Advance share the bucket, start and step that Begin sets up.
 * ReadRule and WriteTeachingRuleTable must list the fields in the same order and widths, since the
 * format has no field tags.
 */
#include "entities/RuleBucketTable.h"

#include "engine/foundation/Random.h"
#include "engine/foundation/RefCounted.h"
#include "engine/foundation/ResourceHandle.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"

#include <memory>

namespace {

// Current returns a reference, so an iterator without a rule needs an object that outlives the
// call.
const TRule kEmptyRule{};

} // namespace

TRuleBucketTable::TRuleBucketTable() : mRecords(size_t(kRuleBucketCount * kRulesPerBucket)) {}

void TRuleBucketTable::Clear() {
    for (TRule& entry : mRecords) {
        entry = TRule{};
    }
    mCounts.fill(0);
}

// Returns false and leaves the table unchanged when the bucket is out of range or full. Duplicates
// are not looked for: the same rule added twice takes two slots.
bool TRuleBucketTable::Add(const TRule& rule) {
    const int32_t bucket = rule.mBucket;
    if (bucket < 0 || bucket >= kRuleBucketCount || mCounts[size_t(bucket)] >= kRulesPerBucket) {
        platform::DebugPrintOn(platform::TraceChannel::Ai, "rule %d not added: bucket %d is %s", int(rule.mEventId), int(bucket),
                               bucket < 0 || bucket >= kRuleBucketCount ? "out of range" : "full");
        return false;
    }
    const int32_t slot = mCounts[size_t(bucket)];
    // Rules of one bucket lie kRuleBucketCount entries apart. If there were 4 buckets, slot 2 of
    // bucket 1 would be entry 1 + 4 * 2 = 9.
    mRecords[size_t(bucket + kRuleBucketCount * slot)] = rule;
    ++mCounts[size_t(bucket)];
    return true;
}

// The search uses the ordinary iterator, so even this const lookup draws random numbers and moves
// the shared random sequence on.
int TRuleBucketTable::Contains(int32_t ruleId) const {
    TRuleBucketIterator it;
    for (Begin(it); it.IsValid(); it.Next()) {
        if (it.Current().mEventId == ruleId) {
            return 1;
        }
    }
    return 0;
}

void TRuleBucketTable::Begin(TRuleBucketIterator& iterator) const {
    iterator.mTable = this;
    iterator.mBucket = 0;
    // RandomStart reads the table and bucket, so both are set before it.
    iterator.mStart = iterator.RandomStart();
    // Advance increments first, so -1 makes slot step 0 the first one tried.
    iterator.mStep = -1;
    iterator.mValid = 1;
    iterator.Advance();
}

int32_t TRuleBucketIterator::RandomStart() const {
    const int32_t n = mTable->Count(mBucket);
    // With fewer than two rules there is nothing to choose, and no random number is drawn.
    return n >= 2 ? RandomBelow(n) : 0;
}

int32_t TRuleBucketIterator::Slot() const {
    if (!mTable || mBucket < 0 || mBucket >= kRuleBucketCount) {
        return 0;
    }
    const int32_t n = mTable->Count(mBucket);
    // With three rules and start 2, steps 0, 1 and 2 give slots 2, 0 and 1, so each is visited
    // once.
    return n > 0 ? (mStart + mStep) % n : 0;
}

const TRule& TRuleBucketIterator::Current() const {
    if (!mTable || !mValid) {
        return kEmptyRule;
    }
    return mTable->Entry(mBucket, Slot());
}

// Moves to the next entry whose id is not kEmptyRuleId, or clears mValid after the last bucket. An
// empty bucket gets past the loop condition because Slot gives 0 and that unused entry reads as
// kEmptyRuleId; the next round then leaves the bucket.
void TRuleBucketIterator::Advance() {
    do {
        ++mStep;
        // An empty bucket is left at once: its step is past its count as soon as it is entered.
        if (mStep >= mTable->Count(mBucket)) {
            ++mBucket;
            mStep = 0;
            mValid = mBucket < kRuleBucketCount ? 1 : 0;
            if (mValid) {
                mStart = RandomStart();
            }
        }
        // Must come before the loop condition, since mBucket is now past the last bucket and no
        // entry may be read.
        if (!mValid) {
            return;
        }
    } while (mTable->Entry(mBucket, Slot()).mEventId == kEmptyRuleId);
}

// Works like a postfix increment: the returned copy still points at the rule just left. At the end
// the iterator stays where it is.
TRuleBucketIterator TRuleBucketIterator::Next() {
    TRuleBucketIterator was = *this;
    if (mValid) {
        Advance();
    }
    return was;
}

namespace {

// Consumes 32 bytes. The caller has checked the length and read the selector before it.
TRule ReadRule(platform::ByteReader& in, platform::ByteOrder order) {
    TRule rule;
    rule.mEventId = in.S32(order);
    rule.mBucket = in.S16(order);
    rule.mChance = in.S16(order);
    rule.mRequiredEvent = in.S32(order);
    rule.mExcludedEvent = in.S32(order);
    rule.mUserMaximum = in.S16(order);
    rule.mRunMaximum = in.S16(order);
    rule.mGameFlag = in.S16(order);
    rule.mChooseFromCatalogue = in.S16(order);
    rule.mVideoId = in.S32(order);
    rule.mVideoChance = in.S16(order);
    rule.mTail[0] = in.U8();
    rule.mTail[1] = in.U8();
    return rule;
}

class TFieldWriter {
public:
    explicit TFieldWriter(bool bigEndian) : mBigEndian(bigEndian) {}
    void Put32(int32_t value) { Put(uint32_t(value), 4); }
    void Put16(int16_t value) { Put(uint16_t(value), 2); }
    void Put8(uint8_t value) { mBytes.push_back(value); }
    std::vector<uint8_t> Take() { return std::move(mBytes); }

private:
    void Put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            // Shifting makes the output independent of the machine's own byte order: 0x0102 is
            // written as 01 02 in big-endian form and as 02 01 otherwise.
            const int shift = mBigEndian ? 8 * (width - 1 - i) : 8 * i;
            mBytes.push_back(uint8_t(value >> shift));
        }
    }
    bool mBigEndian;
    std::vector<uint8_t> mBytes;
};

} // namespace

std::optional<std::vector<TTeachingRuleRecord>> DecodeTeachingRuleTable(std::span<const uint8_t> bytes, bool bigEndian) {
    platform::ByteReader in(bytes, "teaching rule table");
    const platform::ByteOrder order = platform::ByteOrderFor(bigEndian);
    if (!in.Has(4)) {
        return std::nullopt;
    }
    const int32_t count = in.S32(order);
    // Dividing the remaining bytes avoids an overflow that multiplying a huge count could cause,
    // and the test precedes the reserve. Bytes after the last record are accepted.
    if (count < 0 || size_t(count) > in.Remaining() / kTeachingRuleRecordSize) {
        return std::nullopt;
    }
    std::vector<TTeachingRuleRecord> records;
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TTeachingRuleRecord record;
        record.mSelector = in.S32(order);
        record.mRule = ReadRule(in, order);
        records.push_back(record);
    }
    // A count of 0 gives an empty vector, which is a valid table and differs from nullopt.
    return records;
}

std::vector<uint8_t> WriteTeachingRuleTable(std::span<const TTeachingRuleRecord> records, bool bigEndian) {
    TFieldWriter out(bigEndian);
    out.Put32(int32_t(records.size()));
    for (const TTeachingRuleRecord& record : records) {
        const TRule& r = record.mRule;
        out.Put32(record.mSelector);
        out.Put32(r.mEventId);
        out.Put16(r.mBucket);
        out.Put16(r.mChance);
        out.Put32(r.mRequiredEvent);
        out.Put32(r.mExcludedEvent);
        out.Put16(r.mUserMaximum);
        out.Put16(r.mRunMaximum);
        out.Put16(r.mGameFlag);
        out.Put16(r.mChooseFromCatalogue);
        out.Put32(r.mVideoId);
        out.Put16(r.mVideoChance);
        out.Put8(r.mTail[0]);
        out.Put8(r.mTail[1]);
    }
    return out.Take();
}

// A missing and a malformed table both give nullopt, but only the malformed one is traced.
std::optional<std::vector<TTeachingRuleRecord>> ReadTeachingRuleTable(int32_t id) {
    if (!HasResource(kTeachingRuleTableType, id)) {
        return std::nullopt;
    }
    std::unique_ptr<TResourceHandle> handle(OpenResource(kTeachingRuleTableType, id));
    // The lock is held while the bytes are decoded. The records are copies, so they stay valid
    // after it ends.
    TLockGuard lock(handle.get());
    const auto* data = static_cast<const uint8_t*>(handle->ConstData());
    // Null data becomes an empty span, which the decoder rejects for lacking a count.
    const std::span<const uint8_t> bytes(data, data ? handle->Size() : 0);
    auto records = DecodeTeachingRuleTable(bytes, handle->NeedsByteSwap());
    if (!records) {
        char name[24];
        platform::DebugPrintOn(platform::TraceChannel::Resources, "%s: malformed teaching rule table (%u bytes) ignored",
                               DescribeIdentity(kTeachingRuleTableType, id, name), unsigned(bytes.size()));
    }
    return records;
}
