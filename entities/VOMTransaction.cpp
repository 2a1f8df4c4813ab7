/*
 * Answers one event with a chain of responses. Gather asks the manager for the VINs' candidates,
 * prunes them and picks one by weight for each sequence position. Step drives the chain: it starts
 * the next ready response, or else offers responses to their VINs for acceptance and checks for a
 * time-out. A refusal at either point is remembered, the tail is dropped and the chain is gathered
 * again. mMask and mSequence follow the planned list, while the played pair follows what has
 * started.
 */
#include "entities/VOMTransaction.h"

#include "engine/foundation/Random.h"
#include "entities/AdvisorLink.h"
#include "entities/VOM.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

#include <algorithm>
#include <limits>

namespace {

const CEventResponse* AsEvent(const CResponse* response) {
    return response && response->GetKind() == kResponseKindEvent ? static_cast<const CEventResponse*>(response) : nullptr;
}
const CReactionResponse* AsReaction(const CResponse* response) {
    return response && response->GetKind() == kResponseKindReaction ? static_cast<const CReactionResponse*>(response) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CResponseList

CResponseList::~CResponseList() { DeleteAll(); }

// Empty hooks, because a plain candidate list keeps no masks. Append and Unlink do not call them,
// so code that changes a derived list has to call OnAdd or OnRemove itself afterwards.
void CResponseList::OnAdd(CResponse&) {}
void CResponseList::OnRemove(CResponse&) {}

CResponse* CResponseList::At(int32_t index) const {
    auto* node = mResponses.NodeAt(index);
    return node ? node->value : nullptr;
}

int32_t CResponseList::IndexOf(const CResponse* response) const {
    int32_t index = 0;
    for (CResponse* r : mResponses) {
        if (r == response) {
            return index;
        }
        ++index;
    }
    return -1;
}

CResponse& CResponseList::Append(std::unique_ptr<CResponse> response) {
    CResponse& ref = *response;
    mResponses.Append(response.get());
    response.release(); // the list owns it now
    return ref;
}

std::unique_ptr<CResponse> CResponseList::Unlink(int32_t index) {
    auto* node = mResponses.NodeAt(index);
    if (!node) {
        return nullptr;
    }
    std::unique_ptr<CResponse> response(node->value);
    mResponses.RemoveAt(node);
    return response;
}

void CResponseList::DeleteAll() {
    while (!mResponses.IsEmpty()) {
        delete mResponses.Head()->value;
        mResponses.RemoveFirst();
    }
}

// ---------------------------------------------------------------------------------------------
// CRandomResponseList

void CRandomResponseList::Add(std::unique_ptr<CResponse> response) { OnAdd(Append(std::move(response))); }

void CRandomResponseList::CancelAll() {
    while (!IsEmpty()) {
        std::unique_ptr<CResponse> response = Unlink(Count() - 1);
        OnRemove(*response);
        mManager.CancelRandomVINResponse(*response); // the list is consistent before the VIN hears
    }
}

void CRandomResponseList::RemoveById(int32_t responseId) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (At(i)->mResponseId == responseId) {
            std::unique_ptr<CResponse> response = Unlink(i);
            OnRemove(*response);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CVOMTransaction

CVOMTransaction::CVOMTransaction(CVOM& manager, std::unique_ptr<CVOMEvent> event, int32_t mask, int32_t sequence,
                                 std::unique_ptr<CResponse> first)
        : mManager(manager), mEvent(std::move(event)) {
    if (!mEvent) {
        mEvent = std::make_unique<CVOMPlainEvent>(kPlaceholderEventId, kEventClassGame);
    }
    const bool firstIsEvent = AsEvent(first.get()) != nullptr;
    mBaseMask = mPlayedMask = mask;
    mBaseSequence = mPlayedSequence = sequence;
    if (first) {
        CResponse& added = Append(std::move(first));
        if (firstIsEvent) {
            mMaskExcluded = &added; // its masks do not stay in mask and sequence
        }
        OnAdd(added);
    }
    mMask = mask;
    mSequence = sequence;
    if (!firstIsEvent) {
        RecomputeMasks();
    }
    Gather(0);
    if (firstIsEvent) {
        const CEventResponse* second = AsEvent(At(1));
        // Start mode 1 counts its delay from the start of the response before it, so the second
        // must be accepted while the first still plays; Step would not offer it until an accepted
        // first had finished.
        if (second && second->mStartMode == 1) {
            ActivateFrom(1);
        }
    }
}

CVOMTransaction::~CVOMTransaction() { CancelAll(); }

void CVOMTransaction::OnAdd(CResponse& response) {
    if (&response == mMaskExcluded) {
        return;
    }
    if (const CEventResponse* e = AsEvent(&response)) {
        // Group bits pile up, but the sequence is replaced: the newest event response alone sets
        // the position from which the next is sought.
        mMask |= e->mGroupMask;
        mSequence = e->mSequenceMask;
    } else if (const CReactionResponse* r = AsReaction(&response)) {
        mMask |= r->mGroupMask;
    }
}

void CVOMTransaction::OnRemove(CResponse& response) {
    // Recomputed rather than toggled back: toggling a bit that another response also holds would
    // switch it off, and shifting the sequence assumes positions one apart.
    if (&response == mMaskExcluded) {
        // The pointer must not outlive its response: a later one allocated at the same address
        // would be left out of the masks.
        mMaskExcluded = nullptr;
    }
    RecomputeMasks();
}

// Replays the list in order from the base values, so the last counted event response decides
// mSequence. Positions that Gather skipped are held by no response, so they are lost here and
// looked at again by the next Gather.
void CVOMTransaction::RecomputeMasks() {
    mMask = mBaseMask;
    mSequence = mBaseSequence;
    for (int32_t i = 0; i < Count(); ++i) {
        const CResponse* r = At(i);
        if (r == mMaskExcluded) {
            continue;
        }
        if (const CEventResponse* e = AsEvent(r)) {
            mMask |= e->mGroupMask;
            mSequence = e->mSequenceMask;
        } else if (const CReactionResponse* reaction = AsReaction(r)) {
            mMask |= reaction->mGroupMask;
        }
    }
}

void CVOMTransaction::Remember(const CResponse& refused) { mRefused.emplace_back(refused.mVINId, refused.mResponseId); }

bool CVOMTransaction::WasRefused(const CResponse& candidate) const {
    return std::find(mRefused.begin(), mRefused.end(), std::make_pair(candidate.mVINId, candidate.mResponseId)) != mRefused.end();
}

// Each pass asks the VINs anew and appends one response, skips a position or ends. With mSequence
// 1 a pass looks for bit 2; if the chosen response has sequence mask 6, mSequence becomes 6 and
// the next pass accepts bit 4 or 8.
void CVOMTransaction::Gather(int32_t excludedVINId) {
    // Bounded: one position per bit, and never past the top bit of the sequence (a sequence that
    // doubled to 0 would start the positions over).
    for (int32_t position = 0; position < kMaxSequencePositions; ++position) {
        CResponseList candidates;
        mManager.GatherResponses(candidates, *mEvent);
        if (excludedVINId != 0) {
            for (int32_t i = candidates.Count() - 1; i >= 0; --i) {
                if (candidates.At(i)->mVINId == excludedVINId) {
                    candidates.Unlink(i);
                }
            }
        }
        if (Prune(candidates) == 0) {
            return;
        }
        if (!candidates.IsEmpty()) {
            std::unique_ptr<CResponse> chosen = Choose(candidates);
            if (!chosen) {
                return;
            }
            OnAdd(Append(std::move(chosen)));
        } else if (mSequence == 0) {
            // Skipping moves from 0 to 1, then to 2, 4 and so on; a plain shift could never leave
            // 0.
            mSequence = 1;
        } else if (static_cast<uint32_t>(mSequence) & 0x80000000u) {
            return;
        } else {
            mSequence = static_cast<int32_t>(static_cast<uint32_t>(mSequence) << 1);
        }
        // The exclusion covers the first pass only.
        excludedVINId = 0;
    }
    platform::DebugPrintOn(platform::TraceChannel::Events, "CVOMTransaction::Gather: stopped after %d positions (event %d)",
                           kMaxSequencePositions, mEvent->mId);
}

// Filters in three stages, and the stage that empties the list decides the result. No candidate
// for this position gives 0, which ends the chain. If the flag condition removed all that fitted,
// the result is 1 and Gather goes on past the gap. If group, prerequisite, weight or refusal
// removed the rest, it is 0 again.
int32_t CVOMTransaction::Prune(CResponseList& candidates) {
    const uint32_t next = static_cast<uint32_t>(mSequence) << 1;
    for (int32_t i = candidates.Count() - 1; i >= 0; --i) {
        const CEventResponse* c = AsEvent(candidates.At(i));
        const bool fits = c && (mSequence == 0 ? c->mSequenceMask == 1 : (static_cast<uint32_t>(c->mSequenceMask) & next) != 0);
        if (!fits) {
            candidates.Unlink(i);
        }
    }
    if (candidates.IsEmpty()) {
        return 0;
    }
    const int32_t flag = mManager.VOMFlag();
    for (int32_t i = candidates.Count() - 1; i >= 0; --i) {
        const CEventResponse* c = AsEvent(candidates.At(i));
        if ((c->mVOMFlagCondition == 1 && flag != 0) || (c->mVOMFlagCondition == 2 && flag == 0)) {
            candidates.Unlink(i);
        }
    }
    if (candidates.IsEmpty()) {
        return 1; // the position is skipped
    }
    const CResponse* last = Last();
    for (int32_t i = candidates.Count() - 1; i >= 0; --i) {
        const CEventResponse* c = AsEvent(candidates.At(i));
        const bool groupTaken = (c->mGroupMask & mMask) != 0;
        // The prerequisite has to be the response directly in front, not just somewhere in the
        // chain.
        const bool prerequisiteMissing =
            c->mPrerequisiteId != kNoResponseId && (last == nullptr || last->mResponseId != c->mPrerequisiteId);
        if (groupTaken || prerequisiteMissing || c->mWeight <= 0 || WasRefused(*c)) {
            candidates.Unlink(i);
        }
    }
    return candidates.IsEmpty() ? 0 : 1;
}

// Weighted draw. Weights 2, 3 and 5 total 10; a draw of 4 passes the first (4 is not below 2,
// leaving 2) and hits the second (2 is below 3). The result is a clone because Gather's candidate
// list deletes its own responses at the end of the pass.
std::unique_ptr<CResponse> CVOMTransaction::Choose(const CResponseList& candidates) {
    int64_t total = 0;
    for (int32_t i = 0; i < candidates.Count(); ++i) {
        const CEventResponse* c = AsEvent(candidates.At(i));
        total += c ? std::max<int32_t>(c->mWeight, 0) : 0;
    }
    if (total <= 0) {
        return nullptr;
    }
    int64_t draw = RandomBelow(static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max())));
    for (int32_t i = 0; i < candidates.Count(); ++i) {
        const CEventResponse* c = AsEvent(candidates.At(i));
        const int32_t weight = c ? std::max<int32_t>(c->mWeight, 0) : 0;
        if (draw < weight) {
            return c->Clone();
        }
        draw -= weight;
    }
    return nullptr;
}

// Starts at most one response per call. Acceptance and the time-out are looked at only when
// nothing can start, so a response accepted here starts in a later call.
void CVOMTransaction::Step() {
    const int32_t startable = FindStartable(true);
    if (startable >= 0) {
        StartResponse(startable);
        return;
    }
    const int32_t activatable = FindActivatable();
    if (activatable >= 0) {
        ActivateFrom(activatable);
    }
    CheckTimeOut();
}

// Considers only the first response neither started nor finished, so starts keep list order. An
// event response not yet accepted blocks those behind it. Without strict, the timing, load and VIN
// checks are skipped.
int32_t CVOMTransaction::FindStartable(bool strict) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const CResponse* r = At(i);
        if (AsEvent(r) && !r->mActivated) {
            return -1;
        }
        if (r->HasStarted() || r->IsFinished()) {
            continue; // a finished response never starts
        }
        if (!strict) {
            return i;
        }
        // CanStart and IsOverloaded bind only a response that waits for its cue; a VIN that is
        // still playing holds back either sort.
        if (r->mWaitForCue && (CanStart(i) == 0 || IsOverloaded(i) != 0)) {
            return -1;
        }
        return IsVINPlaying(i) ? -1 : i;
    }
    return -1;
}

int32_t CVOMTransaction::CanStart(int32_t index) const {
    if (index == 0) {
        return 1;
    }
    const CEventResponse* e = AsEvent(At(index));
    if (e && e->mStartMode == 1) {
        // Counted from the start of the previous response, finished or not: start 1000 and delay
        // 300 make it due at 1300.
        const uint32_t due = At(index - 1)->mPlayStart + static_cast<uint32_t>(e->mStartDelay);
        return platform::TimeReached(timeGetTime(), due) ? 1 : 0;
    }
    for (int32_t i = 0; i < index; ++i) {
        if (!At(i)->IsFinished()) {
            return 0;
        }
    }
    return 1;
}

// Adds up the load of the unfinished responses in front. Shares of 60 and 40 fit because 100 is
// allowed; 60 and 50 do not. Exclusive units may total at most 1.
int32_t CVOMTransaction::IsOverloaded(int32_t index) const {
    int64_t shares = 0;
    int64_t units = 0;
    bool anyUnfinished = false;
    for (int32_t i = 0; i < index; ++i) {
        const CResponse* r = At(i);
        if (!r->IsFinished()) {
            anyUnfinished = true;
            shares += r->mShare;
            units += r->mExclusiveUnits;
        }
    }
    if (!anyUnfinished) {
        return 0; // alone, a response cannot overload anything (else it would never start)
    }
    const CResponse* r = At(index);
    return shares + r->mShare > 100 || units + r->mExclusiveUnits > 1 ? 1 : 0;
}

bool CVOMTransaction::IsVINPlaying(int32_t index) const {
    const int32_t vin = At(index)->mVINId;
    for (int32_t i = 0; i < Count(); ++i) {
        const CResponse* r = At(i);
        if (i != index && r->mVINId == vin && r->HasStarted() && !r->IsFinished()) {
            return true;
        }
    }
    return false;
}

int32_t CVOMTransaction::FindActivatable() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const CResponse* r = At(i);
        if (!AsEvent(r) || r->IsFinished()) {
            continue;
        }
        if (r->mActivated) {
            return -1; // an earlier response is accepted and not yet finished
        }
        return i;
    }
    return -1;
}

int32_t CVOMTransaction::FirstAfterLastActivated() const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (At(i)->mActivated) {
            return i + 1;
        }
    }
    return 0;
}

// Offers a run of responses: the first one accepted, then those behind it with start mode 1. With
// modes 0, 1, 0 the first two are accepted together and the third waits for a later Step. Each
// refusal shuts out one more VIN and response pair, so the retries end once no candidate is left.
void CVOMTransaction::ActivateFrom(int32_t index) {
    bool activatedAny = false;
    int32_t i = index;
    while (i >= 0 && i < Count()) {
        CResponse* r = At(i);
        const CEventResponse* e = AsEvent(r);
        // An accepted response is never offered again; other kinds are not offered at all.
        if (!e || r->mActivated || r->IsFinished()) {
            ++i;
            continue;
        }
        if (activatedAny && e->mStartMode != 1) {
            break;
        }
        if (mManager.ActivateVINResponse(*r, mMask) != 0) {
            activatedAny = true;
            ++i;
            continue;
        }
        // Refused: never choose it again here, drop what is not accepted, choose again from this
        // position and go on with the new choice.
        Remember(*r);
        // This may delete r, which is why it was remembered first.
        DropUnactivatedTail();
        Gather(0);
        i = FirstAfterLastActivated();
    }
    if (activatedAny) {
        mManager.NotifyTransactionStarted();
    }
}

void CVOMTransaction::DropUnactivatedTail() {
    while (!IsEmpty() && !Last()->mActivated) {
        std::unique_ptr<CResponse> response = Unlink(Count() - 1);
        OnRemove(*response);
    }
}

void CVOMTransaction::DropUnstartedTail() {
    while (!IsEmpty() && !Last()->HasStarted()) {
        std::unique_ptr<CResponse> response = Unlink(Count() - 1);
        // The list and masks are brought up to date before the VIN is called, because it may
        // re-enter the manager.
        OnRemove(*response);
        if (response->mActivated) {
            mManager.CancelActivation(*response);
        }
    }
}

void CVOMTransaction::StartResponse(int32_t index) {
    CResponse* r = At(index);
    r->mPlayStart = ResponseStampNow(); // playing from now on, as the VIN's callbacks see it
    // Lets RecordStarted pick this very response when the VIN reports back during the call, even
    // if another in the list has the same ids.
    mStarting = r;
    const int32_t started = mManager.StartVINResponse(*r, *mEvent);
    mStarting = nullptr;
    if (started != 0) {
        return;
    }
    // Looked up by address, since r may have been deleted during the call; it is touched only if
    // still in the list.
    const int32_t at = IndexOf(r); // the refusal may have come with other changes
    if (at >= 0) {
        r->mPlayStart = 0;
        Remember(*r);
    }
    DropUnstartedTail();
    Gather(0);
}

void CVOMTransaction::CheckTimeOut() {
    const uint32_t now = timeGetTime();
    for (int32_t i = 0; i < Count(); ++i) {
        const CResponse* r = At(i);
        // The signed difference stays right when the clock wraps: now 5 and a deadline of
        // 4294967290 give 11, which is past due. One late response completes the whole
        // transaction.
        if (r->HasStarted() && !r->IsFinished() && static_cast<int32_t>(now - (r->mPlayStart + kTransactionTimeOutMs)) > 0) {
            platform::DebugPrintOn(platform::TraceChannel::Events,
                                   "CVOMTransaction: response %d of VIN %d timed out; completing event %d", r->mResponseId,
                                   r->mVINId, mEvent->mId);
            CompleteAll();
            return;
        }
    }
}

// An empty list counts as finished, as for an event that drew no response.
bool CVOMTransaction::IsFinished() const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (!At(i)->IsFinished()) {
            return false;
        }
    }
    return true;
}

void CVOMTransaction::CancelAll() {
    for (int32_t i = 0; i < Count(); ++i) {
        CResponse* r = At(i);
        if (!r->mActivated || r->IsFinished()) {
            continue;
        }
        if (r->HasStarted()) {
            mManager.CancelResponse(*r);
        } else {
            mManager.CancelActivation(*r);
        }
    }
}

// Unlike CancelAll, this also covers responses that were never accepted; each unfinished response
// goes through the call that fits how far it came.
void CVOMTransaction::CompleteAll() {
    for (int32_t i = 0; i < Count(); ++i) {
        CResponse* r = At(i);
        if (r->IsFinished()) {
            continue;
        }
        if (r->HasStarted()) {
            mManager.CompleteInProgressResponse(*r);
        } else if (r->mActivated) {
            mManager.CompleteActivatedResponse(*r);
        } else {
            mManager.CompleteResponse(*r);
        }
    }
}

// Stamps the first unfinished match only, so two responses with the same id complete in list
// order. Returns the owner's VIN id, or 0 when nothing matched. The advisor is given the event's
// id, not the response's.
int32_t CVOMTransaction::MarkCompleted(int32_t responseId) {
    for (int32_t i = 0; i < Count(); ++i) {
        CResponse* r = At(i);
        if (r->mResponseId != responseId || r->IsFinished()) {
            continue;
        }
        r->mCompletion = ResponseStampNow();
        const CEventResponse* e = AsEvent(r);
        const CReactionResponse* reaction = AsReaction(r);
        const bool counts = (e && e->mAdvisorFlag != 0) || (reaction && reaction->mAdvisorFlag != 0);
        if (counts && CurrentAdvisor() != nullptr) {
            CurrentAdvisor()->RecordEvent(mEvent->mId);
        }
        return r->mVINId;
    }
    return 0;
}

// Prefers the response being started, then searches by both ids. With no match r is null, both
// casts give null and nothing is recorded.
void CVOMTransaction::RecordStarted(int32_t responseId, int32_t vinId) {
    const CResponse* r = mStarting;
    if (r == nullptr || r->mResponseId != responseId || r->mVINId != vinId) {
        r = nullptr;
        for (int32_t i = 0; i < Count() && r == nullptr; ++i) {
            const CResponse* c = At(i);
            if (c->mResponseId == responseId && c->mVINId == vinId && !c->IsFinished()) {
                r = c;
            }
        }
    }
    if (const CEventResponse* e = AsEvent(r)) {
        mPlayedMask |= e->mGroupMask;
        mPlayedSequence = e->mSequenceMask;
    } else if (const CReactionResponse* reaction = AsReaction(r)) {
        mPlayedMask |= reaction->mGroupMask;
    }
}

// Finished responses of the VIN stay in the list and do not count. If it has none unfinished, the
// chain is left as it is.
void CVOMTransaction::RemoveVIN(int32_t vinId) {
    int32_t first = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        CResponse* r = At(i);
        if (r->mVINId != vinId || r->IsFinished()) {
            continue;
        }
        if (first < 0) {
            first = i;
        }
        if (r->mActivated) {
            if (r->HasStarted()) {
                mManager.CancelResponse(*r);
            } else {
                mManager.CancelActivation(*r);
            }
        }
    }
    if (first < 0) {
        return;
    }
    while (Count() > first) {
        std::unique_ptr<CResponse> response = Unlink(Count() - 1);
        OnRemove(*response);
    }
    // The chain is chosen afresh from the gap on, and the id keeps the leaving VIN's own offers
    // out of the first choice.
    Gather(vinId);
}
