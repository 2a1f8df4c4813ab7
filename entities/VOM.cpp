/*
 * Queues events and turns them one at a time into transactions, which gather responses from the
 * registered VINs and play them. Tick drives it: it clears retired transactions, lets Clock and
 * Special events interrupt, then steps the current transaction or starts the next event.
 * ActivateResponse bypasses the queue by flushing everything and starting its own transaction.
 * VINs hear of each change through broadcasts and may call back into the manager, so transactions
 * are normally retired rather than deleted on the spot, and pointers are tested again after calls
 * that reach VINs.
 */
#include "entities/VOM.h"

#include "entities/EnumNameList.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

#include <limits>

namespace {

// Kept once for the whole program: only one manager exists at a time, and the computer players
// listen to the state through the board.
int32_t gLastQueueTrans = 0;
// 1 when the current transaction was of the Special class at the last UpdateBusyState, else 0;
// kept so that only changes are announced.
int32_t gLastSpecial = 0;

void Trace(const char* operation, int32_t responseId) {
    platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::%s(%s)", operation, gResponseNames.Lookup(responseId));
}

} // namespace

CVOM::CVOM(TTaskList* taskList) : TListedTask(0, false, false, taskList), mRandomResponses(*this) {
    // A manager deleted while busy leaves "busy" remembered; the new screen must still announce
    // its own first busy state.
    ForgetLastStates();
}

CVOM::~CVOM() {
    // Deleted while the registry is still filled, because a dying transaction cancels what still
    // runs and looks up its VINs there. reset() empties the pointer before deleting, so a VIN that
    // calls back finds nothing current.
    mCurrent.reset();
    mSuspended.reset();
    mRandomResponses.DeleteAll(); // the VINs are not told
    DeleteRetired();
    DeleteRetired(); // whatever the first round's cancellations retired
    mVINs.Clear();
    mQueue.Clear();
}

int32_t CVOM::LastQueueTrans() { return gLastQueueTrans; }
int32_t CVOM::LastSpecial() { return gLastSpecial; }

void CVOM::ForgetLastStates() {
    gLastQueueTrans = 0;
    gLastSpecial = 0;
}

// ---------------------------------------------------------------------------------------------
// Registry and broadcasts

void CVOM::RegisterVIN(CVIN* vin, int32_t id) {
    // Registering a known id replaces its pointer. The registry does not own the VINs, so the
    // replaced one is not deleted.
    if (auto* node = mVINs.FindKey(id)) {
        node->value.value = vin; // one entry per id
        return;
    }
    mVINs.InsertKeyValue(id, vin);
}

int32_t CVOM::UnregisterVIN(int32_t id) {
    if (!mVINs.FindKey(id)) {
        return 0;
    }
    // The transactions drop the VIN's responses first, while its id can still be looked up.
    if (mCurrent) {
        mCurrent->RemoveVIN(id);
    }
    if (mSuspended) {
        mSuspended->RemoveVIN(id);
    }
    // Searched again instead of keeping the first node, since RemoveVIN may have led to calls that
    // changed the registry.
    if (auto* node = mVINs.FindKey(id)) {
        mVINs.Erase(node);
    }
    return 1;
}

int32_t CVOM::IsRegistered(int32_t id) const { return mVINs.FindKey(id) != nullptr ? 1 : 0; }

CVIN* CVOM::FindVIN(int32_t id) const {
    auto* node = mVINs.FindKey(id);
    return node ? node->value.value : nullptr;
}

void CVOM::ForEachVIN(const std::function<void(CVIN&)>& f) {
    ForEachRegistered([&f](int32_t, CVIN& vin) { f(vin); });
}

// Visits the VINs in rising id order and searches the registry afresh for the first id above the
// last one visited. No iterator is held across f, so f may register or unregister VINs. With ids
// 1, 3 and 5, if the call for 1 removes 3, the next visited is 5; an id added below the last one
// is not visited. Null entries are skipped.
void CVOM::ForEachRegistered(const std::function<void(int32_t id, CVIN&)>& f) {
    // Lets the first search accept whatever id comes first, even zero or a negative one, which a
    // comparison with lastId 0 would pass over.
    bool first = true;
    int32_t lastId = 0;
    for (;;) {
        bool found = false;
        CVIN* next = nullptr;
        for (const auto& entry : mVINs) {
            if (first || entry.key > lastId) {
                lastId = entry.key;
                next = entry.value;
                found = true;
                break;
            }
        }
        if (!found) {
            return;
        }
        first = false;
        if (next != nullptr) {
            f(lastId, *next);
        }
    }
}

CVIN* CVOM::OwnerOf(const CResponse& response, const char* operation) {
    CVIN* vin = FindVIN(response.mVINId);
    if (vin == nullptr) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::%s: VIN %d of response %d is not registered", operation,
                               response.mVINId, response.mResponseId);
    }
    return vin;
}

void CVOM::BroadcastResume() {
    ForEachVIN([](CVIN& vin) { vin.ResumeRandomActions(); });
}

void CVOM::BroadcastResetClickResponse() {
    ForEachVIN([](CVIN& vin) { vin.ResetClickResponse(); });
}

void CVOM::BroadcastState(int32_t code) {
    ForEachVIN([code](CVIN& vin) { vin.SetVOMState(code); });
}

void CVOM::UpdateBusyState() {
    // A suspended transaction does not count as busy by itself.
    const int32_t busy = (mCurrent || !mQueue.IsEmpty() || !mRandomResponses.IsEmpty()) ? 1 : 0;
    const int32_t special = (mCurrent && mCurrent->Event().mClass == kEventClassSpecial) ? 1 : 0;
    const int32_t wasBusy = gLastQueueTrans;
    const int32_t wasSpecial = gLastSpecial;
    // Stored before any broadcast, so that a VIN calling back into UpdateBusyState compares with
    // the new state and the same change is not announced twice.
    gLastQueueTrans = busy;
    gLastSpecial = special;
    // Busy comes before the Special start, and the Special end before idle. Going from idle to a
    // Special transaction sends Busy, then SpecialStarted; going straight back sends SpecialEnded,
    // then Idle. One Special directly following another sends nothing.
    if (busy && !wasBusy) {
        BroadcastState(kVOMStateBusy);
    }
    if (special && !wasSpecial) {
        BroadcastState(kVOMStateSpecialStarted);
    } else if (!special && wasSpecial) {
        BroadcastState(kVOMStateSpecialEnded);
    }
    if (!busy && wasBusy) {
        BroadcastState(kVOMStateIdle);
    }
}

// ---------------------------------------------------------------------------------------------
// Events and flow

void CVOM::PostEvent(const CVOMEvent& event) {
    // A manager taken out of its task list's runs takes no Game events: they would pile up and all
    // play at once when it runs again. (Suspending the world's lists, as a board does while a panel
    // is open, leaves the manager itself running: what the panel posts then still plays after.)
    if (event.mClass > kEventClassClock && IsSuspended()) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::PostEvent: event %d dropped while suspended", event.mId);
        return;
    }
    mQueue.Push(event);
    // VINs hear of the busy state as soon as the event is queued, before a tick starts it.
    UpdateBusyState();
}

// Retired transactions go first, since no call from the previous tick can still be using them. A
// finished transaction is then retired, and its successor can start in this same tick. The result
// is always 1.
int32_t CVOM::Tick() {
    DeleteRetired();
    if (mCurrent && mCurrent->IsFinished()) {
        Retire(std::move(mCurrent));
    }
    bool start = true;
    // A queued Clock event would suspend the transaction again at once; it goes first instead, so
    // the two cannot take turns for ever.
    if (!mCurrent && mSuspended && !mQueue.ContainsClass(kEventClassClock)) {
        ResumeSuspended();
        start = false;
    }
    // SpecialPreempt is tried only when no Clock event is queued. When either returns true nothing
    // is stepped, and unless a transaction was resumed this tick, StartNext below takes the head
    // of the queue at once.
    if (!ClockPreempt() && !SpecialPreempt()) {
        if (mCurrent) {
            mCurrent->Step();
            start = false;
        }
    }
    // Also reached with an empty queue and nothing current, which is how the idle state gets
    // announced after the last transaction.
    if (start) {
        StartNext();
        UpdateBusyState();
    }
    return 1;
}

std::unique_ptr<CVOMTransaction> CVOM::NewTransaction(std::unique_ptr<CVOMEvent> event, int32_t mask, int32_t sequence,
                                                      std::unique_ptr<CResponse> first) {
    // Random responses give way to every transaction, and are cancelled before the new one is
    // built and gathers its responses.
    CancelRandomResponses();
    return std::make_unique<CVOMTransaction>(*this, std::move(event), mask, sequence, std::move(first));
}

void CVOM::CancelRandomResponses() { mRandomResponses.CancelAll(); }

void CVOM::StartNext() {
    if (mQueue.IsEmpty() || mCurrent) {
        return;
    }
    std::unique_ptr<CVOMEvent> event = mQueue.Pop();
    // Made current before the broadcast, so VINs that call back find it. The raw pointer stays
    // usable even if a callback retires the transaction, because retiring delays the delete.
    mCurrent = NewTransaction(std::move(event), 0, 0, nullptr);
    CVOMTransaction* current = mCurrent.get();
    ForEachVIN([current](CVIN& vin) { vin.NewEvent(current->Event()); });
}

// Needs a suspended transaction and no current one. VINs are told with ResponseActivated and the
// saved mask and sequence, not with NewEvent, since the event is not new.
void CVOM::ResumeSuspended() {
    mCurrent = std::move(mSuspended);
    CVOMTransaction* current = mCurrent.get();
    ForEachVIN([current](CVIN& vin) { vin.ResponseActivated(current->Event(), current->Mask(), current->Sequence()); });
}

// Needs a current transaction and an empty mSuspended: assigning over an older one would delete it
// immediately instead of retiring it. The second test is there because cancelling can call back
// and clear mCurrent.
void CVOM::SuspendCurrent() {
    mCurrent->CancelAll();
    if (mCurrent) {
        mSuspended = std::move(mCurrent);
    }
}

// Plays an event from start to completion within this call. The transaction never becomes
// mCurrent, so UpdateBusyState does not see it as a Special one.
void CVOM::PlaySpecialAtOnce(std::unique_ptr<CVOMEvent> event) {
    std::unique_ptr<CVOMTransaction> transaction = NewTransaction(std::move(event), 0, 0, nullptr);
    CVOMTransaction* played = transaction.get();
    ForEachVIN([played](CVIN& vin) { vin.NewEvent(played->Event()); });
    played->CompleteAll();
    Retire(std::move(transaction));
}

// Clears the way for a queued Clock event; true whenever one is queued, even if nothing was
// current. A current transaction with a class up to Special is completed, a Clock one is cancelled
// and retired, and any other is cancelled and suspended for Tick to resume later.
bool CVOM::ClockPreempt() {
    if (!mQueue.ContainsClass(kEventClassClock)) {
        return false;
    }
    if (mCurrent) {
        const int32_t eventClass = mCurrent->Event().mClass;
        if (eventClass <= kEventClassSpecial) {
            mCurrent->CompleteAll();
        } else {
            mCurrent->CancelAll();
            if (mCurrent && eventClass != kEventClassClock) {
                // Only one transaction can be suspended, so an older one is given up for the
                // newer.
                if (mSuspended) {
                    Retire(std::move(mSuspended));
                }
                SuspendCurrent();
            }
        }
    }
    if (mCurrent) {
        Retire(std::move(mCurrent));
    }
    // Specials at the head are played through here so that they do not hold up the Clock event;
    // the loop stops at the first head of another class.
    while (mQueue.Front() && mQueue.Front()->mClass == kEventClassSpecial) {
        PlaySpecialAtOnce(mQueue.Pop());
    }
    return true;
}

// Acts only when a Special heads the queue and the current transaction is not Special itself, so
// one Special runs to its end before the next starts. Unlike a Clock event, it discards both the
// suspended and the current transaction, and neither is resumed.
bool CVOM::SpecialPreempt() {
    const CVOMEvent* head = mQueue.Front();
    if (!head || head->mClass != kEventClassSpecial || (mCurrent && mCurrent->Event().mClass == kEventClassSpecial)) {
        return false;
    }
    if (mSuspended) {
        Retire(std::move(mSuspended));
    }
    if (mCurrent) {
        mCurrent->CancelAll();
        if (mCurrent) {
            Retire(std::move(mCurrent));
        }
    }
    return true;
}

// Empties the manager: random responses are cancelled, the suspended transaction is retired, the
// current one is completed, and queued events are dropped except Specials, which are played
// through. The busy state is left to the caller, so that flushing and starting anew need not
// announce idle in between.
void CVOM::Flush() {
    if (!mRandomResponses.IsEmpty()) {
        mRandomResponses.CancelAll();
    }
    if (mSuspended) {
        Retire(std::move(mSuspended));
    }
    if (mCurrent) {
        mCurrent->CompleteAll();
        if (mCurrent) {
            Retire(std::move(mCurrent));
        }
    }
    while (std::unique_ptr<CVOMEvent> event = mQueue.Pop()) {
        if (event->mClass == kEventClassSpecial) {
            PlaySpecialAtOnce(std::move(event));
        }
    }
}

void CVOM::ActivateResponse(int32_t vinId, const CResponse& response, const CVOMEvent* prerequisite, int32_t mask,
                            int32_t sequence) {
    // Tested before the flush, so a call for an unknown VIN disturbs nothing that is playing.
    if (FindVIN(vinId) == nullptr) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::ActivateResponse: VIN %d is not registered", vinId);
        return;
    }
    Flush();
    std::unique_ptr<CVOMEvent> raised;
    if (prerequisite) {
        // Cloned because the class is changed below, and the caller's event must stay as it is. A
        // prerequisite owned by a transaction just flushed still exists, since that one was only
        // retired.
        raised = prerequisite->Clone();
        if (raised) {
            raised->mClass += kRaisedClassOffset;
            const CVOMEvent* announced = raised.get();
            ForEachVIN([&](CVIN& vin) { vin.ResponseActivated(*announced, mask, sequence); });
        }
    }
    std::unique_ptr<CResponse> clone = response.Clone();
    if (!clone) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::ActivateResponse: response %d has no copy",
                               response.mResponseId);
        UpdateBusyState();
        return;
    }
    // Stamped as accepted before the transaction exists, so that a refusal inside the transaction's
    // own gathering cannot drop it from under us.
    clone->mVINId = vinId;
    clone->mActivated = 1;
    CResponse* first = clone.get();
    Retire(std::move(mCurrent)); // nothing is current after the flush; kept safe all the same
    mCurrent = NewTransaction(std::move(raised), mask, sequence, std::move(clone));
    // Building the transaction may have dropped the clone, so its address is looked for in the
    // list before it is dereferenced. The VIN is looked up again because the broadcasts may have
    // unregistered it.
    if (mCurrent && mCurrent->IndexOf(first) >= 0) {
        first->mPlayStart = ResponseStampNow();
        if (CVIN* vin = FindVIN(vinId)) {
            vin->ActivateResponse();
        }
    }
    UpdateBusyState();
}

void CVOM::ResponseCompleted(int32_t responseId) {
    Trace("ResponseCompleted", responseId);
    if (!mCurrent) {
        platform::DebugPrintOn(platform::TraceChannel::Events, "CVOM::ResponseCompleted: no current transaction for response %d",
                               responseId);
        return;
    }
    CVOMTransaction* current = mCurrent.get();
    // Marked before the broadcast, so the played mask and sequence the VINs receive are read after
    // the completion is recorded. The returned id tells them whose response it was.
    const int32_t vinId = current->MarkCompleted(responseId);
    ForEachVIN([&](CVIN& vin) {
        vin.ResponseCompleted(responseId, vinId, current->Event(), current->PlayedMask(), current->PlayedSequence());
    });
}

// Returns 0 when refused: one random response runs at a time, and none beside a current or
// suspended transaction. Waiting events do not prevent it; NewTransaction cancels it when one
// starts.
int32_t CVOM::StartRandomResponse(const CResponse& response, int32_t vinId) {
    if (!mRandomResponses.IsEmpty() || mCurrent || mSuspended) {
        return 0;
    }
    std::unique_ptr<CResponse> clone = response.Clone();
    if (!clone) {
        return 0;
    }
    clone->mVINId = vinId;
    clone->mPlayStart = ResponseStampNow();
    mRandomResponses.Add(std::move(clone));
    return 1;
}

void CVOM::RemoveRandomResponse(int32_t responseId) { mRandomResponses.RemoveById(responseId); }

void CVOM::ReleaseCue() {
    if (!mCurrent) {
        return;
    }
    // A negative index means there is nothing to release. Only the flag of that one response is
    // cleared; nothing is started here.
    const int32_t next = mCurrent->FindStartable(false);
    if (next >= 0) {
        mCurrent->At(next)->mWaitForCue = 0;
    }
}

void CVOM::NotifyResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event) {
    if (!mCurrent) {
        platform::DebugPrintOn(platform::TraceChannel::Events,
                               "CVOM::NotifyResponsePlaying: no current transaction for response %d", responseId);
        return;
    }
    CVOMTransaction* current = mCurrent.get();
    current->RecordStarted(responseId, vinId);
    ForEachVIN(
        [&](CVIN& vin) { vin.ResponsePlaying(responseId, vinId, event, current->PlayedMask(), current->PlayedSequence()); });
}

// ---------------------------------------------------------------------------------------------
// Per-response calls

int32_t CVOM::CancelResponse(CResponse& response) {
    // The response is marked before its VIN is asked, so it counts as cancelled even when the VIN
    // is no longer registered; the result is then 0.
    Trace("CancelResponse", response.mResponseId);
    response.mCancelled = 1;
    CVIN* vin = OwnerOf(response, "CancelResponse");
    return vin ? vin->CancelResponse(response.mResponseId) : 0;
}

int32_t CVOM::CancelActivation(CResponse& response) {
    Trace("CancelActivation", response.mResponseId);
    response.mActivated = 0;
    CVIN* vin = OwnerOf(response, "CancelActivation");
    return vin ? vin->CancelActivation(response.mResponseId) : 0;
}

void CVOM::CompleteInProgressResponse(CResponse& response) {
    Trace("CompleteInProgressResponse", response.mResponseId);
    // Only the completion is stamped; the response was already playing and keeps its real start
    // time.
    response.mCompletion = ResponseStampNow();
    if (CVIN* vin = OwnerOf(response, "CompleteInProgressResponse")) {
        vin->CompleteInProgressResponse(response.mResponseId);
    }
}

void CVOM::CompleteActivatedResponse(CResponse& response) {
    Trace("CompleteActivatedResponse", response.mResponseId);
    // It never played, so start and completion get the same stamp and the playing time is zero.
    response.mPlayStart = response.mCompletion = ResponseStampNow();
    if (CVIN* vin = OwnerOf(response, "CompleteActivatedResponse")) {
        vin->CompleteActivatedResponse(response.mResponseId);
    }
}

void CVOM::CompleteResponse(CResponse& response) {
    Trace("CompleteResponse", response.mResponseId);
    // For a response not yet accepted: marked as activated too, so it ends in the same state as
    // one that was accepted and then completed.
    response.mActivated = 1;
    response.mPlayStart = response.mCompletion = ResponseStampNow();
    if (CVIN* vin = OwnerOf(response, "CompleteResponse")) {
        vin->CompleteResponse(response.mResponseId);
    }
}

// ---------------------------------------------------------------------------------------------
// Services for the transactions

void CVOM::GatherResponses(CResponseList& list, const CVOMEvent& event) {
    // Stamped with the registry key: that is the id the manager finds the owner by later.
    ForEachRegistered([&](int32_t vinId, CVIN& vin) {
        const CEventResponseList* responses = vin.GetEventResponses(event);
        if (!responses) {
            return;
        }
        for (const CEventResponse& response : *responses) {
            // Each transaction gets its own copies, because stamps and flags are written into them
            // while the VIN's own list must stay unchanged for later events.
            std::unique_ptr<CResponse> copy = response.Clone();
            copy->mVINId = vinId;
            list.Append(std::move(copy));
        }
    });
}

int32_t CVOM::ActivateVINResponse(CResponse& response, int32_t mask) {
    CVIN* vin = OwnerOf(response, "ActivateVINResponse");
    // A VIN refuses by returning 0; the response then stays unactivated and no VIN is told of a
    // start.
    if (vin == nullptr || vin->StartResponse(response) == 0) {
        return 0;
    }
    response.mActivated = 1;
    ForEachVIN([&](CVIN& each) { each.ResponseStarted(response, mask); });
    return 1;
}

int32_t CVOM::StartVINResponse(CResponse& response, const CVOMEvent& event) {
    CVIN* vin = OwnerOf(response, "StartVINResponse");
    return vin ? vin->StartorCompleteResponse(response.mResponseId, event) : 0;
}

int32_t CVOM::NotifyTransactionStarted() {
    int32_t answer = 0;
    // Each VIN's answer overwrites the one before, so the result is that of the highest id, or 0
    // with no VINs: answers 1 from id 2 and 0 from id 5 give 0.
    ForEachVIN([&](CVIN& vin) { answer = vin.TransactionStarted(); });
    return answer;
}

void CVOM::CancelRandomVINResponse(CResponse& response) {
    Trace("CancelRandomResponse", response.mResponseId);
    if (CVIN* vin = OwnerOf(response, "CancelRandomVINResponse")) {
        vin->CancelRandomResponse(response.mResponseId);
    }
}

// ---------------------------------------------------------------------------------------------
// Retirement

void CVOM::Retire(std::unique_ptr<CVOMTransaction> transaction) {
    // A null transaction is accepted, so callers may pass an empty pointer. The list takes the
    // pointer before release() gives it up, so a failing Append leaves it owned and not leaked.
    if (transaction) {
        mRetired.Append(transaction.get());
        transaction.release(); // owned by the retired list until the next tick
    }
}

void CVOM::DeleteRetired() {
    // Taken out of the member list first: deleting a transaction cancels what still runs, and a
    // VIN hearing of it may retire another one, which waits for the next round.
    TLinkedList<CVOMTransaction*> doomed;
    while (!mRetired.IsEmpty()) {
        doomed.Append(mRetired.Head()->value);
        mRetired.RemoveFirst();
    }
    while (!doomed.IsEmpty()) {
        CVOMTransaction* transaction = doomed.Head()->value;
        // Unlinked before the delete, so the list never holds a pointer to a deleted transaction.
        doomed.RemoveFirst();
        delete transaction;
    }
}
