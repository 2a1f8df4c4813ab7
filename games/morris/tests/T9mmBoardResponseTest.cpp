// The board's behaviours as the response tables ask for them: a level-1 'TER ' of the board
// answers the coach's advice, the mill announcement, the child's capture and the computer's
// placement with board behaviours, and the play pane is asked to show the points and men that the
// events carry.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/VINTables.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace t9mm_board_response_test {

using morris_test::MakePosition;

constexpr int16_t kLevel = 1;

// One 'TER ' record: the board answers the event with the behaviour, first in its transaction.
CEventResponse BoardAnswer(int32_t eventId, int32_t behaviorId) {
    std::array<int32_t, kEventResponseRecordWords> words{};
    words[1] = eventId;
    words[2] = 1; // weight
    words[7] = behaviorId;
    words[10] = kNoResponseId; // no prerequisite
    words[12] = 1;             // sequence mask
    return CEventResponse(words);
}

class T9mmBoardResponseTest : public morris_test::MorrisModuleTest {
protected:
    void AddResources(framework_testing::TResourceList& resources) override {
        const std::vector<CEventResponse> answers = {
            BoardAnswer(kCMBlockedMill, 1005007),
            BoardAnswer(kCMFirstMill, 1005005),
            BoardAnswer(kMMCapturePiece, k9mmBehaviorOppPieceCaptured),
            BoardAnswer(kOTOppPlacePiece, k9mmBehaviorOppPlaceMove),
        };
        resources.push_back({{kEventResponseTableType, LevelTableId(kBoardVINId, 0, kLevel)}, WriteEventResponseTable(answers)});
        const std::vector<TTeachingRuleRecord> rules = {
            framework_testing::RuleRecord(kRuleTableASelector, framework_testing::OpenRule(kCMBlockedMill))};
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + kLevel}, WriteTeachingRuleTable(rules)});
    }
    // The child is to place in the drawn position, once the opening has settled.
    void ChildToPlace(const char* points, int32_t hand1, int32_t hand2) {
        Open();
        StartGame(kLevel);
        Run(300);
        Position().SetPosition(MakePosition(points, k9mmPlayer1Place, hand1, hand2));
    }
    const T9mmStandInController::Highlight* HighlightFor(int32_t behaviorId) {
        for (const auto& highlight : Pane().highlights)
            if (highlight.responseId == behaviorId)
                return &highlight;
        return nullptr;
    }
    std::vector<T9mmStandInController::PieceMove> MovesFor(int32_t behaviorId) {
        std::vector<T9mmStandInController::PieceMove> moves;
        for (const auto& move : Pane().pieceMoves)
            if (move.responseId == behaviorId)
                moves.push_back(move);
        return moves;
    }
};

TEST_F(T9mmBoardResponseTest, TheCoachsAdviceIsHighlightedAtThePointItNames) {
    ChildToPlace("oo...... ........ ........", 8, 7);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    Run(500);
    const auto* highlight = HighlightFor(1005007);
    ASSERT_NE(highlight, nullptr) << "the advice reached the board through its table";
    EXPECT_EQ(highlight->locations, std::vector<int32_t>{2});
    EXPECT_EQ(highlight->holdMs, kPointHighlightMs);
}

TEST_F(T9mmBoardResponseTest, TheChildsMillIsHighlightedAndTheManItTakesIsCarriedOff) {
    ChildToPlace("xx...... ........ oo.o....", 7, 6);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    Run(300);
    const auto* highlight = HighlightFor(1005005);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->locations, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(Pane().ClickMove(T9mmMove(19, k9mmLost2, 0)), 1);
    Run(300);
    EXPECT_EQ(MovesFor(k9mmBehaviorOppPieceCaptured),
              (std::vector<T9mmStandInController::PieceMove>{{19, k9mmLost2, k9mmBehaviorOppPieceCaptured, 1}}));
}

TEST_F(T9mmBoardResponseTest, TheComputersPlacementIsShownFromTheMoveItsMessageCarries) {
    Open();
    StartGame(kLevel);
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    Run(2500);
    ASSERT_EQ(Position().GetHand(2), 8) << "the computer has placed";
    int32_t placed = -1;
    for (int32_t point = 0; point < k9mmPointCount; ++point)
        if (Position().GetLocation(point) == 2)
            placed = point;
    EXPECT_EQ(MovesFor(k9mmBehaviorOppPlaceMove),
              (std::vector<T9mmStandInController::PieceMove>{{k9mmHand2, placed, k9mmBehaviorOppPlaceMove, 1}}));
}

} // namespace t9mm_board_response_test
