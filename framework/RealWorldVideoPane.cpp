/*
 * Lets the popup base handle each movie state first, then ends the current board's prompt on state
 * 1 unless muted.
 */
#include "framework/RealWorldVideoPane.h"

#include "framework/Board.h"

TRealWorldVideoPane::TRealWorldVideoPane(TPane* parent, const TRect& rect)
        : TPopupMoviePane(kRealWorldVideoPaneTag, parent, rect, nullptr) {}

void TRealWorldVideoPane::OnMovieState(int32_t state) {
    TPopupMoviePane::OnMovieState(state);
    if (state != 1 || mMuted)
        return;
    if (CBoard* board = CurrentBoard())
        board->EndMoviePrompt(1);
}
