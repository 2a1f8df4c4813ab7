#pragma once
// The coach of a game against the computer. It keeps copies of the position before and after every
// whole move and, when the computer-player driver asks, walks the teaching rules of 'teb '
// 9000 + level: after the child's move it praises or explains what the child made (table A), after
// the computer's it points out what the child can do now or comments on the computer's move
// (table B). At most one advice event is raised per move; it names the points to highlight.
//
// - The coach never changes the game: every test works on its own copies of the position.
// - Events 100025, 100027, 100030, 100044, 100056, 100061 and 100088 have no test and never fire;
//   the board raises the mill events (100034, 100035, 100049, 100050, 100083) itself.
// - A video offer (event 42) made when the child's next move is no placement is dropped and the
//   walk goes on.
// Main thread only.

#include <climits>
#include <cstdint>
#include <memory>

#include "engine/foundation/PositionList.h"
#include "framework/Advisor.h"
#include "games/morris/T9mmAdviceEvent.h"
#include "games/morris/T9mmGameMsg.h"
#include "games/morris/T9mmPosition.h"

class TGameModule;

inline constexpr int32_t k9mmTebBase = 9000;
inline constexpr int32_t k9mmFirstEvent = 100001;
inline constexpr int32_t k9mmLastEvent = 100089;
inline constexpr int32_t k9mmNoAdvice = INT_MAX;

using T9mmAdviceNotifier = TNotifierOf<const T9mmAdviceEvent*>;

// What the coach knows about one move: the position after it, the side that made it, the move and
// four facts computed on first request and kept.
class T9mmPositionAnalysis {
public:
    enum : int32_t { kUnknown = 0, kTrue = 1, kFalse = 2 };
    struct TFact {
        int32_t status = kFalse;
        TPositionList first;
        TPositionList second;
    };

    // All four facts false.
    T9mmPositionAnalysis() = default;
    // Copies the position and the move; every fact is yet to be computed.
    void Analyse(const T9mmPosition& position, int32_t side, const T9mmMove& move);

    // 1: the slide or jump left its source in a closable mill of the side (first list: the source).
    bool OpenedClosableMill();
    // 2: some legal move of the side to move, tried as `player`, closes a mill (first list: its target).
    bool CanCloseMillNow(int32_t player);
    // 3: the side has a fork (first list: its points).
    bool HasFork();
    // 4: the side has five men or more on the board and a double mill (first list: its points,
    // second: its mover).
    bool HasDoubleMill();
    // With fact 4: the empty neighbour of the mover that closes the second mill, else -1.
    int32_t DoubleMillSwingPoint();

    const TFact& Fact(int32_t n) const { return mFacts[size_t(n - 1)]; }
    const T9mmPosition& Position() const { return mPosition; }
    int32_t Side() const { return mSide; }
    int32_t Kind() const { return mKind; }
    int32_t From() const { return mFrom; }
    int32_t To() const { return mTo; }

private:
    T9mmPosition mPosition;
    int16_t mSide = 0;
    int16_t mKind = 0;
    int16_t mFrom = k9mmNoLocation;
    int16_t mTo = k9mmNoLocation;
    TFact mFacts[4];
};

class T9mmAdvisor : public TAdvisor {
public:
    // The rules of 'teb ' 9000 + the module's level; INT_MAX and 100001-100089 enter the user's counts.
    explicit T9mmAdvisor(TGameModule& module);
    ~T9mmAdvisor() override;

    T9mmAdviceNotifier& AdviceNotifier() { return mAdviceNotifier; }

    // Joins the position's listeners; both position copies take the position.
    void AttachPosition(T9mmPosition& position);
    void OnMove(const T9mmGameMsg& msg);

    void AnalysePosition() override;
    int IsRuleSatisfied(const TRule& rule) override;
    void Announce(const T9mmAdviceEvent& event) { mAdviceNotifier.Broadcast(&event); }

    T9mmAdviceEvent AdviseOnChildMove(const T9mmMove& move);
    T9mmAdviceEvent AdviseOnOpponentMove(const T9mmMove& move);
    // The test of one event for the move just made; fills the result lists. 0 for an event without
    // a test in that walk.
    int32_t TestChildEvent(int32_t eventId);
    int32_t TestOpponentEvent(int32_t eventId);

    // Some legal move of `side` makes a double mill through its target or the point it left;
    // resultPoints = [that point].
    bool FindDoubleMillMove(const T9mmPosition& position, int32_t side);

    bool IsPending() const { return mPending != 0; }
    const T9mmPosition& PositionBefore() const { return mBefore; }
    const T9mmPosition& PositionAfter() const { return mAfter; }
    const TPositionList& ResultPoints() const { return mResultPoints; }
    const TPositionList& ResultSecond() const { return mResultSecond; }
    T9mmPositionAnalysis& CurrentAnalysis() { return mCurrentAnalysis; }
    T9mmPositionAnalysis& PreviousAnalysis() { return mPreviousAnalysis; }
    int32_t ChildSide() { return GetChildSide(); }
    int32_t ComputerSide() { return GetChildSide() == 2 ? 1 : 2; }

    // Puts the coach where it stands right after a whole move (tests and benchmarks): the
    // positions, the move, and the analysis of the move for its side; the previous analysis is
    // the one given.
    void SetMove(const T9mmPosition& before, const T9mmPosition& after, const T9mmGameMsg& msg,
                 const T9mmPositionAnalysis& previous);

private:
    class TMoveListener;
    T9mmAdviceEvent Walk(const TRuleBucketTable& table, bool child);
    void ClearResults();
    // The computer's move closed a mill through its target (first list: that mill).
    bool ComputerMadeMill();
    // The child's next move is a placement.
    bool ChildPlacesNext();

    T9mmAdviceNotifier mAdviceNotifier;
    std::unique_ptr<TMoveListener> mMoveListener;
    TGameModule& mModule;
    T9mmPosition* mLive = nullptr;
    T9mmPosition mBefore;
    T9mmPosition mAfter;
    T9mmGameMsg mLastMsg;
    T9mmPositionAnalysis mPreviousAnalysis;
    T9mmPositionAnalysis mCurrentAnalysis;
    TPositionList mResultPoints;
    TPositionList mResultSecond;
};
