#pragma once
// A seeded random walk over a game screen, the same for the three games: each step draws one of
// the things a child does (lets time pass so that the computer answers, makes a legal move, presses
// Undo or Redo, leaves with the game saved and comes back, starts a new game once one is over),
// does it through the game's hooks, and then has the game check itself. A step whose action is not
// possible (not the child's turn, nothing to take back) is skipped. After every step the game's own
// check runs, then the common one: once moves were made in a game that is not over, the board's
// current player is the side to move, and the rules refused no move the computer played.
// Deterministic for a seed: the same steps in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/Board.h"

namespace framework_testing {

struct TRandomPlayHooks {
    std::function<bool()> gameOver;
    std::function<void()> newGame;
    std::function<void(uint32_t ms)> passTime;
    // Whether the child may move now; the move drawn with the generator is played and described.
    std::function<bool()> childToMove;
    std::function<std::string(std::mt19937& rng)> childMove;
    // The lists behind the Undo and Redo buttons hold a move (the button is enabled).
    std::function<bool()> canUndo;
    std::function<bool()> canRedo;
    std::function<void()> saveAndReopen;
    // Brings running moves to rest before an action that needs them so (may be empty).
    std::function<void()> settle;
    // The screen's board, whose undo and redo the buttons run.
    std::function<CBoard&()> board;
    // Checks the game after a step, the step's description given for the failure messages.
    std::function<void(const std::string& step)> check;
    // The side to move, 0 when none (the game is over, or a move is still on its way).
    std::function<int32_t()> sideToMove;
    // The computer's moves the rules refused since the last call, described.
    std::function<std::vector<std::string>()> takeComputerRefusals;
};

// The board's player is the side to move, and the computer played no refused move.
inline void ExpectTurnAndNoComputerRefusal(const TRandomPlayHooks& hooks) {
    const CBoard& board = hooks.board();
    const int32_t side = hooks.sideToMove();
    if (side != 0 && board.mPlayersCreated && hooks.canUndo()) {
        EXPECT_EQ(board.mCurrentPlayer, side) << "the board's player is not the side to move";
    }
    const std::vector<std::string> refused = hooks.takeComputerRefusals();
    EXPECT_TRUE(refused.empty()) << "the rules refused the computer's move " << refused.front();
}

// `steps` drawn steps for the seed; stops at the first failure.
inline void RunRandomPlay(uint32_t seed, int32_t steps, const TRandomPlayHooks& hooks) {
    std::mt19937 rng(seed);
    auto settle = [&] {
        if (hooks.settle)
            hooks.settle();
    };
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t roll = std::uniform_int_distribution<int32_t>(0, 99)(rng);
        std::string what;
        if (hooks.gameOver() && roll < 50) {
            what = "new game";
            hooks.newGame();
        } else if (roll < 40) {
            what = "time";
            hooks.passTime(std::uniform_int_distribution<uint32_t>(1, 60)(rng) * 50);
        } else if (roll < 75) {
            settle();
            if (!hooks.childToMove() || hooks.gameOver())
                continue;
            what = "child " + hooks.childMove(rng);
        } else if (roll < 93) {
            settle();
            const bool undo = roll < 85;
            if (undo ? !hooks.canUndo() : !hooks.canRedo())
                continue;
            what = undo ? "undo" : "redo";
            // As the buttons' commands: the step, then everything resumes.
            if (undo)
                hooks.board().UndoMove();
            else
                hooks.board().RedoMove();
            hooks.board().ResumeEverything();
        } else {
            settle();
            what = "save and open again";
            hooks.saveAndReopen();
        }
        settle();
        const std::string described = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
        hooks.check(described);
        SCOPED_TRACE(described);
        ExpectTurnAndNoComputerRefusal(hooks);
        if (testing::Test::HasFailure())
            return;
    }
}

} // namespace framework_testing
