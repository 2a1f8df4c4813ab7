/*
 * Runs one on-screen character: it prepares a response's animations, plays them in its pane, and
 * reports their ends to the manager. Prepared responses wait in one list until the manager starts
 * them; pending ones wait in another until a click or a follow-up takes them. Attach must come
 * first, as it creates the pane and loads the tables the other methods read. From then on Tick
 * delivers deferred completions and idle actions, while pane events arrive through
 * HandleAnimEvent. The current pose links the choices, since each picked sequence has to begin
 * where the last one left the character.
 */
#include "entities/VIN.h"

#include "engine/animation/Animation.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "entities/BoardLink.h"
#include "entities/VINAnimPane.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "platform/base/Clock.h"

#include <utility>
#include <vector>

namespace {

// The pane's cels before an animation asks for more.
constexpr int32_t kPaneCels = 1;

// Returns the first node whose entry satisfies the predicate, or null. NextValue moves the cursor
// on as it hands out the value, so the node is remembered before the call; returning the cursor
// would give the following node.
template <class T, class Pred>
typename TLinkedList<T*>::Node* FindNode(const TLinkedList<T*>& list, Pred pred) {
    typename TLinkedList<T*>::Node* cursor = list.Head();
    while (cursor) {
        typename TLinkedList<T*>::Node* node = cursor;
        T* entry = *list.NextValue(cursor);
        if (pred(*entry)) {
            return node;
        }
    }
    return nullptr;
}

// Lets an absent event stay absent: null in, null out, with no call through a null pointer.
std::unique_ptr<CVOMEvent> CloneOf(const CVOMEvent* event) { return event ? event->Clone() : nullptr; }

} // namespace

// Empties a list that owns its animations. The pointer is read before its node is removed, because
// the node is gone by the time the animation is deleted.
void DeleteAnimations(CAnimationList& list) {
    while (!list.IsEmpty()) {
        TAnimation* animation = list.Head()->value;
        list.RemoveFirst();
        delete animation;
    }
}

// Stores identity, level and game only. The pane, the tables and the manager link are set by
// Attach.
CVIN::CVIN(int32_t vinId, TTaskList* taskList, int16_t level, int32_t game)
        : TListedTask(0, false, false, taskList), mVINId(vinId), mLevel(level), mGame(game) {}

// Leaves the manager first, while every member is still intact for whatever calls the manager
// makes on the way out. The prepared entries are owned through raw pointers in the list, so they
// are deleted by hand here.
CVIN::~CVIN() {
    UnregisterFromManager();
    // The pane goes first, so that nothing it reports reaches a VIN that is half gone.
    mPane.reset();
    mTables.FreeEventResponses();
    mTables.FreeReactions();
    mTables.FreePoseAnimations();
    ClearPendingResponses();
    while (!mPrepared.IsEmpty()) {
        CVINPreparedResponse* entry = mPrepared.Head()->value;
        mPrepared.RemoveFirst();
        delete entry;
    }
}

// Does nothing without a manager, so a second call is harmless. The link is null once this
// returns.
void CVIN::UnregisterFromManager() {
    if (CVOM* manager = std::exchange(mManager, nullptr)) {
        // Set again for the calls the manager makes on the way out, cleared afterwards.
        mManager = manager;
        manager->UnregisterVIN(mVINId);
        mManager = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up and the tick

int32_t CVIN::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                     int32_t y) {
    // The pose is set before anything is chosen, because SetRandomClickResponse at the end may
    // already look for a way back from it to an allowed pose.
    mPose = pose;
    mManager = manager;
    mActivationEvent.reset();
    if (mManager) {
        mManager->RegisterVIN(this, mVINId);
    }
    mLayer = layer;
    mPane = std::make_unique<CVINAnimPane>(this, layer, kPaneCels);
    if (mOverlayPicture != 0) {
        mPane->SetHitPicture(mOverlayPicture);
    }
    if (animId != 0 && HasResource(kAnimType, animId)) {
        mPane->LoadAnimation(kAnimType, animId, true);
        mPane->MoveTo(x, y);
        mSkipNextEnd = 1;
        // Stopping plays the queue out at once: the animation's last frame stands, and the stop's
        // report only clears skip-next-end.
        mPane->Wake();
        mPane->Stop();
    } else {
        // Nothing shown: no set-up end will come, so the first response's end must not be skipped;
        // the pane still stands where the VIN's animations are to play.
        mPane->MoveTo(x, y);
        mSkipNextEnd = 0;
    }
    // The allowed poses and all tables must be filled before the last two calls: rescheduling
    // walks the random actions, and the click choice reads the click responses, the allowed poses
    // and the transitions.
    BuildAllowedPoses(allowedPoseMask);
    LoadEventResponses();
    LoadRandomActions();
    LoadReactions();
    LoadClickResponses();
    LoadPoseAnimations();
    LoadTransitions();
    RescheduleRandomActions();
    SetRandomClickResponse();
    return 1;
}

// The new level is stored before the reload, which reads it from the member. The tables are left
// alone when the level is the same, but the pane is moved either way, unless the VIN has pose 0 or
// no pane.
void CVIN::ChangeLevel(int16_t level, int32_t x, int32_t y) {
    if (level != mLevel) {
        mLevel = level;
        ReloadResponseTables();
    }
    if (mPose != 0 && mPane) {
        mPane->MoveTo(x, y);
    }
}

void CVIN::ReloadResponseTables() { mTables.ReloadResponseTables(mVINId, mGame, mLevel); }

// Delivers a completion left over from a response that had nothing to play, then starts at most
// one idle action. The flag is cleared before the report, because the report may lead to a new
// response that sets it again for the next tick.
int32_t CVIN::Tick() {
    if (mCompletionDue) {
        mCompletionDue = 0;
        if (mCurrentResponse) {
            OnAnimationComplete(mCurrentResponse->mResponseId);
        }
    }
    // Only the first node is tested, so the list has to keep the earliest due time in front.
    if (const auto* first = mTables.mRandomActions.FirstNode()) {
        if (int32_t(timeGetTime()) >= first->value.mDueTime) {
            DoRandomAction();
        }
    }
    return 1;
}

// Positive codes release a cue in the manager, except while a response is being cancelled. An end
// and a stop are treated alike: both complete the current response, or kNoResponseId when there is
// none.
void CVIN::HandleAnimEvent(int32_t code) {
    mLastAnimEvent = code;
    if (code > 0) {
        if (!mCancellingInProgressResponse && mManager) {
            mManager->ReleaseCue();
        }
    } else if (code == kAnimEventEnded || code == kAnimEventStopped) {
        // Reading and clearing in one step means the flag swallows a single end; the next one is
        // reported as usual.
        const int32_t skip = std::exchange(mSkipNextEnd, 0);
        if (!skip) {
            OnAnimationComplete(mCurrentResponse ? mCurrentResponse->mResponseId : kNoResponseId);
        }
    }
}

// The cancelling flag goes up before the stop, so that the end reported by the pane is not passed
// on to the manager as a normal completion.
void CVIN::StopAnimation() {
    mCancellingInProgressResponse = 1;
    if (mPane) {
        mPane->Stop();
    }
}

// Bit n - 1 stands for pose n, so poses run from 1 to 32 and pose 0 cannot be allowed. A mask of 5
// (binary 101) adds poses 1 and 3. Poses are added to those already listed.
void CVIN::BuildAllowedPoses(uint32_t mask) {
    for (int32_t n = 1; n <= 32; ++n) {
        if (mask & (1u << (n - 1))) {
            mAllowedPoses.Add(n);
        }
    }
}

// Opens the resource without checking that it exists, so callers test HasResource first. The
// animation comes back already prepared.
std::unique_ptr<TAnimation> CVIN::MakeAnimation(int32_t animId) {
    std::unique_ptr<TResourceHandle> handle(OpenResource(kAnimType, animId));
    char name[24];
    auto animation = std::make_unique<TAnimation>(*handle, DescribeIdentity(kAnimType, animId, name));
    animation->SetResourceId(animId);
    animation->Prepare();
    return animation;
}

// Ids without a resource are skipped silently, so the list may end up shorter than the ids, or
// empty.
void CVIN::BuildAnimations(CAnimationList& animations, const TLinkedList<int32_t>& ids) {
    for (int32_t id : ids) {
        if (HasResource(kAnimType, id)) {
            std::unique_ptr<TAnimation> animation = MakeAnimation(id);
            // Appended before it is released: if the append throws, the unique_ptr still frees the
            // animation.
            animations.Append(animation.get());
            animation.release(); // the list owns it now
        }
    }
}

// Adds an entry holding its own copy of the response. The list owns the entry and the returned
// reference lasts only as long as it stays there. With ready 0 the animations are chosen later,
// when ActivateResponse needs them.
CVINPendingResponse& CVIN::AppendPending(const CResponse& response, int32_t trigger, int32_t origin, int32_t ready) {
    auto entry = std::make_unique<CVINPendingResponse>();
    entry->response = response.Clone();
    entry->triggerResponseId = trigger;
    entry->origin = origin;
    entry->animationsReady = ready;
    mPending.Append(entry.get());
    return *entry.release();
}

// ---------------------------------------------------------------------------------------------
// Hooks

void CVIN::ExhibitForcedBehavior(int32_t) {}
void CVIN::FinishForcedBehavior(int32_t) {}
int32_t CVIN::TransactionStarted() { return 0; }
// Zero means that no choice was made, and the callers then use ChooseDefaultAnimations. An
// override that fills the list and answers nonzero replaces that choice; the wanted pose comes by
// value, so it cannot be changed from here.
int32_t CVIN::ChooseResponseAnimations(TLinkedList<int32_t>&, int32_t, int32_t) { return 0; }

// ---------------------------------------------------------------------------------------------
// Event responses, reactions and follow-ups

const CEventResponseList* CVIN::GetEventResponses(const CVOMEvent& event) { return FindEventResponses(event.mId); }

const CReactionMap::List* CVIN::GetReactionResponses(int32_t eventId) { return FindReactions(eventId); }

// Makes the event current and drops pending entries that no longer matter. If the event sets a
// click response, is of the special class or ends a time of ignored clicks, it also becomes the
// activation event and the masks and sequences restart at 0.
void CVIN::NewEvent(const CVOMEvent& event) {
    mCurrentEvent = event.Clone();
    PrunePendingResponses();
    const int32_t set = ClickResponseSet(event.mId);
    if (set || event.mClass == kEventClassSpecial || mClicksIgnored) {
        mActivationEvent = event.Clone();
        mLastMask = mLastSequence = mClickMask = mClickSequence = 0;
        mClicksIgnored = 0;
    }
    // A special event without a click response of its own gets one drawn from the click table.
    if (!set && event.mClass == kEventClassSpecial) {
        SetRandomClickResponse();
    }
}

// The event becomes current in every case, even for the raised classes that return early. After
// that, either the event's own click response is taken with this mask and sequence, or a random
// one is drawn.
void CVIN::ResponseActivated(const CVOMEvent& event, int32_t mask, int32_t sequence) {
    mCurrentEvent = event.Clone();
    if (event.mClass > kRaisedClassOffset) {
        return; // the prerequisite of a click activation
    }
    if (ClickResponseSet(event.mId)) {
        mActivationEvent = event.Clone();
        mLastMask = mClickMask = mask;
        mLastSequence = mClickSequence = sequence;
    } else {
        SetRandomClickResponse();
    }
}

// Prepares a response for StartorCompleteResponse to play later. The entry remembers the pose from
// before, which CancelActivation needs to undo the step. With pose 0 no animations are chosen, and
// the response will complete at a tick instead.
int32_t CVIN::StartResponse(const CResponse& response) {
    auto entry = std::make_unique<CVINPreparedResponse>(response.Clone(), mPose);
    if (!entry->response) {
        return 0; // nothing that can be kept
    }
    if (mPose != 0) {
        int32_t wanted = ChoosePose();
        TLinkedList<int32_t> ids;
        if (!ChooseResponseAnimations(ids, response.mResponseId, wanted)) {
            ChooseDefaultAnimations(ids, response.mResponseId, mPose, wanted);
        }
        BuildAnimations(entry->animations, ids);
        // The pose moves on at preparation, not at playback, so a response prepared next is chosen
        // from the pose in which this one will end.
        mPose = wanted;
    }
    mPrepared.Append(entry.get());
    entry.release();
    return 1;
}

// Plays the first prepared response with this id; answers 0 when none is waiting. The entry leaves
// the list before any outside call is made.
int32_t CVIN::StartorCompleteResponse(int32_t responseId, const CVOMEvent& event) {
    auto* node =
        FindNode(mPrepared, [&](const CVINPreparedResponse& e) { return e.response && e.response->mResponseId == responseId; });
    if (!node) {
        return 0;
    }
    std::unique_ptr<CVINPreparedResponse> entry(node->value);
    mPrepared.RemoveAt(node);
    // Set before the manager is told, because ResponsePlaying reads the current response to decide
    // whether a click may replay it.
    mCurrentResponse = std::move(entry->response);
    if (mManager) {
        mManager->NotifyResponsePlaying(responseId, mVINId, event);
    }
    // Ids above this limit are acted out by the ExhibitForcedBehavior hook and play no animations
    // through the pane here.
    if (responseId > kLastCharacterResponseId) {
        ExhibitForcedBehavior(responseId);
        return 1;
    }
    mbRespInProgress = 1;
    int32_t given = 0;
    while (!entry->animations.IsEmpty()) {
        std::unique_ptr<TAnimation> animation(entry->animations.Head()->value);
        entry->animations.RemoveFirst();
        if (mPane) {
            mPane->Play(std::move(animation), false);
            ++given;
        }
    }
    // The pane is woken once, after the whole sequence is queued. With nothing queued no end would
    // ever be reported, so the completion is left to the next tick.
    if (given) {
        mPane->Wake();
    } else {
        mCompletionDue = 1;
    }
    return 1;
}

// Resets the state of the finished response and then tells the manager, by the route its kind
// calls for. A cancelled response, or an end with no current response, is not reported.
int32_t CVIN::OnAnimationComplete(int32_t responseId) {
    mbRespInProgress = 0;
    // Taken out first: reporting the end may start this VIN's next response.
    std::unique_ptr<CResponse> ended = std::move(mCurrentResponse);
    // Copied because the member is cleared before the manager is called; a response started from
    // inside that call must not inherit the flag.
    const int32_t cancelling = mCancellingInProgressResponse;
    mPoseForced = 0;
    mCancellingInProgressResponse = 0;
    if (ended && !cancelling && mManager) {
        if (ended->GetKind() == kResponseKindRandom) {
            mManager->RemoveRandomResponse(responseId);
        } else {
            mManager->ResponseCompleted(responseId);
        }
    }
    return 0;
}

// Collects the current event's reactions to this response. A reaction is left out when its group
// mask shares a bit with the given mask: group 4 is skipped under mask 6 and kept under mask 3.
void CVIN::GatherReactions(TLinkedList<CReactionResponse>& list, int32_t responseId, int32_t mask) {
    if (!mCurrentEvent) {
        return;
    }
    if (const auto* reactions = FindReactions(mCurrentEvent->mId)) {
        for (const CReactionResponse& reaction : *reactions) {
            if (reaction.mTriggerResponseId == responseId && (reaction.mGroupMask & mask) == 0) {
                list.Append(reaction);
            }
        }
    }
}

// Queues at most one reaction to a response that has started, drawn by weight, with its animations
// built at once. It waits in the pending list until its trigger response is reported to
// TakeFollowUpResponse.
void CVIN::ResponseStarted(const CResponse& response, int32_t mask) {
    TLinkedList<CReactionResponse> reactions;
    GatherReactions(reactions, response.mResponseId, mask);
    if (reactions.IsEmpty()) {
        return;
    }
    int32_t sum = 0;
    for (const CReactionResponse& reaction : reactions) {
        sum += reaction.mWeight;
    }
    // The draw is walked down the weights. With weights 30 and 70 a draw of 45 passes the first,
    // leaving 15, and 15 is below 70, so the second is taken. If all weights are 0 the draw is 0
    // and none is chosen.
    int32_t draw = sum > 0 ? RandomBelow(sum) : 0;
    for (const CReactionResponse& reaction : reactions) {
        if (draw >= reaction.mWeight) {
            draw -= reaction.mWeight;
            continue;
        }
        auto entry = std::make_unique<CVINPendingResponse>();
        entry->response = reaction.Clone();
        entry->triggerResponseId = response.mResponseId;
        entry->origin = kPendingReaction;
        entry->animationsReady = 1;
        AddResponseAnimations(*entry, reaction.mResponseId);
        mPending.Append(entry.get());
        entry.release();
        return;
    }
}

// Mask and sequence are noted for any VIN's response, the rest only for its own. A waiting
// follow-up becomes the click response; failing that, the response now playing does, if its id may
// be replayed.
void CVIN::ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) {
    mLastMask = mask;
    mLastSequence = sequence;
    if (vinId != mVINId) {
        return;
    }
    if (TakeFollowUpResponse(responseId, event, mask, sequence)) {
        return;
    }
    if (!mCurrentResponse || !IsRepeatableOnClick(mCurrentResponse->mResponseId)) {
        return;
    }
    mClickResponse = mCurrentResponse->Clone();
    // Queued without animations: a replay is chosen anew at the click, from the pose the VIN has
    // then.
    AppendPending(*mClickResponse, kNoResponseId, kPendingReplay, 0);
    mActivationEvent = CloneOf(mCurrentEvent.get());
    mClickSequence = mLastSequence;
    mClickMask = mLastMask;
}

// The counterpart of ResponsePlaying: follow-ups to other VINs' responses are taken when those
// end, follow-ups to its own already when they begin.
void CVIN::ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) {
    mLastMask = mask;
    mLastSequence = sequence;
    if (vinId == mVINId) {
        return;
    }
    TakeFollowUpResponse(responseId, event, mask, sequence);
}

// Makes the first pending entry triggered by this response the click response, and answers 1. The
// entry stays in the list, where ActivateResponse finds it by response id.
int32_t CVIN::TakeFollowUpResponse(int32_t responseId, const CVOMEvent& event, int32_t mask, int32_t sequence) {
    // kNoResponseId marks the entries without a trigger; it never triggers one of them.
    if (responseId == kNoResponseId) {
        return 0;
    }
    auto* node = FindNode(mPending, [&](const CVINPendingResponse& e) { return e.triggerResponseId == responseId; });
    if (!node) {
        return 0;
    }
    mClickResponse = node->value->response->Clone();
    mActivationEvent = event.Clone();
    mClickMask = mask;
    mClickSequence = sequence;
    // A forced pose belongs to the response being played, so the VIN is not led out of it here.
    if (!mPoseForced) {
        ReturnToAllowedPose();
    }
    return 1;
}

void CVIN::ClearPendingResponses() {
    while (!mPending.IsEmpty()) {
        CVINPendingResponse* entry = mPending.Head()->value;
        mPending.RemoveFirst();
        delete entry;
    }
}

// Keeps waiting reactions and the entry that belongs to the present click response; all others are
// deleted. The cursor has already moved past a node when that node is removed, so the walk can go
// on.
void CVIN::PrunePendingResponses() {
    auto* cursor = mPending.Head();
    while (cursor) {
        auto* node = cursor;
        CVINPendingResponse* entry = *mPending.NextValue(cursor);
        const bool keep = entry->origin == kPendingReaction ||
                          (mClickResponse && entry->response && entry->response->mResponseId == mClickResponse->mResponseId);
        if (!keep) {
            mPending.RemoveAt(node);
            delete entry;
        }
    }
}

// Withdraws a prepared response and, separately, a reaction waiting for it as trigger. Answers 1
// if either was found.
int32_t CVIN::CancelActivation(int32_t responseId) {
    int32_t found = 0;
    if (auto* node = FindNode(
            mPrepared, [&](const CVINPreparedResponse& e) { return e.response && e.response->mResponseId == responseId; })) {
        std::unique_ptr<CVINPreparedResponse> entry(node->value);
        mPrepared.RemoveAt(node);
        if (mPose != 0) {
            // Takes back the pose step that StartResponse made ahead of playback.
            mPose = entry->poseBefore;
        }
        found = 1;
    }
    if (auto* node = FindNode(mPending, [&](const CVINPendingResponse& e) {
            return e.response && e.response->GetKind() == kResponseKindReaction && e.triggerResponseId == responseId;
        })) {
        std::unique_ptr<CVINPendingResponse> entry(node->value);
        mPending.RemoveAt(node);
        found = 1;
    }
    return found;
}

// With a pose, the stop happens under the flag, so its end goes unreported, and the flag is then
// cleared. With pose 0 nothing is stopped and the flag stays up until the next
// OnAnimationComplete, which is then not reported either.
int32_t CVIN::CancelResponse(int32_t) {
    mCancellingInProgressResponse = 1;
    if (mPose != 0) {
        if (mPane) {
            mPane->Stop();
        }
        mCancellingInProgressResponse = 0;
    }
    return 1;
}

// The qualified name runs this class's CancelResponse even when a derived class has its own.
void CVIN::CompleteInProgressResponse(int32_t responseId) { CVIN::CancelResponse(responseId); }

void CVIN::CompleteResponse(int32_t responseId) { FinishForcedBehavior(responseId); }

void CVIN::CompleteActivatedResponse(int32_t responseId) {
    CancelActivation(responseId);
    FinishForcedBehavior(responseId);
}

// ---------------------------------------------------------------------------------------------
// Clicks

void CVIN::OnVINClick() {
    if (mClicksIgnored || !mManager) {
        return;
    }
    // A click during a response flushes the manager instead of starting another response.
    if (mbRespInProgress) {
        mManager->Flush();
        return;
    }
    if (!mClickResponse) {
        return;
    }
    // Copies: the manager's flush may replace the VIN's click response and activation event.
    std::unique_ptr<CResponse> response = mClickResponse->Clone();
    std::unique_ptr<CVOMEvent> activation = CloneOf(mActivationEvent.get());
    // Stands in when there is no activation event, so the manager is handed an event in either
    // case.
    const CVOMPlainEvent placeholder(kPlaceholderEventId, kEventClassGame);
    mManager->ActivateResponse(mVINId, *response, activation ? activation.get() : &placeholder, mClickMask, mClickSequence);
}

// Looks for the event's reaction whose own response id is kNoResponseId; that one is the event's
// click response. If there is none it answers 0 and changes nothing. Otherwise it replaces all
// pending entries with this one, animations included.
int32_t CVIN::ClickResponseSet(int32_t eventId) {
    const auto* reactions = FindReactions(eventId);
    if (!reactions) {
        return 0;
    }
    const CReactionResponse* click = nullptr;
    for (const CReactionResponse& reaction : *reactions) {
        if (reaction.mResponseId == kNoResponseId) {
            click = &reaction;
            break;
        }
    }
    if (!click) {
        return 0;
    }
    ClearPendingResponses();
    mClickResponse = click->Clone();
    auto entry = std::make_unique<CVINPendingResponse>();
    entry->response = click->Clone();
    entry->triggerResponseId = kNoResponseId;
    entry->origin = kPendingEventClick;
    entry->animationsReady = 1;
    AddResponseAnimations(*entry, kNoResponseId);
    mPending.Append(entry.get());
    entry.release();
    ReturnToAllowedPose();
    return 1;
}

// Draws a click response by percent, with the default standing for whatever the chances leave
// over. With chances 20 and 30, a draw of 35 passes the first, leaving 15, and takes the second;
// draws from 50 up keep the default.
void CVIN::SetRandomClickResponse() {
    mClickResponse = std::make_unique<CClickResponse>(MakeDefaultClickResponse());
    int32_t draw = RandomBelow(100);
    for (const CClickResponse& click : mTables.mClickResponses) {
        if (draw < click.mChance) {
            mClickResponse = click.Clone();
            mActivationEvent.reset();
            mLastMask = mLastSequence = mClickMask = mClickSequence = 0;
            mClicksIgnored = 0;
            ReturnToAllowedPose();
            break;
        }
        draw -= click.mChance;
    }
    // Emptied before the append, so the new click response is the only entry left.
    ClearPendingResponses();
    AppendPending(*mClickResponse, kNoResponseId, kPendingClickTable, 0);
}

void CVIN::ResetClickResponse() { SetRandomClickResponse(); }

// Plays the click response from its pending entry and returns it, or null when there is none. The
// result still belongs to the VIN and is valid until the click response is replaced.
const CResponse* CVIN::ActivateResponse() {
    if (!mClickResponse) {
        return nullptr;
    }
    const int32_t responseId = mClickResponse->mResponseId;
    mCurrentResponse = mClickResponse->Clone();
    mbRespInProgress = 1;
    int32_t given = 0;
    auto* node =
        FindNode(mPending, [&](const CVINPendingResponse& e) { return e.response && e.response->mResponseId == responseId; });
    if (node) {
        CVINPendingResponse& entry = *node->value;
        if (!entry.animationsReady) {
            AddResponseAnimations(entry, responseId);
        }
        // The entry stays in the list but its animations are handed to the pane, so another
        // activation has to choose a new set.
        entry.animationsReady = 0;
        while (!entry.animations.IsEmpty()) {
            std::unique_ptr<TAnimation> animation(entry.animations.Head()->value);
            entry.animations.RemoveFirst();
            if (mPane) {
                mPane->Play(std::move(animation), true);
                ++given;
            }
        }
        if (given) {
            mPane->Wake();
            // The end pose is adopted only when something was really given to the pane.
            mPose = entry.endPose;
        }
    }
    if (!given || responseId == kNoResponseId) {
        // Nothing to play (or a marker response): reported complete at the next tick.
        mCompletionDue = 1;
    }
    return mClickResponse.get();
}

// Prefers the current event's reaction with this id; without one the click response stays as it
// was. Unlike OnVINClick it passes the last mask and sequence seen, and a null event when no
// activation event is set.
void CVIN::DoClickResponse(int32_t responseId) {
    if (mCurrentEvent) {
        if (const auto* reactions = FindReactions(mCurrentEvent->mId)) {
            for (const CReactionResponse& reaction : *reactions) {
                if (reaction.mResponseId == responseId) {
                    mClickResponse = reaction.Clone();
                    break;
                }
            }
        }
    }
    if (!mManager || !mClickResponse) {
        return;
    }
    std::unique_ptr<CResponse> response = mClickResponse->Clone();
    std::unique_ptr<CVOMEvent> activation = CloneOf(mActivationEvent.get());
    mManager->ActivateResponse(mVINId, *response, activation.get(), mLastMask, mLastSequence);
}

namespace {

// Response ids a click may not replay, as inclusive ranges, by VIN id.
struct TIdRange {
    int32_t first;
    int32_t last;
};
// One row for a VIN; an id on its own is written as a range with equal ends.
struct TNotReplayed {
    int32_t vinId;
    std::vector<TIdRange> ranges;
};

// Built on the first call and kept from then on.
const std::vector<TNotReplayed>& NotReplayedTable() {
    static const std::vector<TNotReplayed> table = {
        {1, {{1001, 1004}, {1010, 1010}, {1012, 1012}, {1024, 1025}, {1034, 1036}, {1038, 1038}, {1051, 1051}}},
        {2, {{1, 4}, {73, 73}, {79, 80}, {83, 86}}},
        {3, {{2001, 2004}, {2008, 2008}, {2010, 2010}, {2013, 2014}, {2022, 2022}, {2027, 2028}, {2033, 2033}}},
        {4, {{3001, 3004}, {3009, 3009}, {3023, 3025}, {3033, 3034}}},
        {5, {{4001, 4004}, {4022, 4022}, {4026, 4027}, {4033, 4033}, {4040, 4040}}},
        {7,
         {{100001, 100004},
          {100008, 100009},
          {100011, 100011},
          {100014, 100014},
          {100016, 100016},
          {100018, 100018},
          {100035, 100035}}},
        {8,
         {{101001, 101004},
          {101008, 101009},
          {101011, 101011},
          {101014, 101014},
          {101016, 101016},
          {101018, 101018},
          {101035, 101035}}},
        {9, {{102001, 102004}, {102008, 102009}, {102011, 102011}, {102014, 102014}, {102016, 102016}, {102018, 102018}}},
        {10, {{103001, 103004}, {103009, 103009}, {103014, 103014}, {103024, 103025}, {103058, 103058}, {103061, 103063}}},
        {11, {{104001, 104004}, {104014, 104014}, {104019, 104020}, {104027, 104028}}},
        {12, {{300001, 300004}, {300008, 300009}, {300011, 300011}, {300014, 300014}, {300016, 300016}, {300018, 300018}}},
        {13,
         {{301001, 301003},
          {301005, 301005},
          {301014, 301014},
          {301026, 301028},
          {301035, 301038},
          {301073, 301073},
          {301082, 301082}}},
        {14,
         {{302001, 302004},
          {302008, 302009},
          {302011, 302011},
          {302014, 302014},
          {302016, 302016},
          {302018, 302018},
          {302023, 302023}}},
        {15, {{303001, 303004}, {303009, 303009}, {303011, 303011}, {303014, 303014}, {303016, 303016}, {303018, 303018}}},
        {16, {{304001, 304004}, {304007, 304009}, {304014, 304014}, {304026, 304026}, {304029, 304029}, {304031, 304031}}},
    };
    return table;
}

} // namespace

// Answers 0 when the id falls in a range of this VIN's row, ends included. For VIN 2, id 80 lies
// in 79-80 and is refused, while 81 is repeatable. A VIN without a row may repeat everything.
int32_t CVIN::IsRepeatableOnClick(int32_t responseId) {
    for (const TNotReplayed& row : NotReplayedTable()) {
        if (row.vinId != mVINId) {
            continue;
        }
        for (const TIdRange& range : row.ranges) {
            if (responseId >= range.first && responseId <= range.last) {
                return 0;
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Idle actions and the return to an allowed pose

int32_t CVIN::NextDueTime(const CRandomResponse& action, uint32_t now) {
    const int32_t part = action.mRandomRange > 1 ? RandomBelow(action.mRandomRange) : 0;
    return int32_t(now + uint32_t(action.mBaseDelay) + uint32_t(part));
}

// Puts the first action back with a new due time before testing whether it can run. An action that
// is blocked now therefore waits for its next turn instead of being tried again at every tick.
void CVIN::DoRandomAction() {
    auto* first = mTables.mRandomActions.FirstNode();
    if (!first) {
        return;
    }
    CRandomResponse action = first->value;
    mTables.mRandomActions.Erase(first);
    action.mDueTime = NextDueTime(action, timeGetTime());
    mTables.mRandomActions.InsertValue(action);

    if (mbRespInProgress) {
        return;
    }
    TBoardLink* board = CurrentBoardLink();
    if (!board || board->BlocksRandomActions()) {
        return;
    }
    int32_t animId = 0;
    int32_t pose = 0;
    if (!ChooseRandomActionAnimation(action.mResponseId, animId, pose)) {
        return;
    }
    // Tested before the manager is asked: an accepted action that cannot play would stay in its
    // list and keep it busy.
    if (!HasResource(kAnimType, animId) || !mPane || !mManager) {
        return;
    }
    if (!mManager->StartRandomResponse(action, mVINId)) {
        return;
    }
    mbRespInProgress = 1;
    mCurrentResponse = action.Clone();
    try {
        mPane->LoadAnimation(kAnimType, animId, true);
    } catch (...) {
        // The manager has already accepted the action, so a failed load must withdraw it there as
        // well as here before the exception goes on.
        mbRespInProgress = 0;
        mCurrentResponse.reset();
        mManager->RemoveRandomResponse(action.mResponseId);
        throw;
    }
    mPane->Wake();
    mPose = pose;
}

// Gives each action a new time counted from one common moment. They are copied out and inserted
// again because the due time decides their place in the list.
void CVIN::RescheduleRandomActions() {
    const uint32_t now = timeGetTime();
    std::vector<CRandomResponse> actions;
    for (const CRandomResponse& action : mTables.mRandomActions) {
        actions.push_back(action);
    }
    mTables.mRandomActions.Clear();
    for (CRandomResponse& action : actions) {
        action.mDueTime = NextDueTime(action, now);
        mTables.mRandomActions.InsertValue(action);
    }
}

void CVIN::ResumeRandomActions() { RescheduleRandomActions(); }

// The first alternative that starts in the current pose decides. If that pose is not allowed, an
// action that would change the pose is refused. Only the first animation of the picked sequence is
// used.
int32_t CVIN::ChooseRandomActionAnimation(int32_t responseId, int32_t& animId, int32_t& pose) {
    const auto* alternatives = mTables.mPoseAnimations.Find(responseId);
    if (!alternatives) {
        return 0;
    }
    const int32_t blocked = IsPoseDisallowed(mPose);
    for (const CVINPoseAnimation* alternative : *alternatives) {
        if (alternative->mFromPose != mPose) {
            continue;
        }
        if (alternative->mToPose != mPose && blocked) {
            return 0;
        }
        TLinkedList<int32_t> sequence;
        PickRandomAnimation(sequence, *alternative);
        if (sequence.IsEmpty()) {
            return 0;
        }
        animId = sequence.Head()->value;
        pose = alternative->mToPose;
        return 1;
    }
    return 0;
}

// Walks the VIN from a pose it may not keep to an allowed one, as a random response of its own.
// Does nothing with pose 0 or when the pose is allowed already.
void CVIN::ReturnToAllowedPose() {
    if (mPose == 0 || !IsPoseDisallowed(mPose)) {
        return;
    }
    if (mbRespInProgress && mPane) {
        mPane->Stop();
        // The reported end may have led the VIN back already (a follow-up taken on the way).
        if (!IsPoseDisallowed(mPose)) {
            return;
        }
    }
    const int32_t target = ChoosePose();
    mCurrentResponse = std::make_unique<CRandomResponse>(MakeReturnToPoseResponse());
    TLinkedList<int32_t> ids;
    AddTransitionBefore(ids, mPose, target);
    int32_t loaded = 0;
    for (int32_t id : ids) {
        if (mPane && HasResource(kAnimType, id)) {
            mPane->LoadAnimation(kAnimType, id, true);
            mbRespInProgress = 1;
            loaded = 1;
        }
    }
    // Without a transition to play there is no end to wait for, so the next tick completes the
    // walk.
    if (!loaded) {
        mCompletionDue = 1;
    }
    if (mPane) {
        mPane->Wake();
    }
    mPose = target;
    // The current response is tested before it is used, since an end reported in the meantime
    // would have taken it out.
    if (!mManager || !mCurrentResponse || !mManager->StartRandomResponse(*mCurrentResponse, mVINId)) {
        // Refused: the walk still ends in the target pose, but its end is not reported.
        mCancellingInProgressResponse = 1;
        if (mPane) {
            mPane->Stop();
        }
    }
}

// The flag is up only around the stop, so the stopped action's end is not reported and later ends
// are.
void CVIN::CancelRandomResponse(int32_t) {
    mCancellingInProgressResponse = 1;
    if (mPose != 0 && mPane) {
        mPane->Stop();
    }
    mCancellingInProgressResponse = 0;
}

// ---------------------------------------------------------------------------------------------
// Poses and the choice of animations

int32_t CVIN::IsPoseDisallowed(int32_t pose) {
    for (int32_t allowed : mAllowedPoses) {
        if (allowed == pose) {
            return 0;
        }
    }
    return 1;
}

// An allowed, unforced pose is kept for draws 25 to 99, about three times in four. Otherwise any
// allowed pose is drawn, which may be the same one again. With poses 1 and 3 allowed and the VIN
// in 1, a draw of 60 stays, while a draw of 10 leads to a second draw between both.
int32_t CVIN::ChoosePose() {
    const int32_t draw = RandomBelow(100);
    if (draw >= 25 && !mPoseForced && !IsPoseDisallowed(mPose)) {
        return mPose;
    }
    const int32_t n = mAllowedPoses.Count();
    if (n >= 2) {
        return mAllowedPoses[RandomBelow(n)];
    }
    if (n == 1) {
        return mAllowedPoses[0];
    }
    return mPose; // no pose is allowed: stay where the VIN is
}

// Replaces the whole list, so transitions must be added after this call. The list is left empty
// when the alternative has no sequences; a single sequence takes no draw.
void CVIN::PickRandomAnimation(TLinkedList<int32_t>& list, const CVINPoseAnimation& alternative) {
    list.FreeNodes();
    const int32_t n = alternative.mSequences.Count();
    if (n == 0) {
        return;
    }
    const int32_t k = n >= 2 ? RandomBelow(n) : 0;
    list.Assign(alternative.mSequences.NodeAt(k)->value);
}

void CVIN::AddTransitionBefore(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose) {
    const CVINTransition* transition = mTables.mTransitions.FindTransition(fromPose, toPose);
    if (!transition) {
        return;
    }
    // Each id goes before the same old first node, which keeps the transition in order: 3, 4 put
    // before 7 gives 3, 4, 7. An empty list is simply appended to.
    auto* oldFirst = list.Head();
    for (int32_t id : transition->mAnimations) {
        if (oldFirst) {
            list.InsertBefore(oldFirst, id);
        } else {
            list.Append(id);
        }
    }
}

void CVIN::AddTransitionAfter(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose) {
    const CVINTransition* transition = mTables.mTransitions.FindTransition(fromPose, toPose);
    if (!transition) {
        return;
    }
    for (int32_t id : transition->mAnimations) {
        list.Append(id);
    }
}

// Looks for a sequence by falling preference: one from the current to the wanted pose, one that
// starts here, one that ends there, then any. Transitions fill the gaps: from pose 2 to 5 with
// only a 1-to-3 alternative, the list is 2 to 1, the sequence, 3 to 5. The wanted pose changes
// only when the response forces its own.
void CVIN::ChooseDefaultAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t pose, int32_t& wantedPose) {
    const auto* alternatives = mTables.mPoseAnimations.Find(responseId);
    if (!alternatives || alternatives->IsEmpty()) {
        return;
    }
    std::vector<const CVINPoseAnimation*> all;
    for (const CVINPoseAnimation* alternative : *alternatives) {
        all.push_back(alternative);
    }
    // Needs a list that is not empty; every call below comes after such a test. A single candidate
    // takes no draw.
    auto pickOne = [](const std::vector<const CVINPoseAnimation*>& among) {
        return among.size() >= 2 ? among[size_t(RandomBelow(int32_t(among.size())))] : among.front();
    };

    // Only the first alternative's end pose is tested, and it speaks for the whole response.
    if (IsPoseDisallowed(all.front()->mToPose)) {
        // The response ends in a pose the VIN should not stay in: it goes there all the same.
        for (const CVINPoseAnimation* alternative : all) {
            if (alternative->mFromPose == pose) {
                PickRandomAnimation(list, *alternative);
                wantedPose = alternative->mToPose;
                // Makes ChoosePose look for another pose until OnAnimationComplete clears it, and
                // keeps a follow-up from leading the VIN away early.
                mPoseForced = 1;
                return;
            }
        }
        PickRandomAnimation(list, *all.front());
        AddTransitionBefore(list, pose, all.front()->mFromPose);
        mPoseForced = 1;
        wantedPose = all.front()->mToPose;
        return;
    }
    for (const CVINPoseAnimation* alternative : all) {
        if (alternative->mFromPose == pose && alternative->mToPose == wantedPose) {
            PickRandomAnimation(list, *alternative);
            return;
        }
    }
    std::vector<const CVINPoseAnimation*> fromHere;
    for (const CVINPoseAnimation* alternative : all) {
        if (alternative->mFromPose == pose) {
            fromHere.push_back(alternative);
        }
    }
    if (!fromHere.empty()) {
        const CVINPoseAnimation* chosen = pickOne(fromHere);
        PickRandomAnimation(list, *chosen);
        AddTransitionAfter(list, chosen->mToPose, wantedPose);
        return;
    }
    std::vector<const CVINPoseAnimation*> toWanted;
    for (const CVINPoseAnimation* alternative : all) {
        if (alternative->mToPose == wantedPose) {
            toWanted.push_back(alternative);
        }
    }
    if (!toWanted.empty()) {
        const CVINPoseAnimation* chosen = pickOne(toWanted);
        PickRandomAnimation(list, *chosen);
        AddTransitionBefore(list, pose, chosen->mFromPose);
        return;
    }
    const CVINPoseAnimation* chosen = pickOne(all);
    PickRandomAnimation(list, *chosen);
    AddTransitionBefore(list, pose, chosen->mFromPose);
    AddTransitionAfter(list, chosen->mToPose, wantedPose);
}

// Unlike StartResponse this leaves the VIN's pose alone: the end pose is kept in the entry, and
// ActivateResponse adopts it once the animations play.
void CVIN::AddResponseAnimations(CVINPendingResponse& entry, int32_t responseId) {
    int32_t wanted = ChoosePose();
    TLinkedList<int32_t> ids;
    if (!ChooseResponseAnimations(ids, responseId, wanted)) {
        ChooseDefaultAnimations(ids, responseId, mPose, wanted);
    }
    entry.endPose = wanted;
    BuildAnimations(entry.animations, ids);
}
