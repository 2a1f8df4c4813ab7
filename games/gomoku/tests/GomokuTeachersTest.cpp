// The Gomoku teachers on the live rules: clicks on occupied intersections, the two players' stone
// events up to the end of the game, and refusals that post nothing.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "games/gomoku/GomokuPosition.h"
#include "games/gomoku/GomokuTeachers.h"
#include "platform/testing/HeadlessSession.h"
#include "support/GomokuFixtures.h"

namespace {

class GomokuTeachersTest : public testing::Test {
protected:
    // Events queued since the last call: {id, class}.
    std::vector<std::pair<int32_t, int32_t>> Drain() {
        std::vector<std::pair<int32_t, int32_t>> out;
        const CVOMEventQueue& queue = vom.Queue();
        for (int32_t i = 0; i < queue.Count(); ++i)
            out.push_back({queue.At(i)->mId, queue.At(i)->mClass});
        vom.Flush();
        return out;
    }
    // The teacher in a game where side 1 is to move, listening from before the new game.
    template <class TTeacherType>
    std::unique_ptr<TTeacherType> Start() {
        auto teacher = std::make_unique<TTeacherType>(&vom);
        teacher->template Listen<kTeacherSinkGomokuMoves>(position.Notifier());
        position.SetSize(9);
        position.NewGame();
        teacher->OnGameStateChanged(position.State());
        Drain();
        return teacher;
    }

    platform::HeadlessSession session{1000};
    CVOM vom{nullptr};
    TGomokuPosition position;
};

TEST_F(GomokuTeachersTest, OnePlayerOccupiedClicksGive25Then26) {
    auto teacher = Start<TGomokuOnePlayerTeacher>();
    ASSERT_EQ(teacher->State(), kTeacherChildTurn);
    ASSERT_TRUE(position.TryMove(TGomokuSlot::At(4, 4), 1));
    ASSERT_TRUE(position.TryMove(TGomokuSlot::At(5, 5), 2));
    Drain();
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(position.TryMove(TGomokuSlot::At(5, 5), 1));
        for (auto event : Drain())
            seen.push_back(event);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected{
        {kCTToOccupied, kEventClassClock}, {kCTToOccupied2, kEventClassClock}, {kCTToOccupied2, kEventClassClock}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(teacher->State(), kTeacherChildTurn);
}

TEST_F(GomokuTeachersTest, OnePlayerComputerStoneCarriesTheMessage) {
    auto teacher = Start<TGomokuOnePlayerTeacher>();
    ASSERT_TRUE(position.TryMove(TGomokuSlot::At(4, 4), 1));
    ASSERT_TRUE(position.TryMove(TGomokuSlot::At(3, 6), 2));
    const CVOMEventQueue& queue = vom.Queue();
    ASSERT_GT(queue.Count(), 0);
    const auto* event = dynamic_cast<const CVOMGomokuMsgEvent*>(queue.At(queue.Count() - 1));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->mId, kOTOppPlacePiece);
    ASSERT_NE(event->Message(), nullptr);
    EXPECT_EQ(event->Message()->mSlot, TGomokuSlot::At(3, 6));
    EXPECT_EQ(event->Message()->mPlayer, 2);
}

TEST_F(GomokuTeachersTest, TwoPlayersOccupiedClicksGive29EveryTime) {
    auto teacher = Start<TGomokuTwoPlayerTeacher>();
    ASSERT_EQ(teacher->State(), kTeacherPlayer1Turn);
    ASSERT_TRUE(position.TryMove(TGomokuSlot::At(4, 4), 1));
    Drain();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(position.TryMove(TGomokuSlot::At(4, 4), 2));
        EXPECT_EQ(Drain(), (std::vector<std::pair<int32_t, int32_t>>{{kPT2PToOccupied, kEventClassClock}}));
    }
}

// 31 and 32 alternate with each stone; the winning stone moves the teacher to state 3, after
// which stones post nothing.
TEST_F(GomokuTeachersTest, TwoPlayersAlternate31And32UntilTheGameEnds) {
    auto teacher = Start<TGomokuTwoPlayerTeacher>();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(position.TryMove(TGomokuSlot::At(i, 0), 1));
        for (auto event : Drain()) {
            EXPECT_EQ(event.second, kEventClassGame);
            ids.push_back(event.first);
        }
        if (i < 4) {
            ASSERT_TRUE(position.TryMove(TGomokuSlot::At(i, 1), 2));
            for (auto event : Drain())
                ids.push_back(event.first);
        }
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{31, 32, 31, 32, 31, 32, 31, 32, 31}));
    EXPECT_EQ(position.State(), kGomokuGameOver);
    EXPECT_EQ(teacher->State(), kTeacherGameOver);
}

// Refusals for a game that is over (4) or not running (3) go to the base routing, which posts
// nothing for them.
TEST_F(GomokuTeachersTest, ResultsThreeAndFourPostNoEvent) {
    for (int32_t twoPlayers = 0; twoPlayers < 2; ++twoPlayers) {
        std::unique_ptr<TTeacher> teacher;
        if (twoPlayers)
            teacher = Start<TGomokuTwoPlayerTeacher>();
        else
            teacher = Start<TGomokuOnePlayerTeacher>();
        TFixturePosition over({"XXXXX....", "OOOO.....", ".........", ".........", ".........", ".........", ".........",
                               ".........", "........."});
        over.ForceState(kGomokuGameOver);
        position.Assign(over);
        const int32_t state = teacher->State();
        TGomokuGameMsg message;
        EXPECT_FALSE(position.TryMove(TGomokuSlot::At(8, 8), 1, &message));
        EXPECT_EQ(message.mResultCode, kGomokuResultGameOver);
        over.ForceState(0);
        position.Assign(over);
        EXPECT_FALSE(position.TryMove(TGomokuSlot::At(8, 8), 1, &message));
        EXPECT_EQ(message.mResultCode, kGomokuResultNoGame);
        EXPECT_TRUE(Drain().empty());
        EXPECT_EQ(teacher->State(), state);
    }
}

} // namespace
