#pragma once
// The six table resources that make up what a VIN does, their ids, their in-memory maps, the
// readers that decode them and the writers the tests and the stand-in disc build them with.
//
// Every table is a stream of 32-bit words in the library's byte order. A table no library holds is
// an empty table. A table whose counts do not fit its bytes is malformed: it is traced and treated
// as missing, so the VIN keeps empty maps rather than half a table. Records are decoded into local
// values; the resource's bytes are never modified.

#include "engine/foundation/LinkedList.h"
#include "engine/foundation/SortedTree.h"
#include "entities/Response.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint32_t kEventResponseTableType = 'TER ';
inline constexpr uint32_t kReactionTableType = 'TCR ';
inline constexpr uint32_t kRandomActionTableType = 'TRR ';
inline constexpr uint32_t kClickTableType = 'TRC ';
inline constexpr uint32_t kPoseAnimationTableType = 'TLP ';
inline constexpr uint32_t kTransitionTableType = 'TTR ';

// Resource ids from the VIN's identity (VIN id 1-16, game 0-2, level).
// 'TER ' and 'TCR ': (vin × 16 + game) × 16 + level + 5000.
int32_t LevelTableId(int32_t vinId, int32_t game, int16_t level);
// 'TRR ' and 'TRC ': (vin × 16 + game) × 16 + 5001.
int32_t VINTableId(int32_t vinId, int32_t game);
// 'TLP ' and 'TTR ': vin × 16 + game + 5000.
int32_t PoseTableId(int32_t vinId, int32_t game);

// An animation sequence: 'ANIM' ids played one after the other.
using CAnimSequence = TLinkedList<int32_t>;

// One way to show a response while the VIN is in the from pose; it leaves the VIN in the to pose.
struct CVINPoseAnimation {
    int32_t mFromPose = 0;
    int32_t mToPose = 0;
    TLinkedList<CAnimSequence> mSequences; // alternatives, in file order
};

// A pose pair; ordered by from pose, then to pose.
class CVINTransitionKey {
public:
    CVINTransitionKey() = default;
    CVINTransitionKey(int32_t fromPose, int32_t toPose) : mFromPose(fromPose), mToPose(toPose) {}
    CVINTransitionKey(const CVINTransitionKey&) = default;
    CVINTransitionKey& operator=(const CVINTransitionKey&) = default;
    virtual ~CVINTransitionKey() = default;

    bool operator==(const CVINTransitionKey& other) const { return mFromPose == other.mFromPose && mToPose == other.mToPose; }
    int Compare(const CVINTransitionKey& other) const;

    int32_t mFromPose = 0;
    int32_t mToPose = 0;
};

// The animation sequence that takes the VIN from one pose to another.
struct CVINTransition {
    CVINTransitionKey mKey;
    CAnimSequence mAnimations;
};

// Event id -> the responses of that event in file order. Owns its lists.
template <class R>
class CVINResponseMap {
public:
    using List = TLinkedList<R>;
    CVINResponseMap() = default;
    CVINResponseMap(const CVINResponseMap&) = delete;
    CVINResponseMap& operator=(const CVINResponseMap&) = delete;
    ~CVINResponseMap() { Free(); }

    // The list of an event id, or null. It stays the map's.
    const List* Find(int32_t eventId) const {
        const auto* node = mTree.FindKey(eventId);
        return node ? node->value.value : nullptr;
    }
    // Appends a response at the end of its event's list, making the list when it is the first.
    void Append(const R& response) {
        auto* node = mTree.FindKey(response.mEventId);
        if (!node) {
            auto* list = new List;
            try {
                node = mTree.InsertKeyValue(response.mEventId, list);
            } catch (...) {
                delete list;
                throw;
            }
        }
        node->value.value->Append(response);
    }
    // Deletes every list and empties the map.
    void Free() {
        for (auto& entry : mTree) {
            delete entry.value;
        }
        mTree.Clear();
    }
    int32_t KeyCount() const { return mTree.Count(); }
    bool IsEmpty() const { return mTree.IsEmpty(); }

private:
    TKeyMap<int32_t, List*> mTree;
};

using CEventResponseMap = CVINResponseMap<CEventResponse>;
using CReactionMap = CVINResponseMap<CReactionResponse>;

// Random actions by due time, earliest first (signed 32-bit comparison); equal due times lie in the
// tree's random order for equal keys.
class CRandomActionTree : public TKeyedTree<CRandomResponse> {
public:
    int CompareKeys(const CRandomResponse& a, const CRandomResponse& b) const override {
        return a.mDueTime < b.mDueTime ? -1 : (b.mDueTime < a.mDueTime ? 1 : 0);
    }
};

using CClickResponseList = TLinkedList<CClickResponse>;

// Response id -> its pose alternatives in file order. Owns the lists and the records.
class CVINPoseAnimationMap {
public:
    using List = TLinkedList<CVINPoseAnimation*>;
    CVINPoseAnimationMap() = default;
    CVINPoseAnimationMap(const CVINPoseAnimationMap&) = delete;
    CVINPoseAnimationMap& operator=(const CVINPoseAnimationMap&) = delete;
    ~CVINPoseAnimationMap() { Free(); }

    const List* Find(int32_t responseId) const;
    void Append(int32_t responseId, const CVINPoseAnimation& animation);
    void Free();
    int32_t KeyCount() const { return mTree.Count(); }

private:
    TKeyMap<int32_t, List*> mTree;
};

// Pose pair -> transition; the first entry of a pair is the one kept.
class CVINTransitionMap : public TKeyedTree<CVINTransition> {
public:
    int CompareKeys(const CVINTransition& a, const CVINTransition& b) const override { return a.mKey.Compare(b.mKey); }
    // The transition of a pose pair, or null.
    const CVINTransition* FindTransition(int32_t fromPose, int32_t toPose) const;
    // Inserts a copy unless the pair is already present; true when inserted.
    bool InsertFirst(const CVINTransition& transition);
};

// One 'TLP ' entry as stored: the response it belongs to and one alternative.
struct CPoseAnimationRecord {
    int32_t mResponseId = 0;
    CVINPoseAnimation mAnimation;
};

// Decoders: the records of a table's bytes in file order, or nothing when a count does not fit the
// bytes (or is negative). Bytes after the last record are ignored.
std::optional<std::vector<CEventResponse>> DecodeEventResponseTable(std::span<const uint8_t> bytes, bool bigEndian);
std::optional<std::vector<CReactionResponse>> DecodeReactionTable(std::span<const uint8_t> bytes, bool bigEndian);
std::optional<std::vector<CRandomResponse>> DecodeRandomActionTable(std::span<const uint8_t> bytes, bool bigEndian);
std::optional<std::vector<CClickResponse>> DecodeClickTable(std::span<const uint8_t> bytes, bool bigEndian);
std::optional<std::vector<CPoseAnimationRecord>> DecodePoseAnimationTable(std::span<const uint8_t> bytes, bool bigEndian);
std::optional<std::vector<CVINTransition>> DecodeTransitionTable(std::span<const uint8_t> bytes, bool bigEndian);

// Writers: the bytes of a table holding these records, in the given byte order.
std::vector<uint8_t> WriteEventResponseTable(std::span<const CEventResponse> records, bool bigEndian = true);
std::vector<uint8_t> WriteReactionTable(std::span<const CReactionResponse> records, bool bigEndian = true);
std::vector<uint8_t> WriteRandomActionTable(std::span<const CRandomResponse> records, bool bigEndian = true);
std::vector<uint8_t> WriteClickTable(std::span<const CClickResponse> records, bool bigEndian = true);
std::vector<uint8_t> WritePoseAnimationTable(std::span<const CPoseAnimationRecord> records, bool bigEndian = true);
std::vector<uint8_t> WriteTransitionTable(std::span<const CVINTransition> records, bool bigEndian = true);

// The six maps of one VIN and their loaders. A loader reads its table from the resource libraries
// (HasResource, OpenResource) under the id of the given identity and adds its records to the map;
// a missing or malformed table adds nothing (a malformed one is traced). Exceptions of the
// resource layer pass through with the map unchanged.
class CVINTables {
public:
    void LoadEventResponses(int32_t vinId, int32_t game, int16_t level);
    void LoadReactions(int32_t vinId, int32_t game, int16_t level);
    void LoadRandomActions(int32_t vinId, int32_t game);
    void LoadClickResponses(int32_t vinId, int32_t game);
    void LoadPoseAnimations(int32_t vinId, int32_t game);
    void LoadTransitions(int32_t vinId, int32_t game);

    void FreeEventResponses() { mEventResponses.Free(); }
    void FreeReactions() { mReactions.Free(); }
    void ClearRandomActions() { mRandomActions.Clear(); }
    void FreeClickResponses() { mClickResponses.FreeNodes(); }
    void FreePoseAnimations() { mPoseAnimations.Free(); }

    // Frees the event responses, random actions, reactions and clicks and loads 'TER ', 'TRR ',
    // 'TCR ' and 'TRC ' again, in that order, for the identity given (a new level). The pose
    // animations and transitions stay; the random actions keep the due times of the table.
    void ReloadResponseTables(int32_t vinId, int32_t game, int16_t level);

    CEventResponseMap mEventResponses;
    CReactionMap mReactions;
    CRandomActionTree mRandomActions;
    CClickResponseList mClickResponses;
    CVINPoseAnimationMap mPoseAnimations;
    CVINTransitionMap mTransitions;
};
