#pragma once
// A message from the board to itself, run from the message loop: 'PTVS' starts the movie prompt,
// 'LRWV' the real-world video, 'DWVP' closes the video pane; the games add their own codes. The
// board keeps a list of its messages still queued and cancels them when it goes first.

#include "engine/stage/DeferredCall.h"

#include <cstdint>

class CBoard;

class TBoardMessage : public TDeferredCall {
public:
    // Joins the board's list of pending messages; Post queues it.
    TBoardMessage(CBoard* board, uint32_t code);
    // Leaves the board's list.
    ~TBoardMessage() override;

    // CBoard::HandleBoardMessage(code); nothing once the board has let go of it.
    void Run() override;

    CBoard* Board() const { return mBoard; }
    uint32_t Code() const { return mCode; }

private:
    friend class CBoard;
    CBoard* mBoard; // null once cancelled
    uint32_t mCode;
};
