#pragma once
// The Gomoku teachers: the framework's one- and two-player teachers with Gomoku's messages. They
// post the move events with a copy of the Gomoku message, answer a click on an occupied
// intersection, and (two players) announce each player's stone. Main thread only.

#include <cstdint>

#include "framework/OnePlayerTeacher.h"
#include "framework/TwoPlayerTeacher.h"

// The trace name of a Gomoku message's class.
const char* GomokuMessageClassName(int32_t classCode);

class TGomokuOnePlayerTeacher : public TOnePlayerTeacher {
public:
    explicit TGomokuOnePlayerTeacher(CVOM* queue) : TOnePlayerTeacher(queue) {}

    // A CVOMGomokuMsgEvent with a copy of the message; trace "GAME EVENT: <name>".
    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    // Result 22 (occupied): 25, then 26 while the previous choice was 25 or 26, class 2. Every
    // other message: the base routing.
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // The base's, then the trace of the message and the state expected next.
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
};

class TGomokuTwoPlayerTeacher : public TTwoPlayerTeacher {
public:
    explicit TGomokuTwoPlayerTeacher(CVOM* queue) : TTwoPlayerTeacher(queue) {}

    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) override;
    // Result 22: 29 every time, class 2. Every other message: the base routing.
    void DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
    // State 6: 31, class 3, then state 3 when the stone ended the game, else 7; state 7: 32 and
    // state 3 or 6 likewise; then the trace.
    void OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) override;
};
