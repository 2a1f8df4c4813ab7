#pragma once
// The teachers: they turn what happens in a game into events for the screen's CVOM, to which the
// characters answer. TTeacher is the base with the event routing, the state machine and the 40 s
// idle timer; TOnePlayerTeacher and TTwoPlayerTeacher are the one- and two-player teachers each
// game derives from. The board owns its teacher.
// Main thread only.

#include <climits>
#include <cstdint>
#include <memory>

#include "entities/BoardLink.h"

class CVOM;
class TGameMsg;
class TTeacherTimer;

class TTeacher {
public:
    explicit TTeacher(CVOM* queue);
    virtual ~TTeacher();
    TTeacher(const TTeacher&) = delete; // its timer and listeners hold the address
    TTeacher& operator=(const TTeacher&) = delete;

    // Posts a plain event of the class to the queue.
    void PostEvent(int32_t eventId, int32_t eventClass);
    // The entry for move messages.
    void HandleEvent(const TGameMsg& message);
    // The end of a game: 0 side 1 won, 1 side 2 won, 2 draw, 3 the child completed the level.
    void GameOver(int32_t result);
    void RestartIdleTimer();
    // The idle timer's run.
    void OnIdleTimer();
    // The board's CVOM turned idle: a pending reminder may run again.
    void ResumeIdleTimer();
    bool HasPendingIdleEvent() const { return mPendingIdleEvent != INT_MAX; }
    virtual void SetComputerFirst(int32_t flag);

    virtual void OnGameStateChanged(int32_t gameState) = 0;

    int32_t State() const { return mState; }
    int32_t PendingIdleEvent() const { return mPendingIdleEvent; }
    // The idle timer, suspended after each reminder until the board's CVOM turns idle.
    TTeacherTimer& IdleTimer() const { return *mIdleTimer; }

protected:
    CVOM* mQueue;
    int32_t mState = kTeacherStateNoGame;
    int32_t mPreviousState = 0;
    int32_t mChosenEvent = INT_MAX;
    int32_t mPreviousChosenEvent = INT_MAX;
    int32_t mPendingIdleEvent = INT_MAX;
    int32_t mLastIdleEvent = INT_MAX;
    std::unique_ptr<TTeacherTimer> mIdleTimer;
};
