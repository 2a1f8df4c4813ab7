// Long random sequences on the Morris screen against the computer: the child's legal moves, time
// for the computer to answer, undos, redos, saves with the screen closed and opened again, and new
// games once a game is over, in an order drawn from a fixed seed. After every step the rules'
// position (men, hands, lost piles, state: whose turn, the phase, a capture due) equals the one
// replayed from a new game by the history's moves, the board's current player is the side to move,
// and no move the computer plays is refused by the rules.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/tests/support/RandomPlay.h"
#include "games/morris/T9mmMoveGenerator.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MorrisModuleTest;

// Every move the rules refuse for the computer's side.
class ComputerRefusals : public T9mmMsgListener {
public:
    void Notify(const T9mmGameMsg* msg) override {
        if (msg && msg->mClassCode == k9mmMsgRejected && side != 0 && msg->mPlayer == side)
            refused.push_back(std::to_string(msg->GetMove().from) + "->" + std::to_string(msg->GetMove().to));
    }
    int16_t side = 0;
    std::vector<std::string> refused;
};

class T9mmRandomPlay : public MorrisModuleTest, public testing::WithParamInterface<uint32_t> {
protected:
    using Snapshot = std::array<int32_t, k9mmLocationCount + 1>;

    static Snapshot SnapshotOf(const T9mmPosition& position) {
        Snapshot s{};
        for (int32_t i = 0; i < k9mmLocationCount; ++i)
            s[size_t(i)] = position.GetLocation(i);
        s[k9mmLocationCount] = position.GetState();
        return s;
    }
    // A new game of the live position's kind with the history's moves played in order.
    Snapshot Replayed() {
        T9mmPosition scratch;
        scratch.Configure(T9mmRulesConfig(Position().GetMenPerSide(), Position().GetFlyingAllowed()));
        for (const T9mmHistoryEntry& entry : Board().History()->UndoList())
            EXPECT_EQ(scratch.TryMove(T9mmMove(entry.from, entry.to, k9mmWholeMove), entry.player), 1);
        return SnapshotOf(scratch);
    }
    void Listen() {
        refusals.side = Board().mComputerSide;
        Position().Add(&refusals);
    }
    void Reopen() {
        Position().Remove(&refusals);
        module->SetSaveAnswer(kSaveAnswerSave);
        module->SaveGame(kSavedGameCreator, kSavedGameType, k9mmSaveFileName);
        const auto history = Board().History()->UndoList();
        Close();
        Open();
        if (Board().mPlayersCreated) {
            EXPECT_EQ(Board().History()->UndoList(), history) << "the saved moves come back";
        }
        Listen();
    }
    void NewGame() {
        Position().Remove(&refusals);
        StartGame(1);
        Listen();
    }
    // One of the legal moves of the side to move, drawn.
    T9mmMove DrawMove(std::mt19937& rng) {
        std::vector<T9mmMove> moves;
        for (T9mmMoveGenerator g(Position()); g.HasMove(); g++)
            moves.push_back(g.GetMove());
        return moves.empty() ? T9mmMove() : moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    }
    bool ChildToMove() {
        const int32_t side = Position().GetSideToMove();
        return side != 0 && (!Board().mPlayersCreated || side != Board().mComputerSide);
    }
    void Check(const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(SnapshotOf(Position()), Replayed()) << "the position is not the one its moves make";
    }

    ComputerRefusals refusals;
};

TEST_P(T9mmRandomPlay, EveryStepLeavesThePositionItsMovesMake) {
    RandomSeedWith(GetParam()); // the computer's choices
    Open();
    NewGame();
    framework_testing::TRandomPlayHooks hooks;
    hooks.gameOver = [this] { return Position().IsGameOver() != 0; };
    hooks.newGame = [this] { NewGame(); };
    hooks.passTime = [this](uint32_t ms) { Run(int32_t(ms)); };
    hooks.childToMove = [this] { return ChildToMove(); };
    hooks.childMove = [this](std::mt19937& rng) {
        const T9mmMove move = DrawMove(rng);
        EXPECT_EQ(Pane().ClickMove(move), 1) << "refused in state " << Position().GetState();
        refusals.side = Board().mComputerSide; // the first move makes the players
        return std::to_string(move.from) + "->" + std::to_string(move.to);
    };
    hooks.canUndo = [this] { return !Board().History()->UndoList().empty(); };
    hooks.canRedo = [this] { return !Board().History()->RedoList().empty(); };
    hooks.saveAndReopen = [this] { Reopen(); };
    hooks.board = [this]() -> CBoard& { return Board(); };
    hooks.check = [this](const std::string& step) { Check(step); };
    hooks.sideToMove = [this] { return Position().GetSideToMove(); };
    hooks.takeComputerRefusals = [this] { return std::exchange(refusals.refused, {}); };
    framework_testing::RunRandomPlay(GetParam(), 600, hooks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, T9mmRandomPlay, testing::Values(1u, 2u, 3u));

} // namespace
