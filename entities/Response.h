#pragma once
// Response records: one thing a VIN does. Event responses ('TER '), reactions to another
// response ('TCR '), click responses ('TRC ' or the built-in default) and random idle actions
// ('TRR '). Each carries the table values that decide when it may run and how it counts against
// a transaction's limits, plus the run-time stamps that the event manager puts on the copies it
// holds. Table entries never leave their VIN: everything handed on is a clone.
//
// Times are timeGetTime milliseconds; a play start or completion of 0 means "not yet".

#include "engine/foundation/LinkedList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The id of the default click response and of the return-to-pose response; as a prerequisite it
// means "none".
inline constexpr int32_t kNoResponseId = 2147483647;
// Response ids above this are the boards' forced behaviours.
inline constexpr int32_t kLastCharacterResponseId = 999999;

// CResponse::GetKind values.
enum : int32_t {
    kResponseKindEvent = 0,
    kResponseKindReaction = 1,
    kResponseKindClick = 2,
    kResponseKindRandom = 3,
    kResponseKindBase = 2147483647,
};

// Words per table record (all 32-bit, big-endian in the library file).
inline constexpr std::size_t kEventResponseRecordWords = 14;
inline constexpr std::size_t kReactionRecordWords = 10;
inline constexpr std::size_t kRandomActionRecordWords = 7;
inline constexpr std::size_t kClickRecordWords = 5;

// The current time for a play-start or completion stamp. 0 means "not yet" in those fields, so a
// stamp taken at the instant the clock reads 0 is written as 1.
uint32_t ResponseStampNow();

class CResponse {
public:
    // Activated, cancelled and the times 0; waiting for a cue; no VIN yet.
    CResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue);
    // Copies every field, run-time state included.
    CResponse(const CResponse&) = default;
    CResponse& operator=(const CResponse&) = default;
    virtual ~CResponse() = default;

    // A new heap copy of the same concrete type; the base has none and returns null.
    virtual std::unique_ptr<CResponse> Clone() const;
    virtual int32_t GetKind() const { return kResponseKindBase; }

    bool HasStarted() const { return mPlayStart != 0; }
    bool IsCompleted() const { return mCompletion != 0; }
    // Completed or cancelled.
    bool IsFinished() const { return mCompletion != 0 || mCancelled != 0; }

    int32_t mResponseId;
    int32_t mShare;          // of a budget of 100 the unfinished responses share
    int32_t mExclusiveUnits; // of a budget of 1
    int32_t mExtraValue;     // carried and copied, read by nothing
    int32_t mVINId = 0;      // stamped by the manager on its copies
    int32_t mActivated = 0;
    int32_t mCancelled = 0;
    int32_t mWaitForCue = 1;
    uint32_t mPlayStart = 0;
    uint32_t mCompletion = 0;
};

// One 'TER ' record: a VIN's answer to an event.
class CEventResponse : public CResponse {
public:
    // From a record already in machine order (see the offsets in Response.cpp).
    explicit CEventResponse(std::span<const int32_t, kEventResponseRecordWords> record);
    std::unique_ptr<CResponse> Clone() const override;
    int32_t GetKind() const override { return kResponseKindEvent; }

    int32_t mEventId;
    int32_t mSequenceMask;     // positions the response may take in a transaction
    int32_t mGroupMask;        // refused when the transaction already holds one of these bits
    int32_t mPrerequisiteId;   // must directly follow this response; kNoResponseId = none
    int32_t mVOMFlagCondition; // 0 always, 1 only while the VOM flag is clear, 2 only while set
    int32_t mStartMode;        // 1: may start mStartDelay ms after its predecessor started
    int32_t mStartDelay;
    int32_t mWeight;      // chance among the candidates of one position; 0 never
    int32_t mAdvisorFlag; // count the event with the advisor when this completes
};

// One 'TCR ' record: a reaction shown when another response starts.
class CReactionResponse : public CResponse {
public:
    explicit CReactionResponse(std::span<const int32_t, kReactionRecordWords> record);
    std::unique_ptr<CResponse> Clone() const override;
    int32_t GetKind() const override { return kResponseKindReaction; }

    int32_t mEventId;
    int32_t mTriggerResponseId;
    int32_t mWeight;
    int32_t mAdvisorFlag;
    int32_t mGroupMask;
};

// One 'TRC ' record, or the built-in default click response.
class CClickResponse : public CResponse {
public:
    explicit CClickResponse(std::span<const int32_t, kClickRecordWords> record);
    CClickResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue, int32_t chance);
    std::unique_ptr<CResponse> Clone() const override;
    int32_t GetKind() const override { return kResponseKindClick; }

    int32_t mChance; // percent
};

// One 'TRR ' record (an idle action), or the built-in return-to-pose response.
class CRandomResponse : public CResponse {
public:
    explicit CRandomResponse(std::span<const int32_t, kRandomActionRecordWords> record);
    CRandomResponse(int32_t responseId, int32_t share, int32_t exclusiveUnits, int32_t extraValue, int32_t baseDelay,
                    int32_t randomRange, int32_t dueTime);
    std::unique_ptr<CResponse> Clone() const override;
    int32_t GetKind() const override { return kResponseKindRandom; }

    int32_t mBaseDelay;   // ms
    int32_t mRandomRange; // ms
    int32_t mDueTime;     // timeGetTime ms, compared as signed 32-bit numbers
};

// What a click plays when nothing better is set up: no animation, share 50, 100 exclusive units.
CClickResponse MakeDefaultClickResponse();
// What a VIN plays to walk back into an allowed pose.
CRandomResponse MakeReturnToPoseResponse();

// An event id's responses as a VIN's table holds them, in file order.
using CEventResponseList = TLinkedList<CEventResponse>;

// Record words from stored bytes, read one 32-bit field at a time in the given byte order.
// Throws CResourceException when fewer than N words are available.
template <std::size_t N>
std::array<int32_t, N> ReadRecordWords(std::span<const uint8_t> bytes, bool bigEndian);

// The record words a table writer stores for a response; the word the readers ignore is 0.
std::array<int32_t, kEventResponseRecordWords> EventResponseRecord(const CEventResponse& response);
std::array<int32_t, kReactionRecordWords> ReactionRecord(const CReactionResponse& response);
std::array<int32_t, kRandomActionRecordWords> RandomActionRecord(const CRandomResponse& response);
std::array<int32_t, kClickRecordWords> ClickRecord(const CClickResponse& response);

// In-place byte swaps of one record, for readers that load a table whole and swap it there.
void SwapEventResponseRecord(int32_t* words);
void SwapReactionRecord(int32_t* words);
void SwapRandomActionRecord(int32_t* words);
void SwapClickRecord(int32_t* words);

// Response-id blocks of the characters: VIN 1 plays 1001 and up, VIN 2 1 and up, ... (1000 each).
// The first id of a VIN's block, or 0 for the board (VIN 6) and ids outside 1-16.
int32_t FirstResponseIdOfVIN(int32_t vinId);
// The VIN whose block holds a response id: a character 1-16, 6 for a board's forced behaviour,
// 0 for kNoResponseId and ids in no block.
int32_t VINOfResponseId(int32_t responseId);
