/*
 * Turns move messages, game ends and idle time into events for one queue. HandleEvent clears the
 * chosen event, lets the handlers behind DispatchEvent choose one and posts it; GameOver does the
 * same through OnGameOver. Reminders pass through two fields: the timer posts mPendingIdleEvent,
 * moves it to mLastIdleEvent and has OnIdleTimeout choose the next from that. Handling a message
 * or posting a reminder leaves the timer suspended until ResumeIdleTimer or RestartIdleTimer.
 */
#include "framework/Teacher.h"

#include "entities/EnumNameList.h"
#include "entities/VOM.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

namespace {

void TraceEvent(const char* label, int32_t eventId) {
    platform::DebugPrintOn(platform::TraceChannel::Events, "%s: %s", label, gEventShortNames.Lookup(eventId));
}

// The trace label of each event member (4-9).
const char* SinkLabel(int32_t member) {
    switch (member) {
    case kTeacherSink9mmTeaching: return "9mm TEACHER EVENT";
    case kTeacherSinkGomokuTeaching: return "Gomoku TEACHER EVENT";
    case kTeacherSinkMancalaTeaching: return "Mancala TEACHER EVENT";
    case kTeacherSinkSpecial: return "SPECIAL EVENT";
    case kTeacherSinkClock: return "CLOCK EVENT";
    default: return "GAME EVENT";
    }
}

} // namespace

TTeacherTimer::TTeacherTimer(TTeacher& teacher, TTaskList* list)
        : TListedTask(kTeacherTimerIntervalMs, true, false, list), mTeacher(teacher) {}

int32_t TTeacherTimer::Run() {
    mTeacher.OnIdleTimer();
    return 1;
}

TTeacher::TTeacher(CVOM* queue) : mQueue(queue), mTimer(std::make_unique<TTeacherTimer>(*this, WorldTaskLists().timers)) {}

TTeacher::~TTeacher() {
    // Without these resets the members would go in reverse order of declaration, the sinks before
    // the timer.
    mTimer.reset();
    for (auto& sink : mSinks)
        sink.reset();
}

void TTeacher::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    // The class code is tested first, so a new game or a replaced position is never routed by
    // whatever its result code holds.
    if (message.mClassCode == kGameMsgNewGame) {
        OnNewGame(message, eventClass, postNow);
    } else if (message.mClassCode == kGameMsgPositionReplaced) {
        OnPositionReplaced(message, eventClass, postNow);
    } else if (message.mResultCode == kGameMsgMoveMade) {
        OnMoveMade(message, eventClass, postNow);
    } else if (message.mResultCode == kGameMsgNoMove) {
        OnMoveRejected(message, eventClass, postNow);
    } else if (message.mResultCode == kGameMsgOtherOutcome) {
        OnOtherResult(message, eventClass, postNow);
    }
}

void TTeacher::OnNewGame(const TGameMsg&, int32_t&, int32_t&) {}

void TTeacher::OnPositionReplaced(const TGameMsg&, int32_t&, int32_t&) {}

void TTeacher::OnMoveMade(const TGameMsg&, int32_t&, int32_t&) {}

void TTeacher::OnOtherResult(const TGameMsg&, int32_t&, int32_t&) {}

void TTeacher::OnMoveRejected(const TGameMsg&, int32_t& eventClass, int32_t&) {
    // Set for every rejected move, but it matters only when an event is chosen, which happens here
    // just in the no-game state.
    eventClass = kEventClassClock;
    if (mState == kTeacherNoGame)
        ChooseFirstThen(kBAClickBoard, kBAClickBoard2);
}

void TTeacher::StartIdleTimer(int32_t& seconds) {
    if (mState == kTeacherNoGame)
        OfferReminder(seconds, kBAWait20);
}

void TTeacher::OnIdleTimeout(int32_t& seconds) {
    // Needs mLastIdleEvent to be the reminder just posted. The series is kBAWait20, kBAWait40,
    // then kBAWait60 again and again; after any other event nothing is offered and the caller's
    // seconds stay 0.
    if (mLastIdleEvent == kBAWait20)
        OfferReminder(seconds, kBAWait40);
    else if (mLastIdleEvent == kBAWait40 || mLastIdleEvent == kBAWait60)
        OfferReminder(seconds, kBAWait60);
}

void TTeacher::OnGameOver(int32_t, int32_t&) {}

void TTeacher::SetComputerFirst(int32_t) {}

void TTeacher::PostEvent(int32_t eventId, int32_t eventClass) {
    TraceEvent("SPECIAL EVENT", eventId);
    PostToQueue(CVOMPlainEvent(eventId, eventClass));
}

void TTeacher::HandleEvent(const TGameMsg& message) {
    int32_t eventClass = kEventClassGame;
    int32_t postNow = 0;
    mTimer->SetSuspended(true);
    mPreviousChosenEvent = mChosenEvent;
    mPreviousState = mState;
    // Kept apart from mPreviousState, which ChangeState overwrites: two changes during one message
    // would leave the middle state there.
    const int32_t stateBefore = mState;
    mChosenEvent = kNilEvent;

    DispatchEvent(message, eventClass, postNow);

    if (mChosenEvent != kNilEvent) {
        if (postNow)
            PostEvent(mChosenEvent, eventClass);
        else
            PostEventWithMessage(mChosenEvent, eventClass, message);
    }
    // A reminder chosen for the old state must not reach the new one (the child's turn's reminder
    // during the computer's turn): the series of the new state starts now and waits, like every
    // reminder, until the event manager has gone idle.
    if (mState != stateBefore) {
        mLastIdleEvent = mPendingIdleEvent;
        mPendingIdleEvent = kNilEvent;
        int32_t seconds = 0;
        StartIdleTimer(seconds);
        ArmIdleTimer(seconds);
        // ArmIdleTimer has just let the timer run. Suspending it again holds the reminder back
        // while its interval already counts from the state change.
        mTimer->SetSuspended(true);
    }
}

void TTeacher::GameOver(int32_t result) {
    int32_t eventClass = kEventClassGame;
    mTimer->SetSuspended(true);
    mPreviousChosenEvent = mChosenEvent;
    mChosenEvent = kNilEvent;
    OnGameOver(result, eventClass);
    // Comes after OnGameOver, which still sees the state the game ended in, and before
    // RestartIdleTimer, which picks the reminder for the new state.
    ChangeState(kTeacherNoGame);
    if (mChosenEvent != kNilEvent)
        PostEvent(mChosenEvent, eventClass);
    RestartIdleTimer();
}

void TTeacher::RestartIdleTimer() {
    mLastIdleEvent = mPendingIdleEvent;
    mPendingIdleEvent = kNilEvent;
    // Stays 0 when StartIdleTimer offers nothing, and ArmIdleTimer then suspends the timer.
    int32_t seconds = 0;
    StartIdleTimer(seconds);
    ArmIdleTimer(seconds);
}

void TTeacher::OnIdleTimer() {
    if (mPendingIdleEvent != kNilEvent) {
        TraceEvent("TIMER EVENT", mPendingIdleEvent);
        PostToQueue(CVOMTimerEvent(mPendingIdleEvent, kEventClassGame));
        mLastIdleEvent = mPendingIdleEvent;
        mPendingIdleEvent = kNilEvent;
        int32_t seconds = 0;
        OnIdleTimeout(seconds);
        ArmIdleTimer(seconds);
    }
    // Also holds back a reminder armed just above. Its 40 s already count, so if ResumeIdleTimer
    // comes after 10 s, about 30 s remain.
    mTimer->SetSuspended(true);
}

void TTeacher::ResumeIdleTimer() {
    if (mPendingIdleEvent != kNilEvent)
        mTimer->SetSuspended(false);
}

void TTeacher::StopListening(int32_t member) { SetSink(member, nullptr); }

TListener* TTeacher::Sink(int32_t member) const {
    if (member < 1 || member > kTeacherSinkCount)
        return nullptr;
    return mSinks[member - 1].get();
}

void TTeacher::ReceiveFromSink(int32_t, const TGameMsg& message) { HandleEvent(message); }

void TTeacher::ReceiveFromSink(int32_t member, const CVOMEvent& event) {
    // Suspending keeps mPendingIdleEvent, so ResumeIdleTimer can still let the reminder run.
    if (member != kTeacherSinkClock)
        mTimer->SetSuspended(true);
    TraceEvent(SinkLabel(member), event.mId);
    PostToQueue(event);
}

void TTeacher::ChangeState(int32_t state) {
    mPreviousState = mState;
    mState = state;
}

void TTeacher::ChooseFirstThen(int32_t first, int32_t then) {
    // HandleEvent has already moved the last choice to mPreviousChosenEvent. Three rejected clicks
    // in a row with no game give kBAClickBoard, kBAClickBoard2, kBAClickBoard2; a message that
    // chooses nothing clears the memory, so the next click gives kBAClickBoard again.
    mChosenEvent = (mPreviousChosenEvent == first || mPreviousChosenEvent == then) ? then : first;
}

void TTeacher::OfferReminder(int32_t& seconds, int32_t eventId) {
    seconds = kTeacherReminderSeconds;
    mPendingIdleEvent = eventId;
}

void TTeacher::ArmIdleTimer(int32_t seconds) {
    if (seconds > 0 && mPendingIdleEvent != kNilEvent) {
        mTimer->SetInterval(seconds * 1000);
        // Counts the interval, 40 * 1000 = 40000 ms for a reminder, from now; otherwise time that
        // passed before would shorten it.
        mTimer->SetLastRun(timeGetTime());
        mTimer->SetSuspended(false);
    } else {
        mTimer->SetSuspended(true);
    }
}

void TTeacher::PostToQueue(const CVOMEvent& event) {
    if (mQueue)
        mQueue->PostEvent(event);
}

void TTeacher::SetSink(int32_t member, std::unique_ptr<TListener> sink) {
    if (member < 1 || member > kTeacherSinkCount)
        return;
    // Members 1 to 9 sit at indexes 0 to 8. The assignment deletes the listener held before, so
    // when Listen replaces one, the new listener is already added to its notifier before the old
    // one goes.
    mSinks[member - 1] = std::move(sink);
}
