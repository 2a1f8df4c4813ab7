/*
 * Reads a VIN's six tables from resources, decodes them into records and files these in the maps
 * that answer its lookups; the Write functions turn records back into table bytes. A load computes
 * the resource id, hands ReadTable the matching decoder and adds the records it gets back. A
 * missing or malformed table yields no records, so the load adds nothing. Loads add to what the
 * maps already hold, so a reload has to empty them first. Each table starts with a count word,
 * which is checked against the bytes left before records are read.
 */
#include "entities/VINTables.h"

#include "engine/foundation/RefCounted.h"
#include "engine/foundation/ResourceHandle.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"

#include <memory>

// VIN 6, game 2, level 3 gives (6 * 16 + 2) * 16 + 3 + 5000 = 6571. Game and level must stay
// within 0 to 15, or the id runs into that of another game or VIN.
int32_t LevelTableId(int32_t vinId, int32_t game, int16_t level) { return (vinId * 16 + game) * 16 + level + 5000; }
// One table serves all levels. The id equals LevelTableId at level 1 (6569 for VIN 6, game 2), so
// the resource type has to tell the two apart.
int32_t VINTableId(int32_t vinId, int32_t game) { return (vinId * 16 + game) * 16 + 5001; }
// VIN 6, game 2 gives 5098.
int32_t PoseTableId(int32_t vinId, int32_t game) { return vinId * 16 + game + 5000; }

// Orders by from pose, then by to pose: (1, 9) comes before (2, 0). Comparing instead of
// subtracting keeps extreme values from overflowing.
int CVINTransitionKey::Compare(const CVINTransitionKey& other) const {
    if (mFromPose != other.mFromPose) {
        return mFromPose < other.mFromPose ? -1 : 1;
    }
    if (mToPose != other.mToPose) {
        return mToPose < other.mToPose ? -1 : 1;
    }
    return 0;
}

// Null when the response id has no entry. The list stays the map's and is gone after Free.
const CVINPoseAnimationMap::List* CVINPoseAnimationMap::Find(int32_t responseId) const {
    const auto* node = mTree.FindKey(responseId);
    return node ? node->value.value : nullptr;
}

// Stores a copy of the animation at the end of the id's list, so alternatives keep their table
// order. The first one for an id creates its list.
void CVINPoseAnimationMap::Append(int32_t responseId, const CVINPoseAnimation& animation) {
    auto record = std::make_unique<CVINPoseAnimation>(animation);
    auto* node = mTree.FindKey(responseId);
    if (!node) {
        auto list = std::make_unique<List>();
        node = mTree.InsertKeyValue(responseId, list.get());
        // Ownership is given up only once the tree holds the pointer, so a throwing insert leaks
        // nothing. The record below is handed over in the same way.
        list.release();
    }
    node->value.value->Append(record.get());
    record.release();
}

// The tree holds plain pointers, so the records and then their lists are deleted here before Clear
// drops the nodes. The map can be filled again afterwards.
void CVINPoseAnimationMap::Free() {
    for (auto& entry : mTree) {
        for (CVINPoseAnimation* record : *entry.value) {
            delete record;
        }
        delete entry.value;
    }
    mTree.Clear();
}

// Looks up with a probe that has only its key filled in. The result points into the tree's node,
// so it lasts no longer than that node.
const CVINTransition* CVINTransitionMap::FindTransition(int32_t fromPose, int32_t toPose) const {
    CVINTransition probe;
    probe.mKey = CVINTransitionKey(fromPose, toPose);
    const auto* node = Find(probe);
    return node ? &node->value : nullptr;
}

// The first transition for a pose pair wins: a later one with the same key is dropped and false
// returned.
bool CVINTransitionMap::InsertFirst(const CVINTransition& transition) {
    if (Find(transition)) {
        return false;
    }
    InsertValue(transition);
    return true;
}

namespace {

// A bounded word stream over a table's bytes: every read says whether the word was there.
class TWordStream {
public:
    TWordStream(std::span<const uint8_t> bytes, bool bigEndian)
            : mReader(bytes, "entity table"), mOrder(platform::ByteOrderFor(bigEndian)) {}
    // When fewer than 4 bytes are left, the word keeps its old value.
    bool Read(int32_t& word) {
        if (!mReader.Has(4)) {
            return false;
        }
        word = mReader.S32(mOrder);
        return true;
    }
    // A count that is not negative and leaves room for `count` items of at least `wordsEach` words.
    bool ReadCount(int32_t& count, size_t wordsEach) {
        if (!Read(count) || count < 0) {
            return false;
        }
        // Dividing the bytes left avoids the overflow that multiplying a huge count could cause.
        // With 40 bytes left and 4 words each, 40 / 16 = 2, so a count of 3 is refused.
        return wordsEach == 0 || size_t(count) <= mReader.Remaining() / (4 * wordsEach);
    }
    std::span<const uint8_t> Bytes(size_t n) { return mReader.Bytes(n); }
    bool ReadSequence(CAnimSequence& out) {
        int32_t count = 0;
        if (!ReadCount(count, 1)) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            // The result needs no check, because ReadCount has made sure that all the ids are
            // there.
            Read(id);
            out.Append(id);
        }
        return true;
    }

private:
    platform::ByteReader mReader;
    platform::ByteOrder mOrder;
};

// Records of N words after a count word.
template <class R, std::size_t N>
std::optional<std::vector<R>> DecodeFixedRecords(std::span<const uint8_t> bytes, bool bigEndian) {
    TWordStream words(bytes, bigEndian);
    int32_t count = 0;
    // A count of 0 passes and gives an empty vector, which callers can tell from the nullopt of a
    // malformed table.
    if (!words.ReadCount(count, N)) {
        return std::nullopt;
    }
    std::vector<R> records;
    records.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // ReadCount has vouched for these N * 4 bytes. They are taken raw, and ReadRecordWords
        // applies the byte order. Bytes after the last record are ignored.
        const auto record = ReadRecordWords<N>(words.Bytes(N * 4), bigEndian);
        records.emplace_back(std::span<const int32_t, N>(record));
    }
    return records;
}

class TWordWriter {
public:
    explicit TWordWriter(bool bigEndian) : mBigEndian(bigEndian) {}
    void Put(int32_t word) {
        const auto u = uint32_t(word);
        for (int i = 0; i < 4; ++i) {
            // 0x01020304 is written as 01 02 03 04 with shifts 24, 16, 8, 0 when big-endian, and
            // as 04 03 02 01 with shifts 0, 8, 16, 24 otherwise.
            const int shift = mBigEndian ? 24 - 8 * i : 8 * i;
            mBytes.push_back(uint8_t(u >> shift));
        }
    }
    template <std::size_t N>
    void Put(const std::array<int32_t, N>& words) {
        for (int32_t w : words) {
            Put(w);
        }
    }
    // The counterpart of TWordStream::ReadSequence; an empty sequence is a single 0 word.
    void PutSequence(const CAnimSequence& sequence) {
        Put(sequence.Count());
        for (int32_t id : sequence) {
            Put(id);
        }
    }
    // Moves the bytes out, so the writer is finished after this call.
    std::vector<uint8_t> Take() { return std::move(mBytes); }

private:
    bool mBigEndian;
    std::vector<uint8_t> mBytes;
};

// toWords must return an array of words, whose length picks the Put overload and sets the record
// size.
template <class R, class ToWords>
std::vector<uint8_t> WriteFixedRecords(std::span<const R> records, bool bigEndian, ToWords toWords) {
    TWordWriter out(bigEndian);
    out.Put(int32_t(records.size()));
    for (const R& record : records) {
        out.Put(toWords(record));
    }
    return out.Take();
}

// Reads a table's bytes through the resource libraries and decodes them; nothing when no library
// holds it or it is malformed (traced).
template <class Decode>
auto ReadTable(uint32_t type, int32_t id, Decode decode) -> decltype(decode(std::span<const uint8_t>(), true)) {
    // An absent table returns here without a trace; only one that exists but fails to decode is
    // reported below.
    if (!HasResource(type, id)) {
        return std::nullopt;
    }
    std::unique_ptr<TResourceHandle> handle(OpenResource(type, id));
    // Declared after the handle, so it is released before the handle is deleted. The span points
    // into the locked data, so decoding has to finish while the lock lives.
    TLockGuard lock(handle.get());
    const auto* data = static_cast<const uint8_t*>(handle->ConstData());
    // Null data becomes an empty span, which the decoders refuse for want of a count word.
    const std::span<const uint8_t> bytes(data, data ? handle->Size() : 0);
    auto records = decode(bytes, handle->NeedsByteSwap());
    if (!records) {
        char name[24];
        platform::DebugPrintOn(platform::TraceChannel::Resources, "%s: malformed entity table (%u bytes) ignored",
                               DescribeIdentity(type, id, name), unsigned(bytes.size()));
    }
    return records;
}

} // namespace

std::optional<std::vector<CEventResponse>> DecodeEventResponseTable(std::span<const uint8_t> bytes, bool bigEndian) {
    return DecodeFixedRecords<CEventResponse, kEventResponseRecordWords>(bytes, bigEndian);
}
std::optional<std::vector<CReactionResponse>> DecodeReactionTable(std::span<const uint8_t> bytes, bool bigEndian) {
    return DecodeFixedRecords<CReactionResponse, kReactionRecordWords>(bytes, bigEndian);
}
std::optional<std::vector<CRandomResponse>> DecodeRandomActionTable(std::span<const uint8_t> bytes, bool bigEndian) {
    return DecodeFixedRecords<CRandomResponse, kRandomActionRecordWords>(bytes, bigEndian);
}
std::optional<std::vector<CClickResponse>> DecodeClickTable(std::span<const uint8_t> bytes, bool bigEndian) {
    return DecodeFixedRecords<CClickResponse, kClickRecordWords>(bytes, bigEndian);
}

// Entries vary in length. The words 7, 1, 2, 2, 2, 100, 101, 1, 102 are response 7 from pose 1 to
// pose 2 with two sequences, {100, 101} and {102}. One bad entry rejects the whole table, so no
// partial result gets out.
std::optional<std::vector<CPoseAnimationRecord>> DecodePoseAnimationTable(std::span<const uint8_t> bytes, bool bigEndian) {
    TWordStream words(bytes, bigEndian);
    int32_t count = 0;
    // An entry is at least response id, from pose, to pose and a sequence count.
    if (!words.ReadCount(count, 4)) {
        return std::nullopt;
    }
    std::vector<CPoseAnimationRecord> records;
    for (int32_t i = 0; i < count; ++i) {
        CPoseAnimationRecord record;
        int32_t sequences = 0;
        // Each sequence takes at least its own count word, hence the 1 in the check of the
        // sequence count.
        if (!words.Read(record.mResponseId) || !words.Read(record.mAnimation.mFromPose) ||
            !words.Read(record.mAnimation.mToPose) || !words.ReadCount(sequences, 1)) {
            return std::nullopt;
        }
        for (int32_t s = 0; s < sequences; ++s) {
            CAnimSequence sequence;
            if (!words.ReadSequence(sequence)) {
                return std::nullopt;
            }
            record.mAnimation.mSequences.Append(sequence);
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The words 1, 2, 2, 300, 301 are the transition from pose 1 to pose 2 that plays 300, then 301.
// Table order is kept, which decides between duplicates in InsertFirst.
std::optional<std::vector<CVINTransition>> DecodeTransitionTable(std::span<const uint8_t> bytes, bool bigEndian) {
    TWordStream words(bytes, bigEndian);
    int32_t count = 0;
    // An entry is at least from pose, to pose and an id count.
    if (!words.ReadCount(count, 3)) {
        return std::nullopt;
    }
    std::vector<CVINTransition> records;
    for (int32_t i = 0; i < count; ++i) {
        CVINTransition record;
        if (!words.Read(record.mKey.mFromPose) || !words.Read(record.mKey.mToPose) || !words.ReadSequence(record.mAnimations)) {
            return std::nullopt;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<uint8_t> WriteEventResponseTable(std::span<const CEventResponse> records, bool bigEndian) {
    return WriteFixedRecords(records, bigEndian, EventResponseRecord);
}
std::vector<uint8_t> WriteReactionTable(std::span<const CReactionResponse> records, bool bigEndian) {
    return WriteFixedRecords(records, bigEndian, ReactionRecord);
}
std::vector<uint8_t> WriteRandomActionTable(std::span<const CRandomResponse> records, bool bigEndian) {
    return WriteFixedRecords(records, bigEndian, RandomActionRecord);
}
std::vector<uint8_t> WriteClickTable(std::span<const CClickResponse> records, bool bigEndian) {
    return WriteFixedRecords(records, bigEndian, ClickRecord);
}

// The order of the words must match what DecodePoseAnimationTable reads, including the sequence
// count before the sequences.
std::vector<uint8_t> WritePoseAnimationTable(std::span<const CPoseAnimationRecord> records, bool bigEndian) {
    TWordWriter out(bigEndian);
    out.Put(int32_t(records.size()));
    for (const auto& record : records) {
        out.Put(record.mResponseId);
        out.Put(record.mAnimation.mFromPose);
        out.Put(record.mAnimation.mToPose);
        const auto& sequences = record.mAnimation.mSequences;
        out.Put(sequences.Count());
        for (const CAnimSequence& sequence : sequences) {
            out.PutSequence(sequence);
        }
    }
    return out.Take();
}

// Mirrors DecodeTransitionTable word for word; a change to one needs the same change in the other.
std::vector<uint8_t> WriteTransitionTable(std::span<const CVINTransition> records, bool bigEndian) {
    TWordWriter out(bigEndian);
    out.Put(int32_t(records.size()));
    for (const auto& record : records) {
        out.Put(record.mKey.mFromPose);
        out.Put(record.mKey.mToPose);
        out.PutSequence(record.mAnimations);
    }
    return out.Take();
}

// Appends without clearing, so loading twice would enter each response twice.
void CVINTables::LoadEventResponses(int32_t vinId, int32_t game, int16_t level) {
    if (auto records = ReadTable(kEventResponseTableType, LevelTableId(vinId, game, level), DecodeEventResponseTable)) {
        for (const auto& record : *records) {
            mEventResponses.Append(record);
        }
    }
}

void CVINTables::LoadReactions(int32_t vinId, int32_t game, int16_t level) {
    if (auto records = ReadTable(kReactionTableType, LevelTableId(vinId, game, level), DecodeReactionTable)) {
        for (const auto& record : *records) {
            mReactions.Append(record);
        }
    }
}

void CVINTables::LoadRandomActions(int32_t vinId, int32_t game) {
    if (auto records = ReadTable(kRandomActionTableType, VINTableId(vinId, game), DecodeRandomActionTable)) {
        for (const auto& record : *records) {
            mRandomActions.InsertValue(record);
        }
    }
}

void CVINTables::LoadClickResponses(int32_t vinId, int32_t game) {
    if (auto records = ReadTable(kClickTableType, VINTableId(vinId, game), DecodeClickTable)) {
        for (const auto& record : *records) {
            mClickResponses.Append(record);
        }
    }
}

void CVINTables::LoadPoseAnimations(int32_t vinId, int32_t game) {
    if (auto records = ReadTable(kPoseAnimationTableType, PoseTableId(vinId, game), DecodePoseAnimationTable)) {
        for (const auto& record : *records) {
            // Append copies the animation, so the map does not depend on the decoded vector, which
            // is gone after the load.
            mPoseAnimations.Append(record.mResponseId, record.mAnimation);
        }
    }
}

void CVINTables::LoadTransitions(int32_t vinId, int32_t game) {
    if (auto records = ReadTable(kTransitionTableType, PoseTableId(vinId, game), DecodeTransitionTable)) {
        for (const auto& record : *records) {
            // The result is ignored on purpose of the lookup rule: a duplicate pose pair is
            // skipped and the entry already held stays, even one from an earlier load.
            mTransitions.InsertFirst(record);
        }
    }
}

// All four maps are emptied before loading, since the loads only add and old entries would
// otherwise remain beside the new. Pose animations and transitions have no level in their ids and
// stay as they are.
void CVINTables::ReloadResponseTables(int32_t vinId, int32_t game, int16_t level) {
    FreeEventResponses();
    ClearRandomActions();
    FreeReactions();
    FreeClickResponses();
    LoadEventResponses(vinId, game, level);
    LoadRandomActions(vinId, game);
    LoadReactions(vinId, game, level);
    LoadClickResponses(vinId, game);
}
