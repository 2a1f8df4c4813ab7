// Long random sequences on the Mancala screen against the computer: the child's legal pits, time
// for the sowing and the computer's answers, undos, redos, saves with the screen closed and opened
// again, and new games once a game is over, in an order drawn from a fixed seed. After every step,
// once the sowing has come to rest, the rules' position (the pits, the stores and whose turn it
// is) equals the one replayed from a new game by the history's moves, the board's current player
// is the side to move, and no move the computer plays is refused by the rules.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/tests/support/RandomPlay.h"
#include "games/mancala/MancalaHistory.h"
#include "support/MancalaScreenFixture.h"
#include "support/MancalaTestSupport.h"

namespace mancala_random_play_test {

using mancala_test::CountsOf;
using mancala_test::MancalaScreen;

// Every move the rules refuse for the computer's side.
class ComputerRefusals : public TMancalaMsgListener {
public:
    void Notify(TMancalaGameMsg message) override {
        if (message.mClassCode == kMancalaMsgRefused && side != 0 && message.mPlayer == side)
            refused.push_back("pit " + std::to_string(message.mMove.from));
    }
    int32_t side = 0;
    std::vector<std::string> refused;
};

class MancalaRandomPlay : public MancalaScreen, public testing::WithParamInterface<uint32_t> {
protected:
    static constexpr int32_t kStones = 4;

    // A new game with the history's moves sown in order.
    std::pair<mancala_test::Counts, int32_t> Replayed() {
        TMancalaPosition scratch;
        scratch.SetStonesPerPit(Position().StonesPerPit());
        scratch.NewGame();
        scratch.SetInstant(true);
        for (const TMancalaHistoryEntry& entry : Board().History()->UndoList())
            EXPECT_TRUE(scratch.TryMove(TMancalaMove::Pit(entry.pit), entry.player)) << "pit " << entry.pit;
        return {CountsOf(scratch), scratch.State()};
    }
    void Listen() {
        refusals.side = Board().mComputerSide;
        Position().Add(&refusals);
    }
    void Unlisten() { Position().Remove(&refusals); }
    void NewGame() {
        Unlisten();
        Confirm(1, kStones);
        Listen();
    }
    void Reopen() {
        Unlisten();
        game->SetSaveAnswer(kSaveAnswerSave);
        game->SaveGame(kSavedGameCreator, kSavedGameType, kMancalaSaveFileName);
        const auto history = Board().History()->UndoList();
        Close();
        Open();
        if (Board().mPlayersCreated) {
            EXPECT_EQ(Board().History()->UndoList(), history) << "the saved moves come back";
        }
        Listen();
    }
    // The sowing and the pane's animations come to rest (the computer may start thinking).
    void Settle() {
        for (int32_t i = 0; i < 400 && (Position().State() == kMancalaDistributing || Pane().PendingCount() > 0); ++i)
            Step(25);
    }
    bool ChildToMove() {
        const int32_t side = Position().SideToMove();
        return side != 0 && (!Board().mPlayersCreated || side != Board().mComputerSide);
    }
    int32_t DrawPit(std::mt19937& rng) {
        std::vector<int32_t> pits;
        const int32_t first = Position().SideToMove() == 2 ? 7 : 0;
        for (int32_t pit = first; pit < first + 6; ++pit)
            if (Position().Count(pit) > 0)
                pits.push_back(pit);
        return pits.empty() ? kMancalaNoLocation : pits[std::uniform_int_distribution<size_t>(0, pits.size() - 1)(rng)];
    }
    void Check(const std::string& step) {
        SCOPED_TRACE(step);
        if (Position().State() == kMancalaDistributing)
            return; // a move still on its way; checked once it has come to rest
        const auto [counts, state] = Replayed();
        EXPECT_EQ(CountsOf(Position()), counts) << "the pits are not the ones the moves make";
        EXPECT_EQ(Position().State(), state) << "whose turn it is differs from the moves";
    }

    ComputerRefusals refusals;
};

TEST_P(MancalaRandomPlay, EveryStepLeavesThePositionItsMovesMake) {
    RandomSeedWith(GetParam()); // the computer's choices
    Open();
    NewGame();
    framework_testing::TRandomPlayHooks hooks;
    hooks.gameOver = [this] { return Position().State() == kMancalaGameOver; };
    hooks.newGame = [this] { NewGame(); };
    hooks.passTime = [this](uint32_t ms) { Step(ms); };
    hooks.childToMove = [this] { return ChildToMove(); };
    hooks.childMove = [this](std::mt19937& rng) {
        const int32_t pit = DrawPit(rng);
        Pane().JudgeClick(pit);
        refusals.side = Board().mComputerSide; // the first move makes the players
        return "pit " + std::to_string(pit);
    };
    hooks.canUndo = [this] { return !Board().History()->UndoList().empty(); };
    hooks.canRedo = [this] { return !Board().History()->RedoList().empty(); };
    hooks.saveAndReopen = [this] { Reopen(); };
    hooks.settle = [this] { Settle(); };
    hooks.board = [this]() -> CBoard& { return Board(); };
    hooks.check = [this](const std::string& step) { Check(step); };
    hooks.sideToMove = [this] { return Position().State() == kMancalaDistributing ? 0 : Position().SideToMove(); };
    hooks.takeComputerRefusals = [this] { return std::exchange(refusals.refused, {}); };
    framework_testing::RunRandomPlay(GetParam(), 400, hooks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MancalaRandomPlay, testing::Values(1u, 2u, 3u));

} // namespace mancala_random_play_test
