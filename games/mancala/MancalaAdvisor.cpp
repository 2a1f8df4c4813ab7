/*
 * Watches a Mancala game through its move messages and picks at most one piece of teaching advice
 * per finished turn. OnMove counts the moves and captures of a turn and, once the move passes to
 * the other side, keeps copies of the position before and after it. AnalysePosition then walks the
 * rule table for the side that moved and broadcasts the first rule that holds, with its pits. The
 * tests work on those copies and on simulated sowings, not on the live game, and rely on the pit
 * bounds that DetermineSides sets.
 */
#include "games/mancala/MancalaAdvisor.h"

#include <algorithm>
#include <vector>

#include "engine/stage/App.h"
#include "entities/EnumIds.h"
#include "framework/Board.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameModule.h"
#include "games/mancala/MancalaAnalysis.h"

namespace {

constexpr int32_t kFirstMancalaEvent = 300001;
constexpr int32_t kLastMancalaEvent = 300053;

// One possible capture: the pit the move starts from and the pit its last stone lands in.
struct TCaptureHit {
    int32_t pit;
    int32_t landing;
};

std::vector<TCaptureHit> Captures(const TMancalaPosition& position, int32_t side) {
    std::vector<TCaptureHit> hits;
    for (TCaptureMoveIterator it(position, side); it.IsValid(); it++)
        hits.push_back({it.Current(), it.Landing()});
    return hits;
}

// Captures that end in the same pit count once: landings 2, 2 and 4 give 2.
size_t DistinctLandings(const std::vector<TCaptureHit>& hits) {
    std::vector<int32_t> landings;
    for (const TCaptureHit& hit : hits)
        if (std::find(landings.begin(), landings.end(), hit.landing) == landings.end())
            landings.push_back(hit.landing);
    return landings.size();
}

std::vector<int32_t> StoreBonuses(const TMancalaPosition& position, int32_t side) {
    std::vector<int32_t> pits;
    for (TStoreBonusIterator it(position, side); it.IsValid(); it++)
        pits.push_back(it.Current());
    return pits;
}

} // namespace

TMancalaAdvisor::TMancalaAdvisor(TGameModule* module, int16_t level) : TAdvisor(level, 23200), mModule(module) {
    AddUserEvents(kFirstMancalaEvent, kLastMancalaEvent);
}

TMancalaAdvisor::~TMancalaAdvisor() = default;

void TMancalaAdvisor::AttachPosition(TMancalaPosition* position) {
    if (!position)
        return;
    mLive = position;
    position->Add(&mMoveSink);
    // Both copies start as the live position, so the first finished turn already has a position to
    // be compared with.
    mAfter = *position;
    mBefore = mAfter;
}

// Side 1 owns pits 0 to 5 with store 6, side 2 pits 7 to 12 with store 13. The pit loops below run
// from the first pit up to, but not including, the store.
void TMancalaAdvisor::SetPitBounds(int32_t childSide) {
    const bool childIsTwo = childSide == 2;
    mChildFirst = childIsTwo ? 7 : 0;
    mChildStore = childIsTwo ? 13 : 6;
    mOpponentFirst = childIsTwo ? 0 : 7;
    mOpponentStore = childIsTwo ? 6 : 13;
}

// Sets up a turn directly, without messages. It leaves mPending alone, so AnalysePosition does not
// run on it by itself.
void TMancalaAdvisor::SetTurn(const TMancalaPosition& before, const TMancalaPosition& after, int32_t movesInTurn,
                              int32_t captureLiftsInTurn) {
    mBefore = before;
    mAfter = after;
    mMovesInTurn = int16_t(movesInTurn);
    mCaptureLifts = int16_t(captureLiftsInTurn);
}

void TMancalaAdvisor::DetermineSides() {
    TAdvisor::DetermineSides();
    CBoard* board = CurrentBoard();
    const TBoardPlayer* first = board ? board->GetPlayer(1) : nullptr;
    // The child is side 2 only when player 1 is the computer; with no board or no player 1 the
    // child counts as side 1.
    SetPitBounds(first && first->IsComputer() ? 2 : 1);
}

int TMancalaAdvisor::IsRuleSatisfied(const TRule& rule) {
    return TAdvisor::IsRuleSatisfiedUnder(rule, mModule ? mModule->GetLevelRecord() : nullptr);
}

void TMancalaAdvisor::OnMove(const TMancalaGameMsg& message) {
    // Cleared before anything else, so a new message of whatever kind withdraws a turn that has
    // not been analysed yet.
    mPending = 0;
    if (message.mState == kMancalaGameOver || message.mClassCode == kMancalaMsgRefused)
        return;
    // A replaced position is no move to advise on. Only the copy is refreshed, so that the next
    // finished turn is compared with the new position and not with the one it replaced.
    if (message.mClassCode == kMancalaMsgPositionReplaced && (message.mResultCode == 0 || message.mResultCode == 1)) {
        if (mLive)
            mAfter = *mLive;
        return;
    }
    if (message.mResultCode != 0)
        return;
    // The counters run over a whole turn, extra moves included, and restart when another player
    // moves. A move that earns an extra turn followed by a capturing move leaves mMovesInTurn at 2
    // and mCaptureLifts at 1.
    if (message.mPlayer != mLastMover) {
        mMovesInTurn = 0;
        mCaptureLifts = 0;
        mLastMover = int16_t(message.mPlayer);
    }
    if (message.mClassCode == kMancalaMsgMoveAccepted) {
        mLastMove = message;
        ++mMovesInTurn;
    } else if (message.mClassCode == kMancalaMsgCaptureLift) {
        ++mCaptureLifts;
    }
    // While stones are still being distributed the position is not final, so the copies wait for a
    // later message.
    if (message.mState == kMancalaDistributing || !mLive)
        return;
    const int32_t toMove = mLive->SideToMove();
    if (toMove == mLastMove.mPlayer)
        return; // an extra turn: the same player moves again
    // The end of the previous turn becomes the start of this one. Because extra turns return
    // above, the two copies lie a complete turn apart however many moves it took.
    mBefore = mAfter;
    mAfter = *mLive;
    mBefore.SetInstant(true);
    mAfter.SetInstant(true);
    mPending = 1;
}

void TMancalaAdvisor::AnalysePosition() {
    mAnnounced = 0;
    if (!mPending)
        return;
    TMancalaAdviceEvent event;
    if (mLastMove.mPlayer == ChildSide())
        event = AdviseOnChildMove(mLastMove);
    else if (mLastMove.mPlayer == OpponentSide())
        event = AdviseOnOpponentMove(mLastMove);
    if (event.mId != kNilEvent) {
        Announce(event);
        mAnnounced = 1;
    }
    // The turn is used up even when no rule held, so a second call without a new move announces
    // nothing.
    mPending = 0;
}

void TMancalaAdvisor::Announce(const TMancalaAdviceEvent& event) { mAdviceNotifier.Broadcast(&event); }

TMancalaAdviceEvent TMancalaAdvisor::AdviseOnChildMove(const TMancalaGameMsg&) { return Walk(TableA(), true); }

TMancalaAdviceEvent TMancalaAdvisor::AdviseOnOpponentMove(const TMancalaGameMsg&) { return Walk(TableB(), false); }

// The order of the table decides which advice wins, as the walk stops at the first event found. A
// kCCPlayMovie rule needs only its rule conditions and skips the tests. If nothing holds, the
// returned event keeps kNilEvent.
TMancalaAdviceEvent TMancalaAdvisor::Walk(const TRuleBucketTable& table, bool childWalk) {
    TCursorScope thinking(TCursorId{kThinkingCursorId});
    TMancalaAdviceEvent result;
    // An offer without a test carries no pits of an earlier analysis.
    mFirst.clear();
    mSecond.clear();
    TRuleBucketIterator walk;
    table.Begin(walk);
    while (walk.IsValid() && result.mId == kNilEvent) {
        TRule rule = walk.Next().Current();
        if (!IsRuleSatisfied(rule))
            continue;
        if (rule.mEventId != kCCPlayMovie && !(childWalk ? TestChildEvent(rule) : TestOpponentEvent(rule)))
            continue;
        if (!childWalk)
            ChooseVideo(rule);
        result = TMancalaAdviceEvent(rule.mEventId, rule.mVideoId, mFirst, mSecond);
    }
    return result;
}

// ---- the tests after the child's turn ---------------------------------------------------------

int32_t TMancalaAdvisor::TestChildEvent(const TRule& rule) {
    // Pits are inserted only just before a test returns 1, so a failed test leaves both sets empty
    // for the next rule. The same holds in TestOpponentEvent.
    mFirst.clear();
    mSecond.clear();
    const int32_t child = ChildSide();
    const int32_t opponent = OpponentSide();
    const TMancalaPosition& a = mBefore;
    const TMancalaPosition& b = mAfter;
    switch (rule.mEventId) {
    // The opponent could have captured by ending in this pit; with a stone in it after the child's
    // turn, the landing is no longer empty.
    case kCMPreventedCaptureByFill:
        for (const TCaptureHit& hit : Captures(a, opponent))
            if (b.Count(hit.landing) >= 1) {
                mFirst.insert(int16_t(hit.landing));
                return 1;
            }
        return 0;
    // The threatened stones lay opposite the landing pit. They have been moved away, so nothing is
    // left there to capture.
    case kCMPreventedCaptureByMove:
        for (const TCaptureHit& hit : Captures(a, opponent)) {
            const int32_t o = OppositePit(hit.landing);
            if (a.Count(o) >= 1 && b.Count(o) == 0) {
                mFirst.insert(int16_t(o));
                return 1;
            }
        }
        return 0;
    // Exactly one extra move came before the last one; the next case takes turns of three moves or
    // more.
    case kCMMade1StepCapture: return mMovesInTurn == 2 && mCaptureLifts >= 1 ? 1 : 0;
    case kCMMadeMultiStepCapture: return mMovesInTurn >= 3 && mCaptureLifts >= 1 ? 1 : 0;
    case kCMSetup2Captures: {
        const std::vector<TCaptureHit> now = Captures(b, child);
        // Two captures ending in one pit do not qualify, nor does a position that already offered
        // two landings before the turn.
        if (now.size() != 2 || DistinctLandings(now) != 2 || DistinctLandings(Captures(a, child)) >= 2)
            return 0;
        for (const TCaptureHit& hit : now)
            mFirst.insert(int16_t(hit.pit));
        return 1;
    }
    case kCMCapturesMoreThanOpp: {
        if (mCaptureLifts < 1)
            return 0;
        // The store's growth less one stone: from 5 to 9 the gain is 3. The opponent's best reply
        // must then take 1 or 2; a reply of 3 fails, and so does having no capture at all.
        const int32_t gain = b.Count(mChildStore) - a.Count(mChildStore) - 1;
        if (gain < 1)
            return 0;
        int32_t best = 0;
        for (const TCaptureHit& hit : Captures(b, opponent))
            best = std::max(best, b.Count(OppositePit(hit.landing)));
        return best >= 1 && best < gain ? 1 : 0;
    }
    default: return 0;
    }
}

// ---- the tests after the computer's turn ------------------------------------------------------

bool TMancalaAdvisor::OneCaptureSetup(int32_t& k, int32_t& best, int32_t& lk) {
    const int32_t child = ChildSide();
    // Needs exactly one capture for the child. Then k is its starting pit, lk its landing, and
    // best the most stones the opponent could capture afterwards from the stretch the move sowed.
    const std::vector<TCaptureHit> hits = Captures(mAfter, child);
    if (hits.size() != 1)
        return false;
    k = hits[0].pit;
    lk = hits[0].landing;
    const TMancalaPosition sown = SimulateSow(mAfter, child, k);
    best = 0;
    for (const TCaptureHit& hit : Captures(sown, OpponentSide())) {
        const int32_t o = OppositePit(hit.landing);
        // Sowing from pit 1 to pit 4 covers 1 to 4. When it runs round the board, from pit 5 to
        // pit 2 say, the child's pits up to 2 count.
        const bool covered = k < lk ? (o >= k && o <= lk) : o <= lk;
        if (covered)
            best = std::max(best, sown.Count(o));
    }
    return best >= 1;
}

int32_t TMancalaAdvisor::TestOpponentEvent(const TRule& rule) {
    mFirst.clear();
    mSecond.clear();
    const int32_t child = ChildSide();
    const int32_t opponent = OpponentSide();
    const TMancalaPosition& b = mAfter;
    // Each total is the side's store plus the stones still in its pits, so being ahead below does
    // not mean a fuller store.
    const int32_t childTotal = b.Count(mChildStore) + SidePitTotal(b, child);
    const int32_t opponentTotal = b.Count(mOpponentStore) + SidePitTotal(b, opponent);
    auto hit1 = [this](int32_t pit) {
        mFirst.insert(int16_t(pit));
        return 1;
    };
    switch (rule.mEventId) {
    case kCCCapture: {
        TCaptureMoveIterator it(b, child);
        return it.IsValid() ? hit1(it.Current()) : 0;
    }
    case kCCDropLastInStore: {
        TStoreBonusIterator it(b, child);
        return it.IsValid() ? hit1(it.Current()) : 0;
    }
    case kCCSetupRun:
        for (int32_t x : StoreBonuses(b, child)) {
            // Tries a second store bonus on the board the first one leaves. The first set gets the
            // opening pit, the second set the follow-up.
            TStoreBonusIterator y(SimulateSow(b, child, x), child);
            if (y.IsValid()) {
                mSecond.insert(int16_t(y.Current()));
                return hit1(x);
            }
        }
        return 0;
    case kCCPreventCaptureByFill:
        for (const TCaptureHit& hit : Captures(b, opponent)) {
            int32_t reacher = kMancalaNoLocation;
            if (CanReach(b, child, hit.landing, reacher) && reacher != 0)
                return hit1(hit.landing);
        }
        return 0;
    case kCCPreventCaptureByMove:
        for (const TCaptureHit& hit : Captures(b, opponent)) {
            const int32_t o = OppositePit(hit.landing);
            // A single stone under threat is not worth advice; at least two must be at stake.
            if (b.Count(o) >= 2)
                return hit1(o);
        }
        return 0;
    case kCCWinByStall:
        return childTotal > opponentTotal && CountStallMovesPastStore(b, child) >= 2 &&
                       CountStallMoves(b, child) >= CountStallMovesPastStore(b, opponent)
                   ? 1
                   : 0;
    case kCCDropLastInStoreAndCapture:
        for (int32_t x : StoreBonuses(b, child))
            for (const TCaptureHit& hit : Captures(SimulateSow(b, child, x), child))
                if (hit.landing == x)
                    return hit1(x);
        return 0;
    case kCCScrewupRun: {
        const std::vector<int32_t> bonuses = StoreBonuses(b, child);
        int32_t k = 0;
        int32_t lastX = -1;
        int32_t lastY = -1;
        for (int32_t x : bonuses) {
            TStoreBonusIterator y(SimulateSow(b, child, x), child);
            if (y.IsValid()) {
                ++k;
                lastX = x;
                lastY = y.Current();
            }
        }
        // Advice makes sense only if the choice matters: at least two bonus moves, of which some
        // but not all lead to another. With three bonuses, k of 1 or 2 passes and 3 fails.
        if (bonuses.size() < 2 || k < 1 || k >= int32_t(bonuses.size()))
            return 0;
        mFirst.insert(int16_t(lastX));
        mFirst.insert(int16_t(lastY));
        mSecond.insert(int16_t(lastX));
        return 1;
    }
    case kCCIgnoreOppsEmptyHole:
        for (int32_t p = mOpponentFirst; p < mOpponentStore; ++p) {
            int32_t lander = kMancalaNoLocation;
            // The opponent's empty pit is harmless when no opponent move can land on it, so the
            // two or more child stones opposite may stay; that child pit is the one marked.
            if (b.Count(p) == 0 && !CanLandOn(b, opponent, p, lander) && b.Count(OppositePit(p)) >= 2)
                return hit1(OppositePit(p));
        }
        return 0;
    case kCCOpenHoleToAllowCapture:
        for (int32_t p = mChildFirst; p < mChildStore; ++p) {
            const int32_t s = b.Count(p);
            // The distance is measured from the store to the pit, not from the pit to the store.
            if (s < 1 || s % 13 == SowDistance(mChildStore, p))
                continue;
            // Pit p is now empty. The move counts if another child move could then end in p with
            // stones lying opposite.
            const TMancalaPosition sown = SimulateSow(b, child, p);
            int32_t lander = kMancalaNoLocation;
            if (CanLandOn(sown, child, p, lander) && sown.Count(OppositePit(p)) >= 1)
                return hit1(p);
        }
        return 0;
    case kCCGoOutButOppIsAhead: {
        // Applies only while the child is behind, a tie not being enough, and has at most 3 stall
        // moves past the store. A hit marks no pits.
        if (childTotal >= opponentTotal || CountStallMovesPastStore(b, child) > 3)
            return 0;
        for (int32_t p = mChildFirst; p < mChildStore; ++p)
            if (b.Count(OppositePit(p)) >= p + 2) // the pit number itself, 7-12 for side 2
                return 1;
        return 0;
    }
    case kCCFillRightmostPit: {
        if (childTotal >= opponentTotal || CountStallMovesPastStore(b, child) > 3)
            return 0;
        // The last pit before the store, 5 or 12. With 7 stones there already, the pit that can
        // reach it is marked. Otherwise a store bonus must bring it to exactly 7, for example from
        // 6 by dropping one stone in passing; then r goes in the first set and the bonus pit in
        // the second.
        const int32_t r = mChildStore - 1;
        int32_t reacher = kMancalaNoLocation;
        if (b.Count(r) == 7 && CanReach(b, child, r, reacher))
            return hit1(reacher);
        if (b.Count(r) < 2 || b.Count(r) > 7)
            return 0;
        for (int32_t x : StoreBonuses(b, child)) {
            const TMancalaPosition sown = SimulateSow(b, child, x);
            if (sown.Count(r) == 7 && CanReach(sown, child, r, reacher)) {
                mSecond.insert(int16_t(x));
                return hit1(r);
            }
        }
        return 0;
    }
    case kCCSetup2Captures:
        // Offered only while fewer than two landings exist; the first pit whose sowing makes
        // exactly two is marked.
        if (DistinctLandings(Captures(b, child)) >= 2)
            return 0;
        for (int32_t p = mChildFirst; p < mChildStore; ++p)
            if (b.Count(p) > 0 && DistinctLandings(Captures(SimulateSow(b, child, p), child)) == 2)
                return hit1(p);
        return 0;
    case kCCCaptureMoreThanOpp:
    case kCCCaptureLessThanOpp: {
        int32_t k = 0;
        int32_t best = 0;
        int32_t lk = 0;
        if (!OneCaptureSetup(k, best, lk))
            return 0;
        // The stones the child would win, weighed against the opponent's best reply. With 4
        // against 3 the first event holds, with 3 against 4 the second, and equal numbers satisfy
        // neither.
        const int32_t mine = b.Count(OppositePit(lk));
        const bool holds = rule.mEventId == kCCCaptureMoreThanOpp ? mine > best : mine < best;
        return holds ? hit1(k) : 0;
    }
    case kCCHelpOppCapture:
        for (int32_t p = mChildFirst; p < mChildStore; ++p) {
            const int32_t s = b.Count(p);
            // True when the last stone ends in the opponent's row. For side 1, pit 4 needs 3 to 8
            // stones, ending in 7 to 12; for side 2, pit 9 needs 5 to 10, where 14 to 19 stand for
            // pits 0 to 5 after the wrap.
            const bool intoOpponentRow = child == 1 ? (s >= 7 - p && s <= 12 - p) : (s >= 14 - p && s <= 19 - p);
            if (s < 1 || !intoOpponentRow)
                continue;
            for (const TCaptureHit& hit : Captures(SimulateSow(b, child, p), opponent))
                if (hit.pit <= p + s)
                    return hit1(p);
        }
        return 0;
    case kCCBlockMultiStepCapture: {
        int32_t x = 0;
        int32_t y = 0;
        if (!FindTwoMoveCapture(b, opponent, x, y))
            return 0;
        // Looks for one move that leaves the opponent without a two-move capture. The first set
        // gets the pit x found for the opponent, the second set the move that blocks it.
        for (TMoveResultIterator m(b); m.IsValid(); m++) {
            int32_t x2 = 0;
            int32_t y2 = 0;
            if (!FindTwoMoveCapture(m.Result(), opponent, x2, y2)) {
                mSecond.insert(int16_t(m.Current()));
                return hit1(x);
            }
        }
        return 0;
    }
    case kCCSetupMultiStepCapture: {
        int32_t x = 0;
        int32_t y = 0;
        if (!FindTwoMoveCapture(b, child, x, y))
            return 0;
        mSecond.insert(int16_t(y));
        return hit1(x);
    }
    case kCCSetupCaptureByAddingToHole: {
        // Held back while the child has a capture or a store bonus ready, since this advice only
        // prepares one.
        if (TCaptureMoveIterator(b, child).IsValid() || TStoreBonusIterator(b, child).IsValid())
            return 0;
        for (int32_t p = mChildFirst; p < mChildStore; ++p) {
            // Sowing from p drops its first stone into the empty neighbour q, and the new capture
            // must start from q. The last pit of the row has no such neighbour, as the store
            // follows it.
            const int32_t q = p + 1;
            if (b.Count(p) == 0 || q >= mChildStore || b.Count(q) != 0)
                continue;
            for (const TCaptureHit& hit : Captures(SimulateSow(b, child, p), child))
                if (hit.pit == q)
                    return hit1(p);
        }
        return 0;
    }
    default: return 0; // 300036 and every id without a test
    }
}
