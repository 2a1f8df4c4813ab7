#pragma once
// CVIN: an actor of a game screen (a character or the board). It has an identity (VIN id, game,
// level), plays 'ANIM' animations in its own animation pane on a layer of the screen, stands in a
// pose, reads what it does from its six tables (VINTables.h) and takes part in the transactions of
// its screen's event manager CVOM. It is also a task in the game world's 100 ms list: the tick
// completes responses that had nothing to play and fires the idle actions that are due.
//
// Who calls what:
// - every registered VIN, in ascending VIN id order (broadcasts): NewEvent, ResponseActivated,
//   ResponseStarted, ResponsePlaying, ResponseCompleted, TransactionStarted, SetVOMState,
//   ResumeRandomActions, ResetClickResponse, and GetEventResponses while a transaction gathers;
// - the owning VIN of one response only: StartResponse (accept), StartorCompleteResponse (play),
//   ActivateResponse (play the click response at once), and the cancel and complete operations;
// - the animation pane: HandleAnimEvent (frame cues and ends) and OnVINClick.
// Calls come from the main thread. A VIN may call back into its manager from inside any of them
// (for example StartorCompleteResponse announces the start through CVOM::NotifyResponsePlaying,
// and the end of an animation reaches CVOM::ResponseCompleted); the manager is consistent
// whenever it calls out. Responses and events passed in stay the manager's: a VIN keeps clones.
//
// Destruction: the base destructor unregisters the VIN from its manager, which cancels the VIN's
// responses in the manager's transactions through CancelResponse and friends. Those calls reach
// the base's operations only (the derived part is gone by then), so a derived VIN that overrides
// CancelResponse or CompleteInProgressResponse to stop behaviour of its own must call
// UnregisterFromManager() in its own destructor.

#include "engine/foundation/Array.h"
#include "engine/foundation/LinkedList.h"
#include "engine/stage/Task.h"
#include "entities/Response.h"
#include "entities/VINTables.h"

#include <cstdint>
#include <memory>

class CVOM;
class CVOMEvent;
class CVINAnimPane;
class TAnimation;
class TBitmapLayer;

// Busy-state codes the manager passes to SetVOMState.
enum : int32_t {
    kVOMStateIdle = 0,
    kVOMStateBusy = 1,
    kVOMStateSpecialStarted = 2,
    kVOMStateSpecialEnded = 3,
};

// The VIN id of every game's board.
inline constexpr int32_t kBoardVINId = 6;

// Codes the animation pane reports to HandleAnimEvent besides the frames' cues (above 0).
inline constexpr int32_t kAnimEventEnded = -1;   // the queue played to its end
inline constexpr int32_t kAnimEventStopped = -3; // the pane was stopped (put to sleep)

// Where a pending entry came from.
enum : int32_t {
    kPendingEventClick = 0, // the event's own click response ('TCR ' entry with kNoResponseId)
    kPendingClickTable = 1, // a click-table or the default click response
    kPendingReaction = 2,   // a reaction to another response
    kPendingReplay = 3,     // the response that played, replayed on a click
};

// Owned 'ANIM' animations in playing order.
using CAnimationList = TLinkedList<TAnimation*>;
// Deletes every animation of the list and empties it.
void DeleteAnimations(CAnimationList& list);

// An event response the VIN accepted and will play.
struct CVINPreparedResponse {
    CVINPreparedResponse(std::unique_ptr<CResponse> r, int32_t pose) : response(std::move(r)), poseBefore(pose) {}
    CVINPreparedResponse(const CVINPreparedResponse&) = delete;
    CVINPreparedResponse& operator=(const CVINPreparedResponse&) = delete;
    ~CVINPreparedResponse() { DeleteAnimations(animations); }

    std::unique_ptr<CResponse> response; // a clone of the accepted response
    CAnimationList animations;
    int32_t poseBefore;
};

// Something the VIN may play next: its click response, a reaction or a replay.
struct CVINPendingResponse {
    CVINPendingResponse() = default;
    CVINPendingResponse(const CVINPendingResponse&) = delete;
    CVINPendingResponse& operator=(const CVINPendingResponse&) = delete;
    ~CVINPendingResponse() { DeleteAnimations(animations); }

    std::unique_ptr<CResponse> response;
    CAnimationList animations;
    int32_t triggerResponseId = kNoResponseId; // whose completion makes this the click response
    int32_t animationsReady = 0;               // 0: chosen when the entry is played
    int32_t endPose = 0;
    int32_t origin = kPendingClickTable;
};

class CVIN : public TListedTask {
public:
    // A task of interval 0 in `taskList` (the game world's 100 ms list; null: none). Empty tables,
    // no pane, pose 0, deaf to clicks until its first event.
    CVIN(int32_t vinId, TTaskList* taskList, int16_t level, int32_t game);
    CVIN(const CVIN&) = delete; // the manager's registry holds the address
    CVIN& operator=(const CVIN&) = delete;
    ~CVIN() override;

    int32_t Run() override { return Tick(); }
    // Completes a response that had nothing to play and fires a due idle action. Always 1.
    virtual int32_t Tick();

    virtual int32_t GetVINId() const { return mVINId; }

    // Sets the VIN up on a screen: registers with the manager, makes the pane on the layer and
    // shows the animation there (its frames played out at once, so its last frame stands, which is
    // the standing picture of a one-frame animation), builds the allowed poses from the mask, loads
    // the six tables, schedules the idle actions and draws a click response. Always 1.
    virtual int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                           int32_t y);
    // Another game level: reloads the level's tables when it changed; moves the pane when posed.
    void ChangeLevel(int16_t level, int32_t x, int32_t y);

    // A board's own behaviour for a response id above kLastCharacterResponseId. Exhibit must lead
    // to exactly one OnAnimationComplete(responseId) when it is over; Finish brings it to its final
    // state at once. Empty here.
    virtual void ExhibitForcedBehavior(int32_t responseId);
    virtual void FinishForcedBehavior(int32_t responseId);

    // The child clicked the VIN's pane.
    virtual void OnVINClick();
    // The playing response ended. Always 0.
    virtual int32_t OnAnimationComplete(int32_t responseId);

    // The manager's busy state changed (one of the kVOMState codes).
    virtual void SetVOMState(int32_t code) { mVOMState = code; }
    virtual int32_t GetVOMState() const { return mVOMState; }
    // Loads 'TER ', 'TRR ', 'TCR ' and 'TRC ' again for the current level.
    virtual void ReloadResponseTables();
    // The picture whose shape also counts as the pane for clicks; set before Attach.
    virtual void SetOverlayPicture(int32_t pictureId) { mOverlayPicture = pictureId; }
    // A cue (above 0), an end (-1) or a stop (-3) of the pane's animation.
    virtual void HandleAnimEvent(int32_t code);
    // A character's own choice of animations; nonzero when it filled the list. 0 here.
    virtual int32_t ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t wantedPose);

    // A transaction starts for this event (also for each Special event played at once).
    virtual void NewEvent(const CVOMEvent& event);
    // The VIN's responses for the event, in table order, or null; the list stays the VIN's.
    virtual const CEventResponseList* GetEventResponses(const CVOMEvent& event);
    // A response was accepted; mask is the transaction's group mask. May take one reaction.
    virtual void ResponseStarted(const CResponse& response, int32_t mask);
    // Owning VIN: accept a response of the transaction; its animations are chosen now. Always 1.
    virtual int32_t StartResponse(const CResponse& response);
    // A response of VIN `vinId` began to play; mask and sequence are the transaction's played ones.
    virtual void ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence);
    // A response of VIN `vinId` (0 when the manager found none) completed.
    virtual void ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence);
    // Owning VIN: play an accepted response now. 1 when it had accepted it; it then announces the
    // start through CVOM::NotifyResponsePlaying and later reports the end through
    // CVOM::ResponseCompleted (unless the manager cancels or completes it first).
    virtual int32_t StartorCompleteResponse(int32_t responseId, const CVOMEvent& event);
    // At least one response of a transaction was accepted. 0 here.
    virtual int32_t TransactionStarted();
    // The 'TCR ' reactions of an event id, or null.
    virtual const CReactionMap::List* GetReactionResponses(int32_t eventId);
    // Owning VIN: play the click response now; returns it (still the VIN's) or null.
    virtual const CResponse* ActivateResponse();
    // Makes the current event's 'TCR ' entry with this id the click response and activates it.
    virtual void DoClickResponse(int32_t responseId);

    // Owning VIN: the manager cancels or completes one of its responses.
    virtual int32_t CancelActivation(int32_t responseId);        // accepted, not yet playing
    virtual int32_t CancelResponse(int32_t responseId);          // playing: cut short, unreported
    virtual void CancelRandomResponse(int32_t responseId);       // an idle action
    virtual void CompleteResponse(int32_t responseId);           // never accepted: final state now
    virtual void CompleteInProgressResponse(int32_t responseId); // playing: end now, unreported
    virtual void CompleteActivatedResponse(int32_t responseId);  // accepted: drop it, final state

    // Stops the pane; its end is not reported to the manager.
    virtual void StopAnimation();
    // The board resumed after a pause: new due times for the idle actions.
    virtual void ResumeRandomActions();
    // The board position changed: choose the click response again.
    virtual void ResetClickResponse();
    // A click activation carried this prerequisite event (its class raised by 100), or the
    // suspended transaction became current again.
    virtual void ResponseActivated(const CVOMEvent& event, int32_t mask, int32_t sequence);
    // The earliest idle action is due: reschedule it and play it when nothing else happens.
    virtual void DoRandomAction();
    // Draws the click response from the click table (or keeps the default one).
    virtual void SetRandomClickResponse();
    // The reactions of the current event to `responseId` whose group mask misses `mask`.
    virtual void GatherReactions(TLinkedList<CReactionResponse>& list, int32_t responseId, int32_t mask);
    // Makes the pending reaction to `responseId` the click response; 1 when there was one.
    virtual int32_t TakeFollowUpResponse(int32_t responseId, const CVOMEvent& event, int32_t mask, int32_t sequence);
    virtual void ClearPendingResponses();
    // Drops the pending entries other than reactions and the click response's own.
    virtual void PrunePendingResponses();
    // Chooses the end pose and builds the animations of a pending entry.
    virtual void AddResponseAnimations(CVINPendingResponse& entry, int32_t responseId);
    // New due times for every idle action, from now.
    virtual void RescheduleRandomActions();
    // Fills the list from the 'TLP ' and 'TTR ' tables; may change the wanted pose.
    virtual void ChooseDefaultAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t pose, int32_t& wantedPose);
    // The list becomes a copy of one of the alternative's sequences (empty when it has none).
    virtual void PickRandomAnimation(TLinkedList<int32_t>& list, const CVINPoseAnimation& alternative);
    // The 'TTR ' transition between the poses, in front of / behind the list; nothing when absent.
    virtual void AddTransitionBefore(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose);
    virtual void AddTransitionAfter(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose);
    // The pose a response should end in.
    virtual int32_t ChoosePose();
    // When the event has a 'TCR ' click entry, makes it the click response; 1 then.
    virtual int32_t ClickResponseSet(int32_t eventId);
    // 0 for the responses a click may not replay.
    virtual int32_t IsRepeatableOnClick(int32_t responseId);
    // 0 when the pose is allowed, else 1.
    virtual int32_t IsPoseDisallowed(int32_t pose);
    // The first animation and end pose of an idle action from the current pose; 1 when playable.
    virtual int32_t ChooseRandomActionAnimation(int32_t responseId, int32_t& animId, int32_t& pose);
    // Walks back into an allowed pose when the VIN stands in a disallowed one.
    virtual void ReturnToAllowedPose();

    // Table access.
    void LoadEventResponses() { mTables.LoadEventResponses(mVINId, mGame, mLevel); }
    void LoadReactions() { mTables.LoadReactions(mVINId, mGame, mLevel); }
    void LoadRandomActions() { mTables.LoadRandomActions(mVINId, mGame); }
    void LoadClickResponses() { mTables.LoadClickResponses(mVINId, mGame); }
    void LoadPoseAnimations() { mTables.LoadPoseAnimations(mVINId, mGame); }
    void LoadTransitions() { mTables.LoadTransitions(mVINId, mGame); }
    const CEventResponseMap::List* FindEventResponses(int32_t eventId) const { return mTables.mEventResponses.Find(eventId); }
    const CReactionMap::List* FindReactions(int32_t eventId) const { return mTables.mReactions.Find(eventId); }
    const CVINTables& Tables() const { return mTables; }
    CVINTables& Tables() { return mTables; }

    // Appends pose n for every bit n-1 of the mask, ascending.
    void BuildAllowedPoses(uint32_t mask);
    // A prepared 'ANIM' animation, owned by the caller. The resource layer's exceptions pass on.
    static std::unique_ptr<TAnimation> MakeAnimation(int32_t animId);

    // State, for derived VINs, the screens and tests.
    CVOM* Manager() const { return mManager; }
    CVINAnimPane* Pane() const { return mPane.get(); }
    TBitmapLayer* Layer() const { return mLayer; }
    int32_t Pose() const { return mPose; }
    void SetPose(int32_t pose) { mPose = pose; }
    int16_t Level() const { return mLevel; }
    int32_t Game() const { return mGame; }
    const TArray<int32_t>& AllowedPoses() const { return mAllowedPoses; }
    const CResponse* ClickResponse() const { return mClickResponse.get(); }
    const CResponse* CurrentResponse() const { return mCurrentResponse.get(); }
    const CVOMEvent* CurrentEvent() const { return mCurrentEvent.get(); }
    const CVOMEvent* ActivationEvent() const { return mActivationEvent.get(); }
    const TLinkedList<CVINPreparedResponse*>& PreparedResponses() const { return mPrepared; }
    const TLinkedList<CVINPendingResponse*>& PendingResponses() const { return mPending; }
    int32_t IsResponseInProgress() const { return mbRespInProgress; }
    int32_t IsCancellingInProgressResponse() const { return mCancellingInProgressResponse; }
    int32_t IsCompletionDue() const { return mCompletionDue; }
    int32_t AreClicksIgnored() const { return mClicksIgnored; }
    int32_t IsPoseForced() const { return mPoseForced; }
    int32_t SkipsNextEnd() const { return mSkipNextEnd; }
    int32_t LastAnimEvent() const { return mLastAnimEvent; }
    int32_t OverlayPicture() const { return mOverlayPicture; }
    int32_t LastMask() const { return mLastMask; }
    int32_t LastSequence() const { return mLastSequence; }
    int32_t ClickMask() const { return mClickMask; }
    int32_t ClickSequence() const { return mClickSequence; }

protected:
    // Leaves the manager (cancelling the VIN's responses there) while the derived VIN still
    // exists; the base destructor then has nothing left to do there.
    void UnregisterFromManager();
    // Appends a pending entry holding a clone of the response.
    CVINPendingResponse& AppendPending(const CResponse& response, int32_t trigger, int32_t origin, int32_t ready);
    // The 'ANIM' ids of the list whose resources exist, built into the entry's animations.
    void BuildAnimations(CAnimationList& animations, const TLinkedList<int32_t>& ids);
    // New due time of an idle action: now + base delay + a random part below its range.
    static int32_t NextDueTime(const CRandomResponse& action, uint32_t now);

    CVOM* mManager = nullptr;
    TBitmapLayer* mLayer = nullptr;
    std::unique_ptr<CVINAnimPane> mPane;
    TLinkedList<CVINPreparedResponse*> mPrepared; // owned entries, in order of acceptance
    TLinkedList<CVINPendingResponse*> mPending;   // owned entries, in order of creation
    int32_t mVINId;
    int16_t mLevel;
    int32_t mGame;
    int32_t mbRespInProgress = 0;
    int32_t mVOMState = kVOMStateIdle;
    int32_t mCancellingInProgressResponse = 0;
    int32_t mCompletionDue = 0;
    int32_t mPose = 0;
    int32_t mClicksIgnored = 1;
    int32_t mPoseForced = 0;
    int32_t mSkipNextEnd = 1;
    int32_t mLastAnimEvent = 0;
    int32_t mOverlayPicture = 0;
    std::unique_ptr<CResponse> mClickResponse;
    std::unique_ptr<CVOMEvent> mCurrentEvent;
    std::unique_ptr<CVOMEvent> mActivationEvent;
    int32_t mLastMask = 0;
    int32_t mLastSequence = 0;
    std::unique_ptr<CResponse> mCurrentResponse;
    TArray<int32_t> mAllowedPoses;
    int32_t mClickSequence = 0;
    int32_t mClickMask = 0;
    CVINTables mTables;
};
