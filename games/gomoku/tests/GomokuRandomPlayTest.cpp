// Long random sequences on the Gomoku screen against the computer: the child's stones on empty
// slots, time for the computer to answer, undos, redos, saves with the screen closed and opened
// again, and new games once a game is over, in an order drawn from a fixed seed. After every step
// the rules' position (the stones, whose turn it is, a finished game) equals the one replayed from
// a new game by the history's moves, the board's current player is the side to move, and no stone
// the computer plays is refused by the rules.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/tests/support/RandomPlay.h"
#include "games/gomoku/GomokuHistory.h"
#include "support/GomokuModuleFixture.h"

namespace {

using gomoku_testing::GomokuModuleTest;

// Every stone the rules refuse for the computer's side.
class ComputerRefusals : public TListenerOf<TGomokuGameMsg> {
public:
    void Notify(TGomokuGameMsg message) override {
        if (message.mClassCode == kGomokuMsgRefused && side != 0 && message.mPlayer == side)
            refused.push_back(std::to_string(message.mSlot.X()) + "," + std::to_string(message.mSlot.Y()));
    }
    int32_t side = 0;
    std::vector<std::string> refused;
};

class GomokuRandomPlay : public GomokuModuleTest, public testing::WithParamInterface<uint32_t> {
protected:
    static constexpr int32_t kLines = 9;

    // The cells and the state of a new game with the history's stones played in order.
    std::vector<int32_t> Picture(const TGomokuPosition& position) {
        std::vector<int32_t> cells{position.State(), position.Winner()};
        for (int32_t x = 0; x < position.Size(); ++x)
            for (int32_t y = 0; y < position.Size(); ++y)
                cells.push_back(position.Cell(x, y));
        return cells;
    }
    std::vector<int32_t> Replayed() {
        TGomokuPosition scratch;
        scratch.SetSize(Position().Size());
        scratch.Reset();
        for (const TGomokuMoveRecord& record : Board().History()->UndoList())
            EXPECT_EQ(scratch.TryMove(TGomokuSlot::At(record.x, record.y), record.player), 1) << record.x << "," << record.y;
        return Picture(scratch);
    }
    void Listen() {
        refusals.side = Board().mComputerSide;
        Position().Notifier().Add(&refusals);
    }
    void Unlisten() { Position().Notifier().Remove(&refusals); }
    void NewGame() {
        Unlisten();
        Choose(TLevelRecord{1, 0, 0, 0, kLines});
        Listen();
    }
    void Reopen() {
        Unlisten();
        module->SetSaveAnswer(kSaveAnswerSave);
        module->SaveGame(kSavedGameCreator, kSavedGameType, kGomokuSaveFileName);
        const auto history = Board().History()->UndoList();
        module->Deactivate();
        module.reset();
        DiscardDeferredCalls();
        module = std::make_unique<gomoku_testing::TStandInGomokuGame>();
        Open();
        if (Board().mPlayersCreated) {
            EXPECT_EQ(Board().History()->UndoList(), history) << "the saved stones come back";
        }
        Listen();
    }
    bool ChildToMove() {
        const int32_t side = Position().SideToMove();
        return side != 0 && (!Board().mPlayersCreated || side != Board().mComputerSide);
    }
    TGomokuSlot DrawSlot(std::mt19937& rng) {
        std::vector<TGomokuSlot> empty;
        for (int32_t x = 0; x < Position().Size(); ++x)
            for (int32_t y = 0; y < Position().Size(); ++y)
                if (Position().Cell(x, y) == 0)
                    empty.push_back(TGomokuSlot::At(x, y));
        return empty.empty() ? TGomokuSlot::None() : empty[std::uniform_int_distribution<size_t>(0, empty.size() - 1)(rng)];
    }
    void Check(const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Picture(Position()), Replayed()) << "the stones are not the ones the moves make";
    }

    ComputerRefusals refusals;
};

TEST_P(GomokuRandomPlay, EveryStepLeavesThePositionItsMovesMake) {
    RandomSeedWith(GetParam());
    Open();
    NewGame();
    framework_testing::TRandomPlayHooks hooks;
    hooks.gameOver = [this] { return Position().State() == kGomokuGameOver; };
    hooks.newGame = [this] { NewGame(); };
    hooks.passTime = [this](uint32_t ms) { Step(ms); };
    hooks.childToMove = [this] { return ChildToMove(); };
    hooks.childMove = [this](std::mt19937& rng) {
        const TGomokuSlot slot = DrawSlot(rng);
        Click(slot.X(), slot.Y());
        refusals.side = Board().mComputerSide; // the first stone makes the players
        return std::to_string(slot.X()) + "," + std::to_string(slot.Y());
    };
    hooks.canUndo = [this] { return !Board().History()->UndoList().empty(); };
    hooks.canRedo = [this] { return !Board().History()->RedoList().empty(); };
    hooks.saveAndReopen = [this] { Reopen(); };
    hooks.board = [this]() -> CBoard& { return Board(); };
    hooks.check = [this](const std::string& step) { Check(step); };
    hooks.sideToMove = [this] { return Position().SideToMove(); };
    hooks.takeComputerRefusals = [this] { return std::exchange(refusals.refused, {}); };
    framework_testing::RunRandomPlay(GetParam(), 300, hooks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GomokuRandomPlay, testing::Values(1u, 2u, 3u));

} // namespace
