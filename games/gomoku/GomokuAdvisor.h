#pragma once
// The advisor of a game against the computer. It keeps a copy of the position after every
// accepted stone and, when the computer-player driver asks, walks the teaching rules of 'teb '
// 30200 + level: after the child's stone it comments on what the child did (table A), after the
// computer's it comments on the computer's stone or points out what the child can do now
// (table B). At most one advice event is raised per stone; it names the slots to highlight.
//
// - The advisor never changes the game: every test reads its own copy of the position.
// - While it exists it tells the line analysis which side the child plays.
// - Events 200001-200005 and 200025 have no test and never fire.
// Main thread only.

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "entities/VOMEvent.h"
#include "framework/Advisor.h"
#include "games/gomoku/GomokuLineAnalysis.h"
#include "games/gomoku/GomokuPosition.h"
#include "games/gomoku/GomokuScene.h"

class TGameModule;

inline constexpr int32_t kGomokuTebBase = 30200;
inline constexpr int32_t kGomokuFirstEvent = 200001;
inline constexpr int32_t kGomokuLastEvent = 200025;
inline constexpr int32_t kGomokuNoAdvice = INT_MAX;

// Kind 6, class Game: the event id, the two slot lists to highlight and a value (the rule's video
// id; for event 42 the real-world video to offer).
class TGomokuAdviceEvent : public CVOMEvent {
public:
    TGomokuAdviceEvent() : TGomokuAdviceEvent(kGomokuNoAdvice, 0, TGomokuSlotList(), TGomokuSlotList()) {}
    TGomokuAdviceEvent(int32_t id, int32_t value, const TGomokuSlotList& first, const TGomokuSlotList& second)
            : CVOMEvent(kEventKindGomokuAdvice, id, kEventClassGame), mFirst(first), mSecond(second), mValue(value) {}
    TGomokuAdviceEvent(const TGomokuAdviceEvent&) = default;
    TGomokuAdviceEvent& operator=(const TGomokuAdviceEvent&) = default;

    std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TGomokuAdviceEvent>(*this); }

    const TGomokuSlotList& First() const { return mFirst; }
    const TGomokuSlotList& Second() const { return mSecond; }
    int32_t Value() const { return mValue; }

private:
    TGomokuSlotList mFirst;
    TGomokuSlotList mSecond;
    int32_t mValue;
};

class TGomokuAdvisor : public TAdvisor {
public:
    // The rules of 'teb ' 30200 + the module's level; events 200001-200025 enter the user's counts.
    explicit TGomokuAdvisor(TGameModule& module);
    ~TGomokuAdvisor() override;

    TGomokuAdviceNotifier& Notifier() { return mNotifier; }

    // Joins the position's notifier and copies the position.
    void AttachPosition(TGomokuPosition& position);
    void OnMove(const TGomokuGameMsg& message);

    void AnalysePosition() override;
    int IsRuleSatisfied(const TRule& rule) override;
    void Announce(const TGomokuAdviceEvent& event) { mNotifier.Broadcast(&event); }

    TGomokuAdviceEvent AdviseOnChildMove(const TGomokuSlot& slot);
    TGomokuAdviceEvent AdviseOnOpponentMove(const TGomokuSlot& slot);
    int32_t TestChildEvent(const TRule& rule, const TGomokuSlot& slot);
    int32_t TestOpponentEvent(const TRule& rule, const TGomokuSlot& slot);

    // Supporting operations on the current position.
    int16_t CellAt(TGomokuPoint slot) const;
    int16_t NearestOwnStone(TGomokuPoint slot) const;
    int32_t HasFiveRoomBeyond(TGomokuPoint slot, int32_t colour) const;
    int32_t HasRoomNextTo(TGomokuPoint slot, int32_t colour) const;
    int32_t OpenRunMeetsOnce(const TGomokuRunTable& table, int32_t colour, const TGomokuSlotList& list, int32_t length) const;
    int32_t FindFork(const TGomokuRunTable& table, int32_t colour, int32_t a, int32_t b);
    // The first open run of the colour's of that length with room to grow: its extension slots
    // become the first list; 1 when there is one.
    int32_t TakeOpenRunExtensions(const TGomokuRunTable& table, int32_t colour, int32_t length);
    // The first run of the colour's of that length that matches one of the `before` pattern pairs
    // or one of the `after` ones (before, after: MatchesPattern's): the first list becomes the slot
    // one step after it when an `after` pair matches, else the slot one step before it; 1 when
    // there is one.
    using TPatternPairs = std::initializer_list<std::pair<const char*, const char*>>;
    int32_t TakeStepBesideRun(const TGomokuRunTable& table, int32_t colour, int32_t length, TPatternPairs before,
                              TPatternPairs after);

    bool IsPending() const { return mPending != 0; }
    const TGomokuPosition& CurrentPosition() const { return mCurrent; }
    const TGomokuGameMsg& LastMove() const { return mLastMove; }
    const TGomokuSlotList& FirstList() const { return mFirst; }
    const TGomokuSlotList& SecondList() const { return mSecond; }
    int32_t ChildColour() { return GetChildSide(); }
    int32_t OpponentColour() { return GetChildSide() == 2 ? 1 : 2; }
    // The current position the tests read (tests and benchmarks).
    void SetCurrentPosition(const TGomokuPosition& position) { mCurrent.Assign(position); }
    void SetLastMove(const TGomokuGameMsg& message) { mLastMove = message; }

private:
    class TMoveListener;
    // The walk of one table: the first rule that passes and whose test answers 1.
    TGomokuAdviceEvent Walk(const TRuleBucketTable& table, const TGomokuSlot& slot, bool child);
    // Common start of the tests: both lists emptied, the table filled.
    void StartTest(TGomokuRunTable& table);
    int32_t TestChildRule(int32_t eventId, TGomokuPoint w);
    int32_t TestOpponentRule(int32_t eventId, TGomokuPoint w);

    TGomokuAdviceNotifier mNotifier;
    std::unique_ptr<TMoveListener> mMoveListener;
    TGameModule& mModule;
    TGomokuPosition* mLive = nullptr;
    TGomokuPosition mCurrent;
    TGomokuGameMsg mLastMove{0, 0, 0, kGomokuResultOffBoard, TGomokuSlot::None()};
    TGomokuSlotList mFirst;
    TGomokuSlotList mSecond;
    TGomokuChildSideSource mPreviousSideSource;
};
