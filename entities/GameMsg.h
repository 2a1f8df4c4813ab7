#pragma once
// The move notification every game's rules broadcast to the board, the teachers, the advisor, the
// move history and the computer-player driver. Each game derives its own message with its move
// fields; an event that carries a message owns it and deletes it through the virtual destructor.

#include <cstdint>

// Class codes shared by the three games; the other codes are each game's own.
enum : int32_t {
    kGameMsgNewGame = 4,          // a new game was set up
    kGameMsgPositionReplaced = 5, // the position was restored or set up
};

// Result codes the teachers' base routes by; Nine Men's Morris puts its legality code here.
enum : int32_t {
    kGameMsgMoveMade = 0,
    kGameMsgNoMove = 1,
    kGameMsgOtherOutcome = 2,
};

class TGameMsg {
public:
    TGameMsg(int32_t state, int32_t classCode, int32_t player, int32_t resultCode)
            : mState(state), mClassCode(classCode), mResultCode(resultCode), mPlayer(player) {}
    virtual ~TGameMsg() = default;
    TGameMsg(const TGameMsg&) = default;
    TGameMsg& operator=(const TGameMsg&) = default;

    // The state after the event: in Mancala and Gomoku 1 or 2 for the side to move and 3 for game
    // over; Nine Men's Morris stores its rules' state 0-11.
    int32_t mState;
    int32_t mClassCode;
    int32_t mResultCode;
    int32_t mPlayer; // the side that acted
};
