#pragma once
// Teachers turn what happens in a game into events for the screen's event manager, to which the
// characters answer: a greeting when a game starts, a prompt when the child clicks where nothing can
// be done, a reminder after 40 seconds without a move, the winner at the end.
//
// TTeacher holds the routing of the rules' move messages, the teacher's state and the idle timer;
// TOnePlayerTeacher (a game against the computer) and TTwoPlayerTeacher (two children) choose the
// events (OnePlayerTeacher.h, TwoPlayerTeacher.h), and each game derives its own from those two.
// The board owns its teacher and connects it to the game's notifiers (Listen).
//
// Reminders: the idle timer is a task of the game world's 100 ms timer list. After a reminder the
// timer waits until the board reports the event manager idle (ResumeIdleTimer), so reminders never
// overlap the characters' answers to the previous one; it then fires when 40 s have passed since
// that reminder. A click, a computer move, a resume and a game over start the series again
// (RestartIdleTimer).
//
// Main thread only.

#include "engine/foundation/Notifier.h"
#include "engine/stage/Task.h"
#include "entities/BoardLink.h"
#include "entities/EnumIds.h"
#include "entities/VOMEvent.h"
#include "framework/GameMsg.h"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

class CVOM;
class TTeacher;

// The teacher's states (the values the characters also read through the current board).
enum : int32_t {
    kTeacherNoGame = kTeacherStateNoGame,             // 1: waiting for a game to begin
    kTeacherStarting = kTeacherStateStarting,         // 2: a one-player game is starting
    kTeacherGameOver = kTeacherStateFinished,         // 3: the game is over
    kTeacherChildTurn = kTeacherStateChildTurn,       // 4: the child's turn (one player)
    kTeacherComputerTurn = kTeacherStateOpponentTurn, // 5: the computer's turn (one player)
    kTeacherPlayer1Turn = kTeacherStatePlayer1Turn,   // 6: player 1's turn (two players)
    kTeacherPlayer2Turn = kTeacherStatePlayer2Turn,   // 7: player 2's turn (two players)
};

// The rules' game states as the teachers read them from a message (Mancala and Gomoku; Nine Men's
// Morris teachers map their own).
enum : int32_t {
    kTeacherSide1ToMove = 1,
    kTeacherSide2ToMove = 2,
    kTeacherRulesGameOver = 3,
};

// The results GameOver takes.
enum : int32_t {
    kTeacherSide1Won = 0,
    kTeacherSide2Won = 1,
    kTeacherDraw = 2,
    kTeacherLevelComplete = 3, // one player: the child completed the level
};

// The delay of every reminder.
inline constexpr int32_t kTeacherReminderSeconds = 40;
inline constexpr int32_t kTeacherTimerIntervalMs = 40000;

// The nine notifier channels a teacher listens to (Listen). Members 1-3 take a game's move
// messages, 4-6 a game's teaching events, 7-9 events of the three classes.
enum : int32_t {
    kTeacherSink9mmMoves = 1,
    kTeacherSinkGomokuMoves = 2,
    kTeacherSinkMancalaMoves = 3,
    kTeacherSink9mmTeaching = 4,
    kTeacherSinkGomokuTeaching = 5,
    kTeacherSinkMancalaTeaching = 6,
    kTeacherSinkSpecial = 7,
    kTeacherSinkClock = 8,
    kTeacherSinkGame = 9,
    kTeacherSinkCount = 9,
};

// The idle timer: a 40,000 ms task made suspended in the world's timer list. Each run calls
// TTeacher::OnIdleTimer and keeps the task in its list. Not owned by the list: the teacher deletes it.
class TTeacherTimer final : public TListedTask {
public:
    // With a null list the timer is in no list and never runs.
    TTeacherTimer(TTeacher& teacher, TTaskList* list);
    int32_t Run() override;

private:
    TTeacher& mTeacher;
};

// One listener member: forwards what one notifier announces to its teacher. TArg is the notifier's
// argument type, a game's move message or an event, by value or by pointer (a null pointer is
// ignored). The games instantiate it where their types are complete, so the framework links none.
template <class TArg>
class TTeacherEventSink final : public TListenerOf<TArg> {
public:
    TTeacherEventSink(TTeacher& teacher, int32_t member) : mTeacher(teacher), mMember(member) {}
    void Notify(TArg argument) override;
    int32_t Member() const { return mMember; }

private:
    TTeacher& mTeacher;
    int32_t mMember;
};

class TTeacher {
public:
    // State 1, previous state 0, no chosen and no pending event, no sinks, and a suspended idle timer
    // in the world's timer list (WorldTaskLists().timers). The queue is not owned; with none, nothing
    // is posted.
    explicit TTeacher(CVOM* queue);
    TTeacher(const TTeacher&) = delete; // the timer and the sinks point back at the teacher
    TTeacher& operator=(const TTeacher&) = delete;
    // Deletes the timer (it leaves its list) and the sinks (they leave their notifiers).
    virtual ~TTeacher();

    // Operations the derived teachers choose with. The handlers of a message may choose an event
    // (ChooseEvent), set its class and whether it is posted at once; HandleEvent then posts it.

    // Posts an event that carries a copy of the message; each game posts its own message event
    // (PostGameMsgEvent).
    virtual void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) = 0;
    // Routes the message: class code 4 to OnNewGame, 5 to OnPositionReplaced, else by the result code
    // (0 OnMoveMade, 1 OnMoveRejected, 2 OnOtherResult; any other code: nothing).
    virtual void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    virtual void OnNewGame(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    virtual void OnPositionReplaced(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    virtual void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    virtual void OnOtherResult(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    // A click that made no move: in state 1, event 9, then 10 while the previous choice was 9 or 10;
    // class 2.
    virtual void OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow);
    // Chooses the first reminder for the current state (OfferReminder) or none. State 1: 40 s, 6.
    virtual void StartIdleTimer(int32_t& seconds);
    // Chooses the reminder after the last one (LastIdleEvent) or none: 6 gives 7, 7 and 8 give 8.
    virtual void OnIdleTimeout(int32_t& seconds);
    // Chooses the event that announces the result (GameOver's results); the base chooses none.
    virtual void OnGameOver(int32_t result, int32_t& eventClass);
    // The rules' game state after undo, redo or a replaced position (1 or 2 to move, 3 over).
    virtual void OnGameStateChanged(int32_t gameState) = 0;
    // One player: 1 when the computer plays side 1. The base keeps nothing.
    virtual void SetComputerFirst(int32_t flag);

    // Posts a plain event to the queue (trace "SPECIAL EVENT: <name>", whatever the class).
    void PostEvent(int32_t eventId, int32_t eventClass);
    // The entry of the rules' move messages (members 1-3): suspends the idle timer, routes the
    // message, posts the chosen event (at once as a plain event, else with the message). When the
    // message moved the teacher to another state, the reminder of the new state is chosen and
    // counted from now; it runs once the event manager is idle.
    void HandleEvent(const TGameMsg& message);
    // The end of a game, from the board (result 0 side 1 won, 1 side 2 won, 2 draw, 3 level
    // complete): the result's event is posted with class 3, the state becomes 1, and the reminders
    // start again.
    void GameOver(int32_t result);
    // Starts the reminder series of the current state: the pending reminder is chosen again and
    // the timer runs its full interval from now, or is suspended when the state has none. Called
    // on every button-down, after the computer's move, when the board restarts or resumes, and by
    // GameOver.
    void RestartIdleTimer();
    // The timer's run: posts the pending reminder as a timer event (class 3; trace "TIMER EVENT:
    // <name>"), chooses the next one counted from now, and suspends the timer until the event
    // manager is idle again. With no reminder pending it only suspends the timer.
    void OnIdleTimer();
    // The board's deferred command 0 (the event manager turned idle): with a reminder pending, the
    // timer may run again; it fires once its interval has passed since it was last set up.
    void ResumeIdleTimer();

    // Connects a member to a notifier: a game's move messages on members 1-3, events (a CVOMEvent
    // or a type derived from it) on 4-9. A member that was connected before leaves its notifier.
    template <int32_t kMember, class TArg>
    void Listen(TNotifierOf<TArg>& notifier);
    // The member leaves its notifier and goes; an unconnected member is ignored.
    void StopListening(int32_t member);
    // The member's listener, or null when it is not connected.
    TListener* Sink(int32_t member) const;

    // What the sinks forward. Members 1-3: HandleEvent. Members 4-9: the event is posted as it is,
    // traced by channel; every member but 8 (Clock) first suspends the idle timer.
    void ReceiveFromSink(int32_t member, const TGameMsg& message);
    void ReceiveFromSink(int32_t member, const CVOMEvent& event);

    CVOM* EventQueue() const { return mQueue; }
    int32_t State() const { return mState; }
    int32_t PreviousState() const { return mPreviousState; }
    // kNilEvent when none.
    int32_t ChosenEvent() const { return mChosenEvent; }
    int32_t PreviousChosenEvent() const { return mPreviousChosenEvent; }
    // The reminder the timer will post; kNilEvent when none.
    int32_t PendingIdleEvent() const { return mPendingIdleEvent; }
    bool HasPendingIdleEvent() const { return mPendingIdleEvent != kNilEvent; }
    // The pending reminder before it was last replaced.
    int32_t LastIdleEvent() const { return mLastIdleEvent; }
    TTeacherTimer& IdleTimer() const { return *mTimer; }

protected:
    void SetState(int32_t state) { mState = state; }
    // Remembers the current state as the previous one, then changes it.
    void ChangeState(int32_t state);
    void ChooseEvent(int32_t eventId) { mChosenEvent = eventId; }
    // Chooses `first`, or `then` while the previous choice was `first` or `then`.
    void ChooseFirstThen(int32_t first, int32_t then);
    // A reminder after kTeacherReminderSeconds (for StartIdleTimer and OnIdleTimeout).
    void OfferReminder(int32_t& seconds, int32_t eventId);
    // Posts a TVOMGameMsgEvent<TMsg> carrying a copy of the message; a message of another type is
    // not copied (the event carries none).
    template <class TMsg>
    void PostGameMsgEvent(int32_t eventId, int32_t eventClass, const TGameMsg& message);

private:
    // With seconds above 0 and a reminder pending, the timer runs its interval from now; else it is
    // suspended.
    void ArmIdleTimer(int32_t seconds);
    void PostToQueue(const CVOMEvent& event);
    void SetSink(int32_t member, std::unique_ptr<TListener> sink);

    CVOM* mQueue;
    int32_t mState = kTeacherNoGame;
    int32_t mPreviousState = 0;
    int32_t mChosenEvent = kNilEvent;
    int32_t mPreviousChosenEvent = kNilEvent;
    int32_t mPendingIdleEvent = kNilEvent;
    int32_t mLastIdleEvent = kNilEvent;
    std::unique_ptr<TTeacherTimer> mTimer;
    std::array<std::unique_ptr<TListener>, kTeacherSinkCount> mSinks; // index = member - 1
};

namespace teacher_detail {
template <class T>
using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
template <class T>
inline constexpr bool kIsMessage = std::is_base_of_v<TGameMsg, Pointee<T>>;
template <class T>
inline constexpr bool kIsEvent = std::is_base_of_v<CVOMEvent, Pointee<T>>;
} // namespace teacher_detail

template <class TArg>
void TTeacherEventSink<TArg>::Notify(TArg argument) {
    if constexpr (std::is_pointer_v<TArg>) {
        if (argument)
            mTeacher.ReceiveFromSink(mMember, *argument);
    } else {
        mTeacher.ReceiveFromSink(mMember, argument);
    }
}

template <int32_t kMember, class TArg>
void TTeacher::Listen(TNotifierOf<TArg>& notifier) {
    static_assert(kMember >= 1 && kMember <= kTeacherSinkCount, "a teacher has members 1 to 9");
    if constexpr (kMember <= kTeacherSinkMancalaMoves) {
        static_assert(teacher_detail::kIsMessage<TArg>, "members 1-3 take a game's move messages");
    } else {
        static_assert(teacher_detail::kIsEvent<TArg>, "members 4-9 take events");
    }
    auto sink = std::make_unique<TTeacherEventSink<TArg>>(*this, kMember);
    notifier.Add(sink.get());
    SetSink(kMember, std::move(sink));
}

template <class TMsg>
void TTeacher::PostGameMsgEvent(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    static_assert(std::is_base_of_v<TGameMsg, TMsg>, "a game's message derives from TGameMsg");
    const TMsg* own = dynamic_cast<const TMsg*>(&message);
    PostToQueue(TVOMGameMsgEvent<TMsg>(eventId, eventClass, own ? std::make_unique<TMsg>(*own) : nullptr));
}
