// What the characters read of the open game: "no game" while nothing is registered, the board's and
// the module's answers while they are, two-player play only with a game in progress, the move
// fields of the games' messages through an event's payload, and the layer's reset forgetting both.

#include "entities/CharacterGameState.h"

#include "entities/EntitiesGlobals.h"
#include "entities/VOMEvent.h"
#include "entities/tests/support/CharacterFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Overrides BlocksRandomActions alone, so what it says about a game comes from the defaults of
// TBoardLink.
struct SilentBoard final : TBoardLink {
    int32_t BlocksRandomActions() override { return 0; }
};

TEST(CharacterGameState, NothingRegisteredReadsAsNoGame) {
    // No board and a board without a game are two different teacher states; a click is treated
    // differently in each.
    EXPECT_EQ(CurrentTeacherState(), kTeacherStateNoBoard);
    EXPECT_FALSE(IsTwoPlayerGame());
    EXPECT_FALSE(IsGameInProgress());
    EXPECT_FALSE(IsBoardLeaving());
    EXPECT_FALSE(IsTwoPlayerPlay());
    // The fallback player is 1 and not 0, so code that picks a sign by player still gets a real
    // one.
    EXPECT_EQ(CurrentBoardPlayer(), 1);

    // A board that says nothing of its game has none running.
    SilentBoard silent;
    // Declared after the board it points to, so it is destroyed first and the link does not
    // outlive the board.
    ScopedBoardLink installed(&silent);
    EXPECT_EQ(CurrentTeacherState(), kTeacherStateNoGame);
    EXPECT_FALSE(IsGameInProgress());
    EXPECT_FALSE(IsBoardLeaving());
    EXPECT_EQ(CurrentBoardPlayer(), 1);
}

TEST(CharacterGameState, TwoPlayerPlayNeedsTheOptionAndAGameInProgress) {
    TFakeGameBoard board;
    board.player = 2;
    board.teacher = kTeacherStateChildTurn;
    TFakeModuleLink module;
    ScopedBoardLink installedBoard(&board);
    ScopedCharacterModule installedModule(&module);
    struct Case {
        int32_t option, inProgress;
        bool twoPlayerGame, play;
    };
    // Any nonzero option counts as two-player, hence the 5. Play needs both values: option 5
    // without a game is a two-player game but not two-player play, and a game in progress with
    // option 0 is neither.
    for (const Case& c : {Case{0, 0, false, false}, Case{0, 1, false, false}, Case{5, 0, true, false}, Case{1, 1, true, true}}) {
        module.twoPlayer = c.option;
        board.inProgress = c.inProgress;
        EXPECT_EQ(IsTwoPlayerGame(), c.twoPlayerGame) << c.option << "/" << c.inProgress;
        EXPECT_EQ(IsTwoPlayerPlay(), c.play) << c.option << "/" << c.inProgress;
    }
    board.leaving = 1;
    EXPECT_TRUE(IsBoardLeaving());
    EXPECT_EQ(CurrentTeacherState(), kTeacherStateChildTurn);
    EXPECT_EQ(CurrentBoardPlayer(), 2);
}

TEST(CharacterGameState, MoveFieldsComeFromTheirOwnGamesMessagesOnly) {
    // The events cover a payload of each game, a payload event holding null, and an event class
    // with no payload at all.
    const CVOMPayloadEvent morris(30, kEventClassGame, std::make_unique<TMorrisMoveMsg>(7, 0));
    const CVOMPayloadEvent mancala(31, kEventClassGame, std::make_unique<TMancalaMoveMsg>(9, 1));
    const CVOMPayloadEvent bare(32, kEventClassGame, nullptr);
    const CVOMPlainEvent plain(33, kEventClassGame);

    ASSERT_NE(NineMensMorrisMoveOf(&morris), nullptr);
    EXPECT_EQ(NineMensMorrisMoveOf(&morris)->MoveDestination(), 7);
    ASSERT_NE(MancalaMoveOf(&mancala), nullptr);
    EXPECT_EQ(MancalaMoveOf(&mancala)->MoveFromPit(), 9);
    // The message's type decides, so the wrong game's message reads as null and its fields are not
    // misread as a move of the other game.
    EXPECT_EQ(MancalaMoveOf(&morris), nullptr);
    EXPECT_EQ(NineMensMorrisMoveOf(&mancala), nullptr);
    // The casts give the three pointers one common type, which the braced list needs.
    for (const CVOMEvent* event :
         {static_cast<const CVOMEvent*>(&bare), static_cast<const CVOMEvent*>(&plain), static_cast<const CVOMEvent*>(nullptr)}) {
        EXPECT_EQ(NineMensMorrisMoveOf(event), nullptr);
        EXPECT_EQ(MancalaMoveOf(event), nullptr);
    }
}

TEST(CharacterGameState, TheLayersResetForgetsTheBoardAndTheModule) {
    // Static, because no scoped guard takes these registrations back: if the reset left a pointer
    // behind, it would still point to a living object in later tests.
    static TFakeGameBoard board;
    static TFakeModuleLink module;
    SetCurrentBoardLink(&board);
    SetCurrentCharacterModule(&module);
    ResetEntitiesGlobals();
    EXPECT_EQ(CurrentBoardLink(), nullptr);
    EXPECT_EQ(CurrentCharacterModule(), nullptr);
}

} // namespace
