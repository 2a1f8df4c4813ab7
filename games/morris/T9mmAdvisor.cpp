/*
 * Judges each finished move in the mill game and picks at most one advice event for it. A listener
 * on the live position feeds OnMove, which keeps the positions before and after the move and marks
 * it pending; AnalysePosition later consumes that mark. It analyses the position after the move,
 * walks the rule table for the side that moved, and announces the first rule whose conditions and
 * board test hold. The analysis then becomes the previous one, so the next move's tests can refer
 * back to the other side's move. Possible moves are tried on copies, so the live position is only
 * read.
 */
#include "games/morris/T9mmAdvisor.h"

#include "engine/stage/App.h"
#include "entities/EnumIds.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameModule.h"
#include "games/morris/T9mmMillFinder.h"
#include "games/morris/T9mmMoveGenerator.h"

namespace {

// For a mill on points 0, 1 and 2 with only 2 empty, this gives 2; a full mill gives -1.
int32_t EmptyPointOf(const T9mmPosition& position, const TPositionList& mill) {
    for (int32_t ip = 0; ip < mill.Count(); ++ip)
        if (position.GetLocation(mill[ip]) == 0)
            return mill[ip];
    return -1;
}

// The point is the empty point of a closable mill of `player`.
bool IsClosingPoint(const T9mmPosition& position, int32_t player, int32_t point) {
    // A closable mill may touch the point with one of its men, so its gap has to be compared with
    // the point itself.
    for (T9mmMillFinder f(position, T9mmMillFinder::kClosableMill, player, point); f.IsValid(); f++)
        if (EmptyPointOf(position, f.GetPoints()) == point)
            return true;
    return false;
}

// The point stands in a full mill of its owner.
bool StandsInMill(const T9mmPosition& position, int32_t point) {
    // The range check comes first because moves can carry locations off the board, which must not
    // reach IsInMill.
    return point >= 0 && point < k9mmPointCount && position.IsInMill(point) != 0;
}

// A man in a mill is protected unless all men of its owner stand in mills. An empty point can
// never be taken.
bool MayTake(const T9mmPosition& position, int32_t point) {
    const int32_t owner = position.GetLocation(point);
    return owner != 0 && (!position.IsInMill(point) || position.AllInMills(owner));
}

// The position after `move` made as `player` on a copy; false when the rules refuse it.
bool TryOnCopy(const T9mmPosition& position, const T9mmMove& move, int32_t player, T9mmPosition& out) {
    // `out` is overwritten even when the move is refused, so callers must look at the result
    // before reading it.
    out = position;
    return out.TryMove(move, player) == 1;
}

// A copy with the move's source emptied (or its hand lowered) and its target given to `player`.
T9mmPosition PlacedOnCopy(const T9mmPosition& position, const T9mmMove& move, int32_t player) {
    // Unlike TryOnCopy this does not ask the rules, so it can place a man for the side that is not
    // to move. The turn is not advanced and no capture follows.
    T9mmPosition copy = position;
    if (move.from >= 0 && move.from < k9mmPointCount) {
        copy.SetPoint(move.from, 0);
    } else {
        // Only the mover's hand shrinks: hands of 4 and 3 become 4 and 2 when player 2 places.
        // SetCounts takes all four counts, so the losses are passed back unchanged.
        const int32_t hand1 = copy.GetHand(1) - (player == 1 ? 1 : 0);
        const int32_t hand2 = copy.GetHand(2) - (player == 2 ? 1 : 0);
        copy.SetCounts(hand1, hand2, copy.GetLost(1), copy.GetLost(2));
    }
    copy.SetPoint(move.to, player);
    return copy;
}

} // namespace

// ---- The analysis of one move -------------------------------------------------------------------

void T9mmPositionAnalysis::Analyse(const T9mmPosition& position, int32_t side, const T9mmMove& move) {
    // The position is copied because the facts are worked out later, on first request, and must
    // still describe the board as it stood after this move.
    mPosition = position;
    mSide = int16_t(side);
    mKind = int16_t(position.ClassifyMove(move));
    mFrom = int16_t(move.GetFrom());
    mTo = int16_t(move.GetTo());
    // Facts left from the last move would otherwise be returned as answers for this one.
    for (TFact& fact : mFacts)
        fact = TFact{kUnknown, {}, {}};
}

// Tells whether the mover stepped off a point and left a closable mill of its own there. Only
// slides and jumps have a board point they came from, so placements and captures answer false. The
// answer is kept in the fact, so the search runs once per analysed move.
bool T9mmPositionAnalysis::OpenedClosableMill() {
    TFact& fact = mFacts[0];
    if (fact.status == kUnknown) {
        fact.status = kFalse;
        if ((mKind == k9mmSlideMove || mKind == k9mmJumpMove) &&
            T9mmMillFinder(mPosition, T9mmMillFinder::kClosableMill, mSide, mFrom).IsValid()) {
            fact.status = kTrue;
            fact.first.Add(mFrom);
        }
    }
    return fact.status == kTrue;
}

// Tries the generated moves until one puts `player` in a full mill, and keeps that move's target.
// The stored answer does not record the player, so one analysis must be asked about one player
// only; the tests here ask about the child.
bool T9mmPositionAnalysis::CanCloseMillNow(int32_t player) {
    TFact& fact = mFacts[1];
    if (fact.status == kUnknown) {
        fact.status = kFalse;
        T9mmPosition copy;
        for (T9mmMoveGenerator gen(mPosition); gen.HasMove(); gen++) {
            const T9mmMove move = gen.GetMove();
            if (TryOnCopy(mPosition, move, player, copy) && StandsInMill(copy, move.to)) {
                fact.status = kTrue;
                fact.first.Add(int16_t(move.to));
                break;
            }
        }
    }
    return fact.status == kTrue;
}

bool T9mmPositionAnalysis::HasFork() {
    TFact& fact = mFacts[2];
    if (fact.status == kUnknown) {
        // The point -1 ties the search to no particular point; callers that need the fork to be
        // new check the move's target against the stored points.
        const T9mmMillFinder f(mPosition, T9mmMillFinder::kFork, mSide, -1);
        fact.status = f.IsValid() ? kTrue : kFalse;
        if (f.IsValid())
            fact.first = f.GetPoints();
    }
    return fact.status == kTrue;
}

bool T9mmPositionAnalysis::HasDoubleMill() {
    TFact& fact = mFacts[3];
    if (fact.status == kUnknown) {
        fact.status = kFalse;
        // A double mill takes at least five men: three in the full mill and two waiting in the
        // other. With fewer the search is skipped.
        if (mPosition.MenOnBoard(mSide) >= 5) {
            const T9mmMillFinder f(mPosition, T9mmMillFinder::kDoubleMill, mSide, -1);
            if (f.IsValid()) {
                fact.status = kTrue;
                fact.first = f.GetPoints();
                fact.second = f.GetMovers();
            }
        }
    }
    return fact.status == kTrue;
}

// Finds the gap the double mill's moving man can step into: the empty point of a closable mill
// that is a neighbour of the first mover. Gives -1 when there is no double mill, no mover or no
// such gap. The call to HasDoubleMill also fills the fact read below.
int32_t T9mmPositionAnalysis::DoubleMillSwingPoint() {
    if (!HasDoubleMill() || mFacts[3].second.Count() == 0)
        return -1;
    const int32_t mover = mFacts[3].second[0];
    const T9mmNeighbourRow row = T9mmPosition::PlainNeighbours(mover);
    for (T9mmMillFinder f(mPosition, T9mmMillFinder::kClosableMill, mSide, -1); f.IsValid(); f++) {
        const int32_t empty = EmptyPointOf(mPosition, f.GetPoints());
        // An entry equal to k9mmNoLocation is no neighbour and must not count as a match.
        for (int32_t n : row)
            if (n == empty && n != k9mmNoLocation)
                return empty;
    }
    return -1;
}

// ---- The coach ----------------------------------------------------------------------------------

class T9mmAdvisor::TMoveListener final : public TListenerOf<const T9mmGameMsg*> {
public:
    explicit TMoveListener(T9mmAdvisor& advisor) : mAdvisor(advisor) {}
    void Notify(const T9mmGameMsg* msg) override {
        if (msg)
            mAdvisor.OnMove(*msg);
    }

private:
    T9mmAdvisor& mAdvisor;
};

T9mmAdvisor::T9mmAdvisor(TGameModule& module)
        : TAdvisor(int16_t(module.GetLevel()), k9mmTebBase), mMoveListener(std::make_unique<TMoveListener>(*this)),
          mModule(module) {
    AddUserEvents(k9mmNoAdvice, k9mmNoAdvice);
    AddUserEvents(k9mmFirstEvent, k9mmLastEvent);
}

// The listener refers back to this advisor, so it is destroyed while the other members still
// exist.
T9mmAdvisor::~T9mmAdvisor() { mMoveListener.reset(); }

// The address is kept and read again on later messages, so the position must stay alive while they
// arrive. Both snapshots start equal, which gives the first move a correct position before it.
void T9mmAdvisor::AttachPosition(T9mmPosition& position) {
    mLive = &position;
    position.Add(mMoveListener.get());
    mBefore = position;
    mAfter = position;
}

void T9mmAdvisor::OnMove(const T9mmGameMsg& msg) {
    // Any message cancels a move still waiting for analysis; only an accepted whole move sets the
    // mark again below.
    mPending = 0;
    // After the position is replaced, the previous analysis belongs to a board that no longer
    // leads to the next move, so it is forgotten. The new board becomes mAfter and thus the next
    // move's starting point.
    if (msg.mClassCode == k9mmMsgPositionReplaced && (msg.mResultCode == 0 || msg.mResultCode == 1)) {
        mPreviousAnalysis = T9mmPositionAnalysis();
        if (mLive)
            mAfter = *mLive;
        return;
    }
    if (msg.mClassCode != k9mmMsgWholeMove || msg.mResultCode != k9mmAccepted)
        return;
    // This shift must come before the live position is read, or the position before the move would
    // be lost.
    mBefore = mAfter;
    if (mLive)
        mAfter = *mLive;
    // The message may be the stored one itself, which then needs no copy.
    if (&msg != &mLastMsg)
        mLastMsg = msg;
    mPending = 1;
}

void T9mmAdvisor::AnalysePosition() {
    mAnnounced = 0;
    if (!mPending)
        return;
    T9mmAdviceEvent event(k9mmNoAdvice, 0);
    // A won game gets no advice, but the move is still consumed below.
    if (mLastMsg.mState != k9mmPlayer1Won && mLastMsg.mState != k9mmPlayer2Won) {
        const T9mmMove move = mLastMsg.GetMove();
        if (mLastMsg.mPlayer == GetChildSide()) {
            mCurrentAnalysis.Analyse(mAfter, GetChildSide(), move);
            event = AdviseOnChildMove(move);
            // Replaced only after the advice is chosen, because the tests compare this move with
            // the previous analysis.
            mPreviousAnalysis = mCurrentAnalysis;
        } else if (mLastMsg.mPlayer == OpponentSide()) {
            mCurrentAnalysis.Analyse(mAfter, OpponentSide(), move);
            event = AdviseOnOpponentMove(move);
            mPreviousAnalysis = mCurrentAnalysis;
        }
    }
    if (event.mId != k9mmNoAdvice) {
        Announce(event);
        mAnnounced = 1;
    }
    // A second call for the same move therefore announces nothing.
    mPending = 0;
}

// On top of the base conditions, a rule without a game flag is held back while the level record's
// firstOption is set. Flagged rules pass regardless, and a missing record holds nothing back.
int T9mmAdvisor::IsRuleSatisfied(const TRule& rule) {
    if (!TAdvisor::IsRuleSatisfied(rule))
        return 0;
    if (rule.mGameFlag != 0)
        return 1;
    const TLevelRecord* record = mModule.GetLevelRecord();
    return record && record->firstOption != 0 ? 0 : 1;
}

// Puts the advisor in the state AnalysePosition would build for this move, but without a message
// from the position. mPending is left alone, so this by itself does not make AnalysePosition
// announce anything.
void T9mmAdvisor::SetMove(const T9mmPosition& before, const T9mmPosition& after, const T9mmGameMsg& msg,
                          const T9mmPositionAnalysis& previous) {
    mBefore = before;
    mAfter = after;
    mLastMsg = msg;
    mPreviousAnalysis = previous;
    mCurrentAnalysis.Analyse(after, msg.mPlayer, msg.GetMove());
}

bool T9mmAdvisor::ChildPlacesNext() {
    const int32_t state = mAfter.GetState();
    return GetChildSide() == 1 ? state == k9mmPlayer1Place : state == k9mmPlayer2Place;
}

// Goes through the rules in the iterator's order and stops at the first that passes its conditions
// and its board test. When none does, the event returned keeps the id k9mmNoAdvice.
T9mmAdviceEvent T9mmAdvisor::Walk(const TRuleBucketTable& table, bool child) {
    TCursorScope busy(TCursorId{UINT(kThinkingCursorId)});
    T9mmAdviceEvent result(k9mmNoAdvice, 0);
    TRuleBucketIterator walk;
    table.Begin(walk);
    while (walk.IsValid() && result.mId == k9mmNoAdvice) {
        TRule rule = walk.Next().Current();
        if (!IsRuleSatisfied(rule))
            continue;
        // Clears points a failed test may have left, so they cannot end up in a later rule's
        // event.
        ClearResults();
        // A movie rule has no board test; its conditions alone decide.
        if (rule.mEventId != kCCPlayMovie) {
            const int32_t passed = child ? TestChildEvent(rule.mEventId) : TestOpponentEvent(rule.mEventId);
            if (!passed)
                continue;
        }
        // ChooseVideo stands first in the condition so that it runs for each rule that gets this
        // far after a computer move, not only for movie rules. Moving it behind the event check
        // would change that.
        if (!child && ChooseVideo(rule) != 0 && rule.mEventId == kCCPlayMovie && !ChildPlacesNext())
            continue; // an offer only while the child has a placement to make
        result = T9mmAdviceEvent(rule.mEventId, rule.mVideoId);
        for (int32_t ip = 0; ip < mResultPoints.Count(); ++ip)
            result.AddPoint(mResultPoints[ip]);
        for (int32_t ip = 0; ip < mResultSecond.Count(); ++ip)
            result.AddSecondPoint(mResultSecond[ip]);
    }
    return result;
}

T9mmAdviceEvent T9mmAdvisor::AdviseOnChildMove(const T9mmMove& move) {
    (void)move;
    // The move is not used: the tests read mLastMsg and the analyses, which must already describe
    // it.
    return Walk(TableA(), true);
}

T9mmAdviceEvent T9mmAdvisor::AdviseOnOpponentMove(const T9mmMove& move) {
    (void)move;
    return Walk(TableB(), false);
}

void T9mmAdvisor::ClearResults() {
    mResultPoints.Clear();
    mResultSecond.Clear();
}

// True when the man just moved or placed stands in a full mill. Many offers to the child stop on
// this, since the computer then has a capture to make before the child's turn comes.
bool T9mmAdvisor::ComputerMadeMill() {
    const T9mmMove move = mLastMsg.GetMove();
    if (mCurrentAnalysis.Kind() == k9mmLiftMove || move.GetTo() >= k9mmPointCount)
        return false;
    const T9mmMillFinder f(mAfter, T9mmMillFinder::kFullMill, ComputerSide(), move.GetTo());
    return f.IsValid();
}

// Tries the side's moves in the generator's order and keeps the first that gives a double mill.
// Both ends of the move are checked because the double mill may be found at the point just left
// instead of the target; the end that matched becomes the result point.
bool T9mmAdvisor::FindDoubleMillMove(const T9mmPosition& position, int32_t side) {
    ClearResults();
    T9mmPosition copy;
    for (T9mmMoveGenerator gen(position, side, false); gen.HasMove(); gen++) {
        const T9mmMove move = gen.GetMove();
        if (!TryOnCopy(position, move, side, copy))
            continue;
        int32_t point = -1;
        if (T9mmMillFinder(copy, T9mmMillFinder::kDoubleMill, side, move.to).IsValid())
            point = move.to;
        else if (move.from < k9mmPointCount && T9mmMillFinder(copy, T9mmMillFinder::kDoubleMill, side, move.from).IsValid())
            point = move.from;
        if (point >= 0) {
            mResultPoints.Add(int16_t(point));
            return true;
        }
    }
    return false;
}

// ---- The tests after the child's move -----------------------------------------------------------

int32_t T9mmAdvisor::TestChildEvent(int32_t eventId) {
    // Each case answers nonzero when its event fits the child's move and may leave points to
    // highlight. Tests of what the move changed look at mBefore, tests of what it achieved at
    // mAfter.
    ClearResults();
    const int32_t child = ChildSide();
    const int32_t computer = ComputerSide();
    const T9mmMove move = mLastMsg.GetMove();
    const int32_t t = move.GetTo();
    // In a capture the source is the point of the man taken.
    const int32_t s = move.GetFrom();
    const bool capture = mCurrentAnalysis.Kind() == k9mmLiftMove;
    const bool onBoard = t >= 0 && t < k9mmPointCount;
    auto take = [&](int32_t point) {
        mResultPoints.Add(int16_t(point));
        return 1;
    };
    switch (eventId) {
    case kCCReduceOppToThree:
        // The hand must be empty, because a man still to be placed would bring the computer back
        // above three.
        return capture && mAfter.GetHand(computer) == 0 && mBefore.MenOnBoard(computer) == 4 && mAfter.MenOnBoard(computer) == 3;
    // Asked of the position before the move: afterwards the child's man fills the gap and the mill
    // is no longer closable.
    case kCMBlockedMill: return !capture && onBoard && IsClosingPoint(mBefore, computer, t) ? take(t) : 0;
    case kCMBlockedMillMadeMill:
        return !capture && onBoard && mAfter.MenOnBoard(child) > 2 && StandsInMill(mAfter, t) &&
                       IsClosingPoint(mBefore, computer, t)
                   ? take(t)
                   : 0;
    case kCMMovedFromMill: return mCurrentAnalysis.OpenedClosableMill() ? 1 : 0;
    case kCMMadeMillCanTakeMillMaker: {
        if (capture || !onBoard || mAfter.MenOnBoard(child) <= 2 || !StandsInMill(mAfter, t))
            return 0;
        // Looks for a threat the new mill can remove: a mill the computer could close before the
        // move and that the child's man does not already block. The first of its men that is still
        // there and may be taken is the result.
        for (T9mmMillFinder f(mBefore, T9mmMillFinder::kClosableMill, computer, -1); f.IsValid(); f++) {
            const TPositionList mill = f.GetPoints();
            if (mill.IndexOf(int16_t(t)) >= 0)
                continue;
            for (int32_t iq = 0; iq < mill.Count(); ++iq)
                if (mAfter.GetLocation(mill[iq]) == computer && MayTake(mAfter, mill[iq]))
                    return take(mill[iq]);
        }
        return 0;
    }
    // Applies only while the child has men left to place. The target must belong to the fork, so
    // one that was there before the move and does not include it is not reported again.
    case kCMFirstOpenFork:
    case kCMMadeOpenFork:
        if (capture || mAfter.GetHand(child) == 0 || !mCurrentAnalysis.HasFork() ||
            mCurrentAnalysis.Fact(3).first.IndexOf(int16_t(t)) < 0)
            return 0;
        mResultPoints = mCurrentAnalysis.Fact(3).first;
        return 1;
    case kCMBlockedMillReform:
        // The previous analysis must be the computer's: it stepped out of a mill, and the child
        // has now occupied the very point it left.
        if (capture || mPreviousAnalysis.Side() != computer || !mPreviousAnalysis.OpenedClosableMill() ||
            mPreviousAnalysis.From() != t)
            return 0;
        return take(t);
    case kCMMadeMillCanTakeBlocker: {
        if (capture || !onBoard || mAfter.MenOnBoard(child) <= 4 || !StandsInMill(mAfter, t))
            return 0;
        // Lifts each takeable computer man in turn; if a closable mill of the child then shows at
        // that point, the man was blocking it.
        for (int32_t q = 0; q <= mAfter.GetMaxPoint(); ++q) {
            if (mAfter.GetLocation(q) != computer || !MayTake(mAfter, q))
                continue;
            // A fresh copy for each man, so that earlier removals do not add up.
            T9mmPosition without = mAfter;
            without.SetPoint(q, 0);
            if (T9mmMillFinder(without, T9mmMillFinder::kClosableMill, child, q).IsValid())
                return take(q);
        }
        return 0;
    }
    case kCMFirstDoubleMill:
    case kCMMadeDoubleMill: {
        if (!mCurrentAnalysis.HasDoubleMill())
            return 0;
        const T9mmPositionAnalysis::TFact& fact = mCurrentAnalysis.Fact(4);
        const int32_t swing = mCurrentAnalysis.DoubleMillSwingPoint();
        const int32_t mover = fact.second.Count() ? fact.second[0] : -1;
        bool applies = false;
        // A capture counts if it emptied the swing point. Otherwise the move must have built the
        // double mill: it placed one of the other men, or brought the mover in from elsewhere.
        // With mover 4 and swing point 5, going from 5 back to 4 is only the usual swing and does
        // not count.
        if (capture)
            applies = s >= 0 && s == swing;
        else
            applies = (fact.first.IndexOf(int16_t(t)) >= 0 && t != mover) || (t == mover && s != swing);
        if (!applies)
            return 0;
        mResultPoints = fact.first;
        mResultSecond = fact.second;
        return 1;
    }
    case kCMBlockedMoveOutProtected:
        // A side that may fly cannot be shut in by occupied neighbours, and two men cannot hold a
        // mill.
        if (capture || !onBoard || mAfter.MayFly(computer) || mAfter.MenOnBoard(computer) <= 2)
            return 0;
        return T9mmMillFinder(mAfter, T9mmMillFinder::kLockedMill, computer, t).IsValid() ? take(t) : 0;
    case kCMBlockedMoveInDoubleMill:
        // The swing point is the one in the computer's last analysed position. A result of -1
        // cannot match, because the target is on the board.
        if (mPreviousAnalysis.Side() != computer || !mPreviousAnalysis.HasDoubleMill() || !onBoard ||
            mPreviousAnalysis.DoubleMillSwingPoint() != t)
            return 0;
        return take(t);
    default: return 0;
    }
}

// ---- The tests after the computer's move --------------------------------------------------------

int32_t T9mmAdvisor::TestOpponentEvent(int32_t eventId) {
    // The kCC cases look ahead at what the child could do from mAfter; the kOM cases judge what
    // the computer has just done.
    ClearResults();
    const int32_t child = ChildSide();
    const int32_t computer = ComputerSide();
    const T9mmMove move = mLastMsg.GetMove();
    const int32_t t = move.GetTo();
    const bool capture = mCurrentAnalysis.Kind() == k9mmLiftMove;
    const bool onBoard = t >= 0 && t < k9mmPointCount;
    const bool madeMill = ComputerMadeMill();
    auto take = [&](int32_t point) {
        mResultPoints.Add(int16_t(point));
        return 1;
    };
    // The first child move (in the generator's order) for which `test` holds; its target is taken.
    auto someChildMove = [&](auto&& test) {
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove(); gen++) {
            const T9mmMove m = gen.GetMove();
            if (test(m))
                return take(m.to);
        }
        return 0;
    };
    T9mmPosition copy;
    switch (eventId) {
    case kCCWinByBlock:
        if (madeMill || mAfter.GetFlyingAllowed())
            return 0;
        return someChildMove([&](const T9mmMove& m) { return TryOnCopy(mAfter, m, child, copy) && copy.IsGameOver(); });
    case kCCMakeMill:
        if (madeMill || !mCurrentAnalysis.CanCloseMillNow(child))
            return 0;
        // CanCloseMillNow stored this point when it was asked above, so that call has to come
        // first.
        mResultPoints = mCurrentAnalysis.Fact(2).first;
        return 1;
    case kCCBlockMill: {
        if (madeMill)
            return 0;
        int32_t found = -1;
        int32_t count = 0;
        // Counts moves, not points: if two men can each slide into the same gap the count is 2 and
        // no offer is made. Only a single blocking move is pointed out.
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove(); gen++) {
            const T9mmMove m = gen.GetMove();
            if (m.to < k9mmPointCount && IsClosingPoint(mAfter, computer, m.to)) {
                found = m.to;
                ++count;
            }
        }
        return count == 1 ? take(found) : 0;
    }
    case kCCMake2InARow:
        if (madeMill)
            return 0;
        return someChildMove([&](const T9mmMove& m) {
            if (!TryOnCopy(mAfter, m, child, copy) || m.to >= k9mmPointCount)
                return false;
            // A slide along one line keeps its old point inside the mill found, so that pair is
            // not new. A man from the hand has no old point and counts at once.
            for (T9mmMillFinder f(copy, T9mmMillFinder::kClosableMill, child, m.to); f.IsValid(); f++)
                if (m.from >= k9mmPointCount || f.GetPoints().IndexOf(int16_t(m.from)) < 0)
                    return true;
            return false;
        });
    case kCCBlockAndMakeMill:
        if (madeMill)
            return 0;
        return someChildMove([&](const T9mmMove& m) {
            // The gap is looked up before the move is tried, since the child's man would fill it.
            // One move must both block and complete a mill.
            return m.to < k9mmPointCount && IsClosingPoint(mAfter, computer, m.to) && TryOnCopy(mAfter, m, child, copy) &&
                   StandsInMill(copy, m.to);
        });
    case kCCBlockMillReform: {
        if (!mCurrentAnalysis.OpenedClosableMill())
            return 0;
        // The point the computer has just left; the offer stands only if a child move reaches it.
        const int32_t p = mCurrentAnalysis.From();
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove(); gen++)
            if (gen.GetMove().to == p)
                return take(p);
        return 0;
    }
    case kCCMakeFork1:
        // One man makes the fork and at least one more must be left to close a mill from it.
        if (madeMill || mAfter.GetHand(child) <= 1)
            return 0;
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove(); gen++) {
            const T9mmMove m = gen.GetMove();
            if (!TryOnCopy(mAfter, m, child, copy) || m.to >= k9mmPointCount)
                continue;
            const T9mmMillFinder f(copy, T9mmMillFinder::kFork, child, m.to);
            if (f.IsValid()) {
                // The fork goes into the second list; the first holds only the point to play.
                mResultSecond = f.GetPoints();
                return take(m.to);
            }
        }
        return 0;
    case kCCMoveOutMillOp1ToMill: {
        if (madeMill || mCurrentAnalysis.CanCloseMillNow(child) || mAfter.GetHand(child) != 0 || mAfter.MenOnBoard(child) <= 2)
            return 0;
        bool leavesMill = false;
        // The warning needs a man that could leave a full mill of the child, so one such move is
        // looked for first.
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove() && !leavesMill; gen++) {
            const int32_t from = gen.GetMove().from;
            leavesMill = from < k9mmPointCount && mAfter.IsInMill(from);
        }
        if (!leavesMill)
            return 0;
        for (T9mmMoveGenerator gen(mAfter, computer, false); gen.HasMove(); gen++) {
            const T9mmMove m = gen.GetMove();
            if (m.from >= k9mmPointCount || m.to >= k9mmPointCount)
                continue;
            // It is not the computer's turn in mAfter, so its reply is placed without asking the
            // rules. The result is the point where the computer would complete its mill, not a
            // target for the child.
            if (StandsInMill(PlacedOnCopy(mAfter, m, computer), m.to))
                return take(m.to);
        }
        return 0;
    }
    case kCCMoveInDoubleMill: {
        if (madeMill || capture || mPreviousAnalysis.Side() != child || !mPreviousAnalysis.HasDoubleMill())
            return 0;
        const T9mmMillFinder f(mAfter, T9mmMillFinder::kDoubleMill, child, -1);
        // The double mill must have survived the computer's move: the points found now are
        // compared one by one, in order, with those stored after the child's move. HasDoubleMill
        // above has filled that list.
        const TPositionList& had = mPreviousAnalysis.Fact(4).first;
        const TPositionList now = f.GetPoints();
        if (!f.IsValid() || now.Count() != had.Count())
            return 0;
        for (int32_t i = 0; i < now.Count(); ++i)
            if (now[i] != had[i])
                return 0;
        mResultPoints = f.GetMovers();
        return 1;
    }
    case kCCBlockMoveOutProtected:
        // The computer must be confined to sliding: nothing in hand, no right to fly, and enough
        // men for a mill.
        if (madeMill || mAfter.GetHand(computer) != 0 || mAfter.MayFly(computer) || mAfter.MenOnBoard(computer) <= 2)
            return 0;
        return someChildMove([&](const T9mmMove& m) {
            return m.to < k9mmPointCount && TryOnCopy(mAfter, m, child, copy) &&
                   T9mmMillFinder(copy, T9mmMillFinder::kLockedMill, computer, m.to).IsValid();
        });
    case kCCDoubleMill1Move: {
        // Four men are enough here because a placement can bring the fifth that a double mill
        // needs.
        if (madeMill || mPreviousAnalysis.HasDoubleMill() || mAfter.MenOnBoard(child) <= 3)
            return 0;
        return FindDoubleMillMove(mAfter, child) ? 1 : 0;
    }
    case kCCBlockDoubleMill: {
        if (madeMill || mCurrentAnalysis.HasDoubleMill() || mAfter.MenOnBoard(computer) <= 3)
            return 0;
        for (T9mmMoveGenerator gen(mAfter, computer, false); gen.HasMove(); gen++) {
            const T9mmMove m = gen.GetMove();
            if (m.to >= k9mmPointCount)
                continue;
            const T9mmPosition placed = PlacedOnCopy(mAfter, m, computer);
            // For each double mill the computer could build next, the first child move landing on
            // one of its points is the answer.
            for (T9mmMillFinder f(placed, T9mmMillFinder::kDoubleMill, computer, m.to); f.IsValid(); f++) {
                const TPositionList points = f.GetPoints();
                for (T9mmMoveGenerator childGen(mAfter, child, false); childGen.HasMove(); childGen++)
                    if (points.IndexOf(int16_t(childGen.GetMove().to)) >= 0)
                        return take(childGen.GetMove().to);
            }
        }
        return 0;
    }
    case kCCBlockMoveInDoubleMill: {
        if (madeMill || !mCurrentAnalysis.HasDoubleMill())
            return 0;
        const int32_t swing = mCurrentAnalysis.DoubleMillSwingPoint();
        if (swing < 0)
            return 0;
        // The swing point is offered only if a child move can reach it now.
        for (T9mmMoveGenerator gen(mAfter); gen.HasMove(); gen++)
            if (gen.GetMove().to == swing)
                return take(swing);
        return 0;
    }
    // As with the child's block, the gap exists only in the position before the move.
    case kOMBlockedMill: return !capture && onBoard && IsClosingPoint(mBefore, child, t) ? take(t) : 0;
    // Marks where the computer's man went, not the point it left.
    case kOMMovedFromMill: return mCurrentAnalysis.OpenedClosableMill() ? take(t) : 0;
    case kOMTookMillMaker: {
        const int32_t v = move.GetFrom();
        if (!capture || mAfter.GetHand(child) != 0 || v < 0 || v >= k9mmPointCount)
            return 0;
        // Puts the taken man back on a copy and tries each place it could have gone. If one
        // completes a mill, its loss cost the child that mill, and the point it was taken from is
        // the result.
        T9mmPosition restored = mAfter;
        restored.SetPoint(v, child);
        for (T9mmManTargetEnumerator targets(restored, v); targets.IsValid(); targets++) {
            T9mmPosition tried = restored;
            tried.SetPoint(v, 0);
            tried.SetPoint(targets.GetTarget(), child);
            if (StandsInMill(tried, targets.GetTarget()))
                return take(v);
        }
        return 0;
    }
    case kOMMadeOpenFork:
        if (capture || mAfter.GetHand(computer) == 0 || !mCurrentAnalysis.HasFork() ||
            mCurrentAnalysis.Fact(3).first.IndexOf(int16_t(t)) < 0)
            return 0;
        mResultPoints = mCurrentAnalysis.Fact(3).first;
        return 1;
    case kOMBlockedMillReform:
        // Here the previous analysis must be the child's: it stepped out of a mill and the
        // computer took the point it left. With two men or fewer the child could not form the mill
        // again.
        if (capture || mAfter.MenOnBoard(child) <= 2 || mPreviousAnalysis.Side() != child ||
            !mPreviousAnalysis.OpenedClosableMill() || mPreviousAnalysis.From() != t)
            return 0;
        return take(t);
    case kOMFirstDoubleMill:
    case kOMMadeDoubleMill: {
        if (!mCurrentAnalysis.HasDoubleMill())
            return 0;
        const T9mmPositionAnalysis::TFact& fact = mCurrentAnalysis.Fact(4);
        const int32_t swing = mCurrentAnalysis.DoubleMillSwingPoint();
        const int32_t mover = fact.second.Count() ? fact.second[0] : -1;
        const int32_t s = move.GetFrom();
        // The same distinction as after the child's move: a capture must free the swing point, and
        // a mover merely returning from it does not count.
        const bool applies =
            capture ? (s >= 0 && s == swing) : (fact.first.IndexOf(int16_t(t)) >= 0 && t != mover) || (t == mover && s != swing);
        if (!applies)
            return 0;
        mResultPoints = fact.first;
        mResultSecond = fact.second;
        return 1;
    }
    case kOMBlockedMoveOutProtected:
        // The child can be shut in only while it has to slide, so men in hand or the right to fly
        // rule this out.
        if (capture || !onBoard || mAfter.GetHand(child) != 0 || mAfter.MayFly(child))
            return 0;
        return T9mmMillFinder(mAfter, T9mmMillFinder::kLockedMill, child, t).IsValid() ? take(t) : 0;
    case kOMBlockedMoveInDoubleMill:
        // The computer has landed on the swing point of the double mill the child had after its
        // own last move.
        if (mPreviousAnalysis.Side() != child || !mPreviousAnalysis.HasDoubleMill() || !onBoard ||
            mPreviousAnalysis.DoubleMillSwingPoint() != t)
            return 0;
        return take(t);
    default: return 0;
    }
}
