#pragma once
// The Mancala advisor of a game against the computer. It watches the live position and, at the end
// of every turn (the last stone of a move that passes the turn), keeps the positions before and
// after the turn. When the computer-player driver asks, it walks the level's teaching rules: after
// the child's turn the rules of table A with the tests of what the child did (kCM... events),
// after the computer's turn those of table B with the tests of what the child could do now (kCC...
// events). The first rule that may fire and whose test holds becomes a TMancalaAdviceEvent naming
// the pits to point at, announced through the advice notifier (the teacher posts it, the play
// pane's highlighter takes the pits).
//
// Each turn is analysed once: the pending flag is set at the end of a turn and cleared by the next
// message or by the analysis. Sowing steps and extra turns raise nothing; the last drop of a game
// is not analysed. The advisor works on copies and never changes the game.
// Main thread only.

#include <cstdint>

#include "engine/foundation/Notifier.h"
#include "framework/Advisor.h"
#include "games/mancala/MancalaAdviceEvent.h"
#include "games/mancala/MancalaGameMsg.h"
#include "games/mancala/MancalaPosition.h"

class TGameModule;

class TMancalaAdvisor : public TAdvisor {
public:
    // The rules of 'teb ' 23200 + level; every Mancala event enters the user's counts at 0.
    TMancalaAdvisor(TGameModule* module, int16_t level);
    ~TMancalaAdvisor() override;

    TMancalaAdviceNotifier& AdviceNotifier() { return mAdviceNotifier; }
    // Follows the position's messages; both copies take the position.
    void AttachPosition(TMancalaPosition* position);
    void OnMove(const TMancalaGameMsg& message);

    int IsRuleSatisfied(const TRule& rule) override;
    void DetermineSides() override;
    void AnalysePosition() override;
    void Announce(const TMancalaAdviceEvent& event);

    TMancalaAdviceEvent AdviseOnChildMove(const TMancalaGameMsg& move);
    TMancalaAdviceEvent AdviseOnOpponentMove(const TMancalaGameMsg& move);
    int32_t TestChildEvent(const TRule& rule);
    int32_t TestOpponentEvent(const TRule& rule);

    // The pit bounds of the child's side (1 or 2) and the opponent's.
    void SetPitBounds(int32_t childSide);
    // The state the tests read (tests set it directly).
    void SetTurn(const TMancalaPosition& before, const TMancalaPosition& after, int32_t movesInTurn, int32_t captureLiftsInTurn);

    bool IsPending() const { return mPending != 0; }
    const TMancalaPosition& Before() const { return mBefore; }
    const TMancalaPosition& After() const { return mAfter; }
    const TMancalaGameMsg& LastMove() const { return mLastMove; }
    int32_t LastMover() const { return mLastMover; }
    int32_t MovesInTurn() const { return mMovesInTurn; }
    int32_t CaptureLiftsInTurn() const { return mCaptureLifts; }
    const TMancalaPitSet& FirstSet() const { return mFirst; }
    const TMancalaPitSet& SecondSet() const { return mSecond; }

private:
    class TMoveSink : public TListenerOf<TMancalaGameMsg> {
    public:
        explicit TMoveSink(TMancalaAdvisor& owner) : mOwner(owner) {}
        void Notify(TMancalaGameMsg message) override { mOwner.OnMove(message); }

    private:
        TMancalaAdvisor& mOwner;
    };

    TMancalaAdviceEvent Walk(const TRuleBucketTable& table, bool childWalk);
    int32_t ChildSide() const { return mChildFirst == 0 ? 1 : 2; }
    int32_t OpponentSide() const { return mChildFirst == 0 ? 2 : 1; }
    bool OneCaptureSetup(int32_t& k, int32_t& best, int32_t& lk);

    TMancalaAdviceNotifier mAdviceNotifier;
    TMoveSink mMoveSink{*this};
    TGameModule* mModule;
    TMancalaPosition mBefore;
    TMancalaPosition mAfter;
    TMancalaPosition* mLive = nullptr;
    TMancalaGameMsg mLastMove;
    int16_t mLastMover = -1;
    int16_t mMovesInTurn = 0;
    int16_t mCaptureLifts = 0;
    int16_t mChildFirst = 0;
    int16_t mChildStore = 6;
    int16_t mOpponentFirst = 7;
    int16_t mOpponentStore = 13;
    TMancalaPitSet mFirst;
    TMancalaPitSet mSecond;
};
