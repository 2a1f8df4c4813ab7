#pragma once
// A teacher on a screen: the world's 100 ms timer list in a frame list on the virtual clock, the
// screen's event manager (run only when the test says the characters have finished), a minimal
// board that takes part in every event and, when the manager turns idle, runs its deferred command
// 0 (the teacher's timer may run again), and a test game message. The teachers post their move
// events with a copy of that message.

#include "engine/stage/Task.h"
#include "entities/EnumNameList.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/OnePlayerTeacher.h"
#include "framework/TwoPlayerTeacher.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace framework_testing {

// A game's move message with one field of its own, so that the copies the events carry can be told
// apart.
class TTestGameMsg final : public TGameMsg {
public:
    TTestGameMsg(int32_t state, int32_t classCode, int32_t player, int32_t resultCode, int32_t tag = 0)
            : TGameMsg(state, classCode, player, resultCode), mTag(tag) {}
    int32_t mTag;
};

inline TTestGameMsg NewGameMsg() { return TTestGameMsg(1, kGameMsgNewGame, 1, kGameMsgMoveMade); }
inline TTestGameMsg ReplacedMsg(int32_t state) { return TTestGameMsg(state, kGameMsgPositionReplaced, 1, 0); }
// A move made (result 0) after which `state` holds (1 or 2 to move, 3 over).
inline TTestGameMsg MoveMsg(int32_t state, int32_t tag = 0) { return TTestGameMsg(state, 6, 1, kGameMsgMoveMade, tag); }
inline TTestGameMsg ClickMsg(int32_t state = 1) { return TTestGameMsg(state, 3, 1, kGameMsgNoMove); }

// A game's teacher: posts its move events with the test message; the test may put it in any state.
template <class TBase>
class TTestTeacher final : public TBase {
public:
    using TBase::TBase;
    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override {
        this->template PostGameMsgEvent<TTestGameMsg>(eventId, eventClass, message);
    }
    using TTeacher::SetState;
};
using TTestOnePlayerTeacher = TTestTeacher<TOnePlayerTeacher>;
using TTestTwoPlayerTeacher = TTestTeacher<TTwoPlayerTeacher>;

// What the board saw of one event.
struct TSeenEvent {
    int32_t kind;
    int32_t id;
    int32_t eventClass;
    bool operator==(const TSeenEvent&) const = default;
};

// The board as far as the teacher needs one: registered with the manager, it records every event
// of the screen and lets the teacher's timer run again whenever the manager reports idle.
class TMinimalBoard final : public CVIN {
public:
    explicit TMinimalBoard(CVOM& manager) : CVIN(kBoardVINId, nullptr, 0, 0), mManager(manager) {
        mManager.RegisterVIN(this, kBoardVINId);
    }
    ~TMinimalBoard() override { mManager.UnregisterVIN(kBoardVINId); }

    void NewEvent(const CVOMEvent& event) override { mSeen.push_back({event.mKind, event.mId, event.mClass}); }
    void SetVOMState(int32_t code) override {
        CVIN::SetVOMState(code);
        if (code == kVOMStateIdle && mTeacher)
            mTeacher->ResumeIdleTimer();
    }

    TTeacher* mTeacher = nullptr;
    std::vector<TSeenEvent> mSeen;

private:
    CVOM& mManager;
};

// Turns tracing on and collects the lines for the lifetime of a scope.
class TTraceLines {
public:
    TTraceLines() : mSink([this](platform::TraceChannel, const std::string& line) { mLines.push_back(line); }) {
        platform::SetTraceEnabled(true);
    }
    bool Contains(const std::string& text) const {
        for (const std::string& line : mLines) {
            if (line == text)
                return true;
        }
        return false;
    }

private:
    std::vector<std::string> mLines;
    platform::ScopedTraceSink mSink; // after mLines, which it fills
};

// One event as the teacher posted it.
struct TPostedEvent {
    int32_t kind;
    int32_t id;
    int32_t eventClass;
    bool hasMessage; // the event carries a copy of a test message, with these fields
    int32_t messageState;
    int32_t messageResult;
    int32_t messageTag;
};

class TeacherFixture : public ::testing::Test {
protected:
    TeacherFixture() : clock(10000), timers(100, false, false, &frame), events(50, false, false), vom(&events), board(vom) {
        PublishWorldTaskLists({&timers, &events, nullptr, nullptr});
        BuildEnumNameTables(kEnumGameMancala);
    }
    ~TeacherFixture() override {
        board.mTeacher = nullptr;
        teacher.reset(); // the timer leaves the world's list first
        PublishWorldTaskLists({});
    }

    // A one-player (players 1) or two-player (2) teacher in state 1; the board knows it.
    TTeacher& Make(int32_t players, int32_t computerFirst = 0) {
        if (players == 1) {
            teacher = std::make_unique<TTestOnePlayerTeacher>(&vom);
            teacher->SetComputerFirst(computerFirst);
        } else {
            teacher = std::make_unique<TTestTwoPlayerTeacher>(&vom);
        }
        board.mTeacher = teacher.get();
        return *teacher;
    }
    void SetState(int32_t state) {
        if (auto* one = dynamic_cast<TTestOnePlayerTeacher*>(teacher.get()))
            one->SetState(state);
        else
            static_cast<TTestTwoPlayerTeacher*>(teacher.get())->SetState(state);
    }

    // The events the teacher has posted since the last look, oldest first; the manager's queue is
    // emptied (a later Special or Clock event would discard the ones behind it).
    std::vector<TPostedEvent> TakePosted() {
        std::vector<TPostedEvent> out;
        for (int32_t i = 0; i < vom.Queue().Count(); ++i) {
            const CVOMEvent* e = vom.Queue().At(i);
            const auto* message = dynamic_cast<const TTestGameMsg*>(e->GetPayload());
            out.push_back({e->mKind, e->mId, e->mClass, message != nullptr, message ? message->mState : 0,
                           message ? message->mResultCode : 0, message ? message->mTag : 0});
        }
        vom.Flush();
        return out;
    }
    std::vector<int32_t> TakePostedIds() {
        std::vector<int32_t> ids;
        for (const TPostedEvent& e : TakePosted())
            ids.push_back(e.id);
        return ids;
    }

    // The characters have answered: the manager runs until it is idle, and the board reports it.
    void Idle() {
        for (int32_t i = 0; i < 20 && (vom.CurrentTransaction() || !vom.Queue().IsEmpty()); ++i)
            vom.Tick();
        ASSERT_EQ(vom.CurrentTransaction(), nullptr);
        ASSERT_TRUE(vom.Queue().IsEmpty());
    }
    // Moves the clock on in 100 ms steps, running the world's timer list each time.
    void Advance(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += 100) {
            clock.Advance(100);
            frame.Run();
        }
    }
    // Runs the timer list in 100 ms steps until the teacher posts a reminder or `limitMs` has
    // passed; answers the milliseconds that passed (limitMs when nothing came).
    uint32_t UntilReminder(uint32_t limitMs) {
        const int32_t before = vom.Queue().Count();
        for (uint32_t done = 100; done <= limitMs; done += 100) {
            clock.Advance(100);
            frame.Run();
            if (vom.Queue().Count() != before)
                return done;
        }
        return limitMs;
    }
    // The reminders the board saw (timer events), in order.
    std::vector<int32_t> Reminders() const {
        std::vector<int32_t> ids;
        for (const TSeenEvent& e : board.mSeen) {
            if (e.kind == kEventKindTimer)
                ids.push_back(e.id);
        }
        return ids;
    }

    platform::ScopedVirtualClock clock;
    TTaskList frame;
    TTaskList timers;
    TTaskList events; // run by Idle only
    CVOM vom;
    TMinimalBoard board;
    std::unique_ptr<TTeacher> teacher;
};

} // namespace framework_testing
