#pragma once
// Transactions: one event in progress at the event manager. A transaction holds the event and
// the responses the VINs play for it, one per sequence position, chosen by weight; it decides
// which response may be accepted (activated) by its VIN, which may start playing, and when the
// whole is finished. The manager steps its current transaction on every tick.
//
// Masks and sequences are 32-bit sets. A response may take a position when its sequence mask has
// the position's bit (the bit after the transaction's sequence; exactly 1 for the first
// position), its group mask shares no bit with the transaction's mask, its prerequisite (if any)
// is the last response so far, its VOM-flag condition holds and its weight is above 0.

#include "engine/foundation/LinkedList.h"
#include "entities/Response.h"
#include "entities/VOMEvent.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CVOM;

// A response that plays for longer than this is cut off with its whole transaction.
inline constexpr uint32_t kTransactionTimeOutMs = 20000;
// Sequence positions one gathering tries at most (one per bit of the sequence).
inline constexpr int32_t kMaxSequencePositions = 32;

// An owned list of responses in order. Owners call OnAdd after appending and OnRemove after
// unlinking (before the response is deleted).
class CResponseList {
public:
    CResponseList() = default;
    CResponseList(const CResponseList&) = delete; // owns its responses
    CResponseList& operator=(const CResponseList&) = delete;
    virtual ~CResponseList();

    virtual void OnAdd(CResponse& response);
    virtual void OnRemove(CResponse& response);

    int32_t Count() const { return mResponses.Count(); }
    bool IsEmpty() const { return mResponses.IsEmpty(); }
    // The response at a position, or null outside the list.
    CResponse* At(int32_t index) const;
    CResponse* Last() const { return IsEmpty() ? nullptr : mResponses.Last()->value; }
    // The position of a response of this list, or -1.
    int32_t IndexOf(const CResponse* response) const;

    // Takes ownership and appends (OnAdd is the caller's business); returns the response.
    CResponse& Append(std::unique_ptr<CResponse> response);
    // Unlinks the response at a position and hands it over (OnRemove is the caller's business).
    std::unique_ptr<CResponse> Unlink(int32_t index);
    // Deletes every response without OnRemove.
    void DeleteAll();

private:
    TLinkedList<CResponse*> mResponses;
};

// The manager's running random (idle) responses; at most one at a time in practice.
class CRandomResponseList : public CResponseList {
public:
    explicit CRandomResponseList(CVOM& manager) : mManager(manager) {}

    void Add(std::unique_ptr<CResponse> response);
    // Newest first: the owning VIN cancels it (CVOM::CancelRandomVINResponse), then it is deleted.
    void CancelAll();
    // Deletes the first response with that id; its VIN is not told.
    void RemoveById(int32_t responseId);

private:
    CVOM& mManager;
};

class CVOMTransaction : public CResponseList {
public:
    // Only CVOM::NewTransaction makes transactions. With no event a placeholder plain event
    // (kPlaceholderEventId, Game) stands in. A first response given as an event response does not
    // leave its masks in the transaction's mask and sequence. Gathers the responses at once.
    CVOMTransaction(CVOM& manager, std::unique_ptr<CVOMEvent> event, int32_t mask, int32_t sequence,
                    std::unique_ptr<CResponse> first);
    // Cancels what still runs, then deletes the event and the responses.
    ~CVOMTransaction() override;

    void OnAdd(CResponse& response) override;
    void OnRemove(CResponse& response) override;

    // One tick: start the next response that may start, else accept the next ones, then check the
    // time-out.
    virtual void Step();
    // Filters the candidates of the next position (sequence, VOM-flag condition, eligibility).
    // 0: no candidate fits this position, gathering stops. 1: go on; an empty list skips the
    // position.
    virtual int32_t Prune(CResponseList& candidates);
    // A copy of one candidate drawn by weight (RandomBelow of the total), or null for a total of 0.
    virtual std::unique_ptr<CResponse> Choose(const CResponseList& candidates);
    virtual void StartResponse(int32_t index);
    // The sequence rule: start mode 1 starts the start delay after its predecessor started; any
    // other waits until every earlier response is finished. The first entry may always start.
    virtual int32_t CanStart(int32_t index) const;
    // 1 when the response would push the unfinished earlier responses past 100 share or past 1
    // exclusive unit. A response with no unfinished response before it always fits.
    virtual int32_t IsOverloaded(int32_t index) const;

    // Every response completed or cancelled (an empty transaction is finished).
    bool IsFinished() const;
    // Every accepted, unfinished response: cancelled when playing, else its acceptance cancelled.
    void CancelAll();
    // Every unfinished response completed now, through the manager, in order.
    void CompleteAll();
    // Stamps the completion of the first unfinished response with that id and counts the event
    // with the advisor when the response asks for it. Returns its VIN id, 0 when none matched.
    int32_t MarkCompleted(int32_t responseId);
    // The response of (responseId, vinId) has begun to play: its group mask joins the played mask
    // and an event response's sequence mask becomes the played sequence.
    void RecordStarted(int32_t responseId, int32_t vinId);
    // A VIN leaves: its accepted responses are cancelled, its first unfinished entry and everything
    // behind it removed, and the positions gathered again without that VIN.
    void RemoveVIN(int32_t vinId);
    // The next response to start: strict applies the sequence, load and one-response-per-VIN
    // rules (a response whose cue was released skips the first two). -1 for none.
    int32_t FindStartable(bool strict) const;
    // The first event response not yet accepted once every earlier one is finished; -1 for none.
    int32_t FindActivatable() const;
    // Offers responses to their VINs from a position on: the first, then the following ones with
    // start mode 1. A refusal drops the unaccepted tail and gathers again.
    void ActivateFrom(int32_t index);
    // Picks one response per sequence position until a position yields none.
    void Gather(int32_t excludedVINId);
    void CheckTimeOut();

    const CVOMEvent& Event() const { return *mEvent; }
    int32_t Mask() const { return mMask; }
    int32_t Sequence() const { return mSequence; }
    int32_t PlayedMask() const { return mPlayedMask; }
    int32_t PlayedSequence() const { return mPlayedSequence; }

private:
    bool IsVINPlaying(int32_t index) const;
    void DropUnactivatedTail();
    void DropUnstartedTail();
    void RecomputeMasks();
    void Remember(const CResponse& refused);
    bool WasRefused(const CResponse& candidate) const;
    int32_t FirstAfterLastActivated() const;

    CVOM& mManager;
    std::unique_ptr<CVOMEvent> mEvent;
    int32_t mMask = 0;
    int32_t mSequence = 0;
    int32_t mPlayedMask = 0;
    int32_t mPlayedSequence = 0;
    // What the construction left in mask and sequence, and the given first response whose masks
    // stay out of them; the masks are recomputed from these when a response is removed.
    int32_t mBaseMask = 0;
    int32_t mBaseSequence = 0;
    const CResponse* mMaskExcluded = nullptr;
    // The response being handed to its VIN to play, so the start it announces is recorded on it.
    CResponse* mStarting = nullptr;
    // {VIN id, response id} of responses a VIN refused to accept or to play; never gathered again
    // by this transaction, so a refusal cannot bring the same choice back for ever.
    std::vector<std::pair<int32_t, int32_t>> mRefused;
};
