/*
 * Turns an accepted stone into at most one piece of advice about the game. The move listener
 * passes the position's messages to OnMove, which copies the live position and marks the stone as
 * pending. AnalysePosition later picks a rule table by who played the stone, and Walk tries its
 * rules in order until one passes. The tests read the copy in mCurrent, look for runs of stones in
 * it, and leave the slots to highlight in mFirst and mSecond, which Walk copies into the event.
 * Both lists are shared by the tests, so each test begins with StartTest.
 */
#include "games/gomoku/GomokuAdvisor.h"

#include <algorithm>
#include <cstdlib>

#include "engine/stage/App.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameModule.h"

// Holds only a reference to the advisor that owns it, so it must not outlive that advisor.
class TGomokuAdvisor::TMoveListener final : public TListenerOf<TGomokuGameMsg> {
public:
    explicit TMoveListener(TGomokuAdvisor& advisor) : mAdvisor(advisor) {}
    void Notify(TGomokuGameMsg message) override { mAdvisor.OnMove(message); }

private:
    TGomokuAdvisor& mAdvisor;
};

TGomokuAdvisor::TGomokuAdvisor(TGameModule& module)
        : TAdvisor(int16_t(module.GetLevel()), kGomokuTebBase), mMoveListener(std::make_unique<TMoveListener>(*this)),
          mModule(module) {
    AddUserEvents(kGomokuFirstEvent, kGomokuLastEvent);
    // The lambda captures this, so the source it replaces is kept for the destructor to put back.
    // Where the lifetimes of two advisors overlap, the newer one must go first, since each
    // restores the source it found.
    mPreviousSideSource = SetGomokuChildSideSource([this] { return int32_t(GetChildSide()); });
}

TGomokuAdvisor::~TGomokuAdvisor() {
    // From here on the side source can no longer call into an object that is being destroyed.
    SetGomokuChildSideSource(std::move(mPreviousSideSource));
    mMoveListener.reset();
}

void TGomokuAdvisor::AttachPosition(TGomokuPosition& position) {
    // Only the pointer is kept, so the position must stay alive as long as its messages can
    // arrive. The copy below is taken at once, which gives the tests a board to read before the
    // first stone.
    mLive = &position;
    position.Notifier().Add(mMoveListener.get());
    mCurrent.Assign(position);
}

void TGomokuAdvisor::OnMove(const TGomokuGameMsg& message) {
    // Each message drops the advice still waiting, since the stone it was about may be gone or no
    // longer the latest. Only an accepted stone sets the flag again at the end.
    mPending = 0;
    if (message.mClassCode == kGomokuMsgPositionReplaced) {
        // A replaced position refreshes the copy but leaves nothing pending, because no stone was
        // played that could be judged. With other result codes the old copy stays.
        if ((message.mResultCode == 0 || message.mResultCode == 1) && mLive)
            mCurrent.Assign(*mLive);
        return;
    }
    // A refused stone gives nothing to comment on, and a stone that ends the game gets no advice
    // either. In both cases the copy stays as it was.
    if (message.mClassCode != kGomokuMsgStonePlaced || message.mState == kGomokuGameOver || message.mResultCode != 0)
        return;
    if (mLive)
        mCurrent.Assign(*mLive);
    mLastMove = message;
    mPending = 1;
}

// Judges the pending stone once. A stone of neither side leaves the default event, whose id
// kGomokuNoAdvice means that nothing is announced. mAnnounced tells whether this call raised an
// event, and clearing mPending at the end makes a second call without a new stone do nothing.
void TGomokuAdvisor::AnalysePosition() {
    mAnnounced = 0;
    if (!mPending)
        return;
    TGomokuAdviceEvent event;
    const int32_t player = mLastMove.mPlayer;
    const int32_t child = GetChildSide();
    if (player == child)
        event = AdviseOnChildMove(mLastMove.mSlot);
    else if (player == OpponentSide())
        event = AdviseOnOpponentMove(mLastMove.mSlot);
    if (event.mId != kGomokuNoAdvice) {
        Announce(event);
        mAnnounced = 1;
    }
    mPending = 0;
}

int TGomokuAdvisor::IsRuleSatisfied(const TRule& rule) { return TAdvisor::IsRuleSatisfiedUnder(rule, mModule.GetLevelRecord()); }

// The order of the table decides which advice wins, since the loop ends as soon as the result has
// a real id. A rule's own conditions are checked before its board test, so no run table is filled
// for a rule that cannot apply.
TGomokuAdviceEvent TGomokuAdvisor::Walk(const TRuleBucketTable& table, const TGomokuSlot& slot, bool child) {
    TCursorScope busy(TCursorId{UINT(kThinkingCursorId)});
    TGomokuAdviceEvent result;
    TRuleBucketIterator walk;
    table.Begin(walk);
    while (walk.IsValid() && result.mId == kGomokuNoAdvice) {
        TRule rule = walk.Next().Current();
        if (!IsRuleSatisfied(rule))
            continue;
        // A movie rule has no board test: it passes as soon as its conditions are met, and so
        // hides the rules that come after it in the table.
        if (rule.mEventId != kCCPlayMovie) {
            const int32_t passed = child ? TestChildEvent(rule, slot) : TestOpponentEvent(rule, slot);
            if (!passed)
                continue;
        }
        // Must run before the event is built, because the event takes its value from rule.mVideoId
        // at that moment.
        if (!child)
            ChooseVideo(rule);
        // The event gets its own copies of both lists, so a later StartTest can empty them without
        // changing it.
        result = TGomokuAdviceEvent(rule.mEventId, rule.mVideoId, mFirst, mSecond);
    }
    return result;
}

TGomokuAdviceEvent TGomokuAdvisor::AdviseOnChildMove(const TGomokuSlot& slot) { return Walk(TableA(), slot, true); }

TGomokuAdviceEvent TGomokuAdvisor::AdviseOnOpponentMove(const TGomokuSlot& slot) { return Walk(TableB(), slot, false); }

// Without the clearing, the AddUnique calls in the tests would add to slots left by the previous
// rule.
void TGomokuAdvisor::StartTest(TGomokuRunTable& table) {
    mFirst.Clear();
    mSecond.Clear();
    table.Fill(mCurrent);
}

int32_t TGomokuAdvisor::TestChildEvent(const TRule& rule, const TGomokuSlot& slot) {
    return TestChildRule(rule.mEventId, {slot.X(), slot.Y()});
}

int32_t TGomokuAdvisor::TestOpponentEvent(const TRule& rule, const TGomokuSlot& slot) {
    return TestOpponentRule(rule.mEventId, {slot.X(), slot.Y()});
}

// ---- Supporting operations ----------------------------------------------------------------------

int16_t TGomokuAdvisor::CellAt(TGomokuPoint slot) const {
    if (!mCurrent.IsOnBoard(slot.x, slot.y))
        return -1;
    return int16_t(mCurrent.Cell(slot.x, slot.y));
}

// Distance to the closest cell with the same content as w, counted as the larger of the two
// offsets, so a diagonal step counts as 1. With w at (7,7) and a like stone at (9,10) it is
// max(2,3) = 3. The search reaches 6 cells each way and answers 100 when it finds nothing there.
int16_t TGomokuAdvisor::NearestOwnStone(TGomokuPoint w) const {
    const int16_t v = CellAt(w);
    int16_t best = 100;
    for (int32_t x = w.x - 6; x <= w.x + 6; ++x) {
        for (int32_t y = w.y - 6; y <= w.y + 6; ++y) {
            if (x == w.x && y == w.y)
                continue;
            if (CellAt({x, y}) != v)
                continue;
            const int16_t distance = int16_t(std::max(std::abs(x - w.x), std::abs(y - w.y)));
            best = std::min(best, distance);
            // The centre is skipped, so no distance can be smaller than 1 and the search can stop.
            if (best == 1)
                return best;
        }
    }
    return best;
}

// Tells whether w lies near a line of the colour that still has, or had before w was taken, room
// for five. In each of the eight directions it finds the first cell within 4 that is not empty. If
// that is the colour's stone, it goes to the far end of the run and checks five cells back towards
// w.
int32_t TGomokuAdvisor::HasFiveRoomBeyond(TGomokuPoint w, int32_t colour) const {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            TGomokuPoint found{-1, -1};
            bool any = false;
            for (int32_t k = 1; k <= 4; ++k) {
                const TGomokuPoint p{w.x + k * dx, w.y + k * dy};
                if (CellAt(p) != 0) {
                    found = p;
                    any = true;
                    break;
                }
            }
            if (!any || CellAt(found) != colour)
                continue;
            TGomokuPoint end = found;
            // The run is followed past the 4-cell search range. Going right from (5,5) with stones
            // at (7,5) and (8,5), the end is (8,5) and the cells checked are x = 8, 7, 6, 5 and 4.
            while (CellAt({end.x + dx, end.y + dy}) == colour)
                end = {end.x + dx, end.y + dy};
            bool room = true;
            for (int32_t k = 0; k < 5 && room; ++k) {
                const TGomokuPoint p{end.x - k * dx, end.y - k * dy};
                // The stone just placed counts as empty; otherwise it would itself spoil the room
                // it may have been played to block.
                const int16_t cell = p == w ? 0 : CellAt(p);
                room = cell == colour || cell == 0;
            }
            if (room)
                return 1;
        }
    }
    return 0;
}

// Needs a stone of the colour right beside the slot and five cells from that stone outwards that
// are empty or the colour's own. From (4,4) to the right these are x = 5 to 9; the slot itself is
// not among them.
int32_t TGomokuAdvisor::HasRoomNextTo(TGomokuPoint slot, int32_t colour) const {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            if (CellAt({slot.x + dx, slot.y + dy}) != colour)
                continue;
            bool room = true;
            for (int32_t k = 1; k <= 5 && room; ++k) {
                const int16_t cell = CellAt({slot.x + k * dx, slot.y + k * dy});
                room = cell == colour || cell == 0;
            }
            if (room)
                return 1;
        }
    }
    return 0;
}

// Exactly one shared stone means that the two runs cross. Two or more would mean that they overlap
// along one line, and none that they do not touch.
int32_t TGomokuAdvisor::OpenRunMeetsOnce(const TGomokuRunTable& table, int32_t colour, const TGomokuSlotList& list,
                                         int32_t length) const {
    TGomokuRunCursor runs = table.RunsOfLength(colour, length);
    while (const TGomokuRun* run = runs.Next())
        if (run->IsOpen() && run->CandidateSlots(kGomokuRunStones).Intersect(list).Count() == 1)
            return 1;
    return 0;
}

int32_t TGomokuAdvisor::TakeOpenRunExtensions(const TGomokuRunTable& table, int32_t colour, int32_t length) {
    TGomokuRunCursor runs = table.RunsOfLength(colour, length);
    while (const TGomokuRun* run = runs.Next()) {
        const TGomokuSlotList extensions = run->CandidateSlots(kGomokuRunExtensions);
        // Being open is not enough: a run without extension slots would pass with an empty list
        // and leave nothing to highlight.
        if (run->IsOpen() && extensions.Count() > 0) {
            mFirst = extensions;
            return 1;
        }
    }
    return 0;
}

int32_t TGomokuAdvisor::TakeStepBesideRun(const TGomokuRunTable& table, int32_t colour, int32_t length, TPatternPairs before,
                                          TPatternPairs after) {
    const auto matches = [](const TGomokuRun& run, TPatternPairs pairs) {
        for (const auto& [inFront, behind] : pairs)
            if (run.MatchesPattern(inFront, behind))
                return true;
        return false;
    };
    TGomokuRunCursor runs = table.RunsOfLength(colour, length);
    while (const TGomokuRun* run = runs.Next()) {
        // The after pairs are tried first, so they win when both sides match. In the pair "" and
        // "-1", step 1 is the gap between the run and the stone beyond it; in "1-" and "" that gap
        // is step -1.
        const int32_t step = matches(*run, after) ? 1 : matches(*run, before) ? -1 : 0;
        if (step == 0)
            continue;
        mFirst.Clear();
        const TGomokuPoint p = run->SlotAt(step);
        mFirst.AddUnique(p.x, p.y);
        return 1;
    }
    return 0;
}

// Looks for a slot where one stone extends an open run of the smaller length and also belongs to a
// second line. With 2 and 3, the stone turns an open two into a three that either crosses an
// existing open three or shares the new stone with another open two. The order of a and b does not
// matter.
int32_t TGomokuAdvisor::FindFork(const TGomokuRunTable& table, int32_t colour, int32_t a, int32_t b) {
    const int32_t s = std::min(a, b);
    const int32_t l = std::max(a, b);
    bool found = false;
    TGomokuRunCursor runs = table.RunsOfLength(colour, s);
    while (const TGomokuRun* r = runs.Next()) {
        if (!r->IsOpen())
            continue;
        const TGomokuSlotList extensions = r->CandidateSlots(kGomokuRunExtensions);
        for (const TGomokuPoint& o : extensions) {
            TGomokuSlotList stones = r->CandidateSlots(kGomokuRunStones);
            // The extension is added to the stones first, so a crossing at the new slot counts as
            // well as one at a stone already there.
            stones.AddUnique(o.x, o.y);
            if (OpenRunMeetsOnce(table, colour, stones, l)) {
                found = true;
                mFirst.AddUnique(o.x, o.y);
            } else if (!found) {
                // Runs one shorter than the larger length reach it with the same stone: for 3
                // these are the open twos that also have this slot as an extension.
                TGomokuRunCursor others = table.RunsOfLength(colour, l - 1);
                while (const TGomokuRun* v = others.Next()) {
                    // For 2 and 3 both cursors list the open twos, so the run would otherwise be
                    // found as its own partner. Start and direction together identify it.
                    if (!v->IsOpen() || (v->Start() == r->Start() && v->Dx() == r->Dx() && v->Dy() == r->Dy()))
                        continue;
                    if (v->CandidateSlots(kGomokuRunExtensions).IndexOf(o.x, o.y) >= 0) {
                        found = true;
                        mFirst.AddUnique(o.x, o.y);
                        break;
                    }
                }
            }
        }
        // The remaining extensions of this run were still tried, so mFirst can hold several forks,
        // but they all belong to one run.
        if (found)
            break;
    }
    return found ? 1 : 0;
}

// ---- The event tests ----------------------------------------------------------------------------

int32_t TGomokuAdvisor::TestChildRule(int32_t eventId, TGomokuPoint w) {
    TGomokuRunTable table;
    // Also empties the lists, so a test that fails before it finds a run leaves them empty.
    StartTest(table);
    const int32_t child = ChildColour();
    const int32_t opponent = OpponentColour();
    switch (eventId) {
    case kCM3InARow:
    case kCM4InARow: {
        TGomokuRunCursor runs = table.RunsThrough(child, w, eventId == kCM3InARow ? 3 : 4);
        while (const TGomokuRun* run = runs.Next())
            if (run->IsOpen()) {
                mFirst = run->CandidateSlots(kGomokuRunStones);
                return 1;
            }
        return 0;
    }
    case kCMBlocked3InARow: {
        TGomokuTouchingRuns touching(mCurrent, w, opponent, 3);
        const TGomokuRun* run = touching.Next();
        // Exactly one end may be blocked: two equal flags mean that the three is either still free
        // on both sides or already closed on both.
        if (!run || run->BlockedBefore() == run->BlockedAfter())
            return 0;
        mFirst = run->CandidateSlots(kGomokuRunStones);
        return 1;
    }
    case kCMBlockedIn4InARow: {
        TGomokuTouchingRuns touching(mCurrent, w, opponent, 4);
        while (const TGomokuRun* run = touching.Next())
            if (run->BlockedBefore() && run->BlockedAfter()) {
                mFirst = run->CandidateSlots(kGomokuRunStones);
                return 1;
            }
        return 0;
    }
    case kCMStoneToOutback:
        // The copy already includes the new stone, so requiring 2 leaves out the child's first
        // one. Without that, a first stone would pass the distance check, as NearestOwnStone
        // answers 100 when there is no other. The opponent check leaves out a far stone played
        // against one of the opponent's lines.
        if (NearestOwnStone(w) >= 3 && HasFiveRoomBeyond(w, opponent) == 0 && mCurrent.StonesPlayed(child) >= 2) {
            mFirst.AddUnique(w.x, w.y);
            return 1;
        }
        return 0;
    default:
        // 200001-200005 and 200025 have no test.
        return 0;
    }
}

int32_t TGomokuAdvisor::TestOpponentRule(int32_t eventId, TGomokuPoint w) {
    TGomokuRunTable table;
    StartTest(table);
    const int32_t child = ChildColour();
    const int32_t opponent = OpponentColour();
    // The run is used after this local cursor is gone, so it must belong to the table, which stays
    // in scope for the whole test.
    auto firstThrough = [&](int32_t length, auto&& accept) -> const TGomokuRun* {
        TGomokuRunCursor runs = table.RunsThrough(opponent, w, length);
        while (const TGomokuRun* run = runs.Next())
            if (accept(*run))
                return run;
        return nullptr;
    };
    auto takeStones = [&](const TGomokuRun* run) {
        if (!run)
            return 0;
        mFirst = run->CandidateSlots(kGomokuRunStones);
        return 1;
    };
    auto addStep = [&](TGomokuSlotList& list, const TGomokuRun& run, int32_t step) {
        const TGomokuPoint p = run.SlotAt(step);
        list.AddUnique(p.x, p.y);
    };
    switch (eventId) {
    case kOMHorzOrVert3InARow:
        // A zero in either direction component means a row or a column; the diagonal test below
        // needs both to be non-zero.
        return takeStones(firstThrough(3, [](const TGomokuRun& r) { return r.IsOpen() && (r.Dx() == 0 || r.Dy() == 0); }));
    case kOMDiagnol3InARow:
        return takeStones(firstThrough(3, [](const TGomokuRun& r) { return r.IsOpen() && r.Dx() != 0 && r.Dy() != 0; }));
    case kOM4InARowWith1EndBlocked:
        return takeStones(firstThrough(4, [](const TGomokuRun& r) { return r.BlockedBefore() != r.BlockedAfter(); }));
    case kOM3InARowWith1SpacePerSide:
        // Three stones and one cell on each side leave 1 + 3 + 1 = 5 cells between the blocks,
        // just enough for five.
        return takeStones(firstThrough(3, [](const TGomokuRun& r) { return r.MatchesPattern("b-", "-b"); }));
    case kOMBounded3InARow: {
        const TGomokuRun* run =
            firstThrough(3, [](const TGomokuRun& r) { return r.MatchesPattern("b", "-b") || r.MatchesPattern("b-", "b"); });
        if (!takeStones(run))
            return 0;
        // The free cell is added to the highlight, to show the whole closed space and not just the
        // stones. The run cannot be null here, because takeStones has answered 1.
        for (const TGomokuPoint& p : run->CandidateSlots(kGomokuRunFreeCells))
            mFirst.AddUnique(p.x, p.y);
        return 1;
    }
    case kOMBounded2InARow:
        return takeStones(firstThrough(2, [](const TGomokuRun& r) {
            // The space between the blocks is 3 or 4 cells, too short for five.
            return r.MatchesPattern("b", "-b") || r.MatchesPattern("b", "--b") || r.MatchesPattern("b-", "b") ||
                   r.MatchesPattern("b--", "b");
        }));
    case kOMSpiffyMove: {
        TGomokuRunCursor twos = table.RunsThrough(opponent, w, 2);
        while (const TGomokuRun* run = twos.Next()) {
            // Two stones, a gap and one more: the first list takes the three stones and the second
            // the gap. A stone in the gap would make 2 + 1 + 1 = 4 in a row with both outer cells
            // free.
            if (run->MatchesPattern("-", "-2-")) {
                mFirst = run->CandidateSlots(kGomokuRunStones);
                addStep(mFirst, *run, 2);
                addStep(mSecond, *run, 1);
                return 1;
            }
            if (run->MatchesPattern("-2-", "-")) {
                mFirst = run->CandidateSlots(kGomokuRunStones);
                addStep(mFirst, *run, -2);
                addStep(mSecond, *run, -1);
                return 1;
            }
        }
        // The same shape seen from its single stone. The loop above needs the new stone to be in
        // the pair; this one covers the case where it stands alone beyond the gap.
        TGomokuRunCursor runs = table.RunsThrough(opponent, w, 1);
        while (const TGomokuRun* run = runs.Next()) {
            if (run->MatchesPattern("-22-", "-")) {
                mFirst.Clear();
                // Step 0 is the lone stone, -1 the gap, and -2 and -3 the pair on the far side.
                for (int32_t step : {0, -2, -3})
                    addStep(mFirst, *run, step);
                addStep(mSecond, *run, -1);
                return 1;
            }
            if (run->MatchesPattern("-", "-22-")) {
                mFirst.Clear();
                for (int32_t step : {0, 2, 3})
                    addStep(mFirst, *run, step);
                addStep(mSecond, *run, 1);
                return 1;
            }
        }
        return 0;
    }
    case kOMChildCanBlockWin: {
        int16_t count = 0;
        TGomokuRunCursor runs = table.RunsOf(opponent);
        while (const TGomokuRun* run = runs.Next()) {
            TGomokuSlotList list = run->CandidateSlots(kGomokuRunStones);
            bool matched = false;
            // One end must be blocked and the other free. A four with two free ends does not
            // match, since one stone cannot stop it.
            if (run->Length() == 4) {
                matched = run->MatchesPattern("-", "b") || run->MatchesPattern("b", "-");
            } else if (run->Length() == 3) {
                // Three stones, a gap and a fourth stone: step -2 is the stone beyond the gap at
                // -1, so the list shows all four.
                if (run->MatchesPattern("2-", "")) {
                    addStep(list, *run, -2);
                    matched = true;
                } else if (run->MatchesPattern("", "-2")) {
                    addStep(list, *run, 2);
                    matched = true;
                }
            } else if (run->Length() == 2) {
                if (run->MatchesPattern("22-", "")) {
                    addStep(list, *run, -2);
                    addStep(list, *run, -3);
                    matched = true;
                } else if (run->MatchesPattern("", "-22")) {
                    addStep(list, *run, 2);
                    addStep(list, *run, 3);
                    matched = true;
                }
            }
            if (matched) {
                ++count;
                mFirst = list;
            }
        }
        // Passes only for a single matched run, as the child has one stone to answer with.
        return count == 1 ? 1 : 0;
    }
    case kCCMake3InARow: return TakeOpenRunExtensions(table, child, 2);
    case kCCWin: {
        TGomokuRunCursor fours = table.RunsOfLength(child, 4);
        while (const TGomokuRun* run = fours.Next())
            if (!run->BlockedBefore() || !run->BlockedAfter()) {
                mFirst = run->CandidateSlots(kGomokuRunStones);
                return 1;
            }
        if (TakeStepBesideRun(table, child, 3, {{"1-", ""}}, {{"", "-1"}}))
            return 1;
        return TakeStepBesideRun(table, child, 2, {{"11-", ""}}, {{"", "-11"}});
    }
    case kCCBlockAndAdd: {
        TGomokuRunCursor runs = table.RunsOf(opponent);
        while (const TGomokuRun* run = runs.Next()) {
            if (run->Length() < 2 || !run->IsOpen() || !run->MatchesPattern("-", "-"))
                continue;
            // The first list collects both ends of each such run, the second only those where the
            // child's stone would also join a line with room for five. The test passes on the
            // second list alone.
            for (int32_t step : {-1, 1}) {
                const TGomokuPoint p = run->SlotAt(step);
                mFirst.AddUnique(p.x, p.y);
                if (HasRoomNextTo(p, child))
                    mSecond.AddUnique(p.x, p.y);
            }
        }
        return mSecond.Count() > 0 ? 1 : 0;
    }
    case kCCCreate3x3: return FindFork(table, child, 2, 3);
    case kCCMake4InARow:
        if (TakeOpenRunExtensions(table, child, 3))
            return 1;
        // Without an open three, a pair and a single stone around a gap also give four, 2 + 1 + 1,
        // with both outer cells free.
        return TakeStepBesideRun(table, child, 2, {{"-1-", "-"}}, {{"-", "-1-"}});
    case kCCMake4InARowWith1EndBlocked: {
        TGomokuRunCursor threes = table.RunsOfLength(child, 3);
        while (const TGomokuRun* run = threes.Next()) {
            // Three stones and two free cells are just enough for five. The stone goes next to the
            // run, which keeps the four solid and leaves the last cell for the fifth.
            if (run->MatchesPattern("b", "--")) {
                mFirst.Clear();
                addStep(mFirst, *run, 1);
                return 1;
            }
            // Either side can be played here, because the cell on the other side then remains for
            // the fifth stone.
            if (run->MatchesPattern("b-", "-b")) {
                mFirst.Clear();
                addStep(mFirst, *run, -1);
                addStep(mFirst, *run, 1);
                return 1;
            }
            if (run->MatchesPattern("--", "b")) {
                mFirst.Clear();
                addStep(mFirst, *run, -1);
                return 1;
            }
        }
        // The split shape again, now with one outer end blocked and the other free, on either side
        // of the gap.
        return TakeStepBesideRun(table, child, 2, {{"-1-", "b"}, {"b1-", "-"}}, {{"b", "-1-"}, {"-", "-1b"}});
    }
    default: return 0;
    }
}
