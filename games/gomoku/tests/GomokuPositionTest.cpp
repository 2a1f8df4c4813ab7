// The rules: slots, stone counts, fives in every direction and at the edges, draws, refusals with
// their codes and messages, and the order and re-entrancy of announcements.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "games/gomoku/GomokuPosition.h"
#include "games/gomoku/tests/support/GomokuFixtures.h"

namespace {

TEST(GomokuSlot, SetAcceptsAnyCoordinateOfTheLargestBoard) {
    TGomokuSlot slot;
    EXPECT_EQ(slot.Kind(), kGomokuSlotUnset);
    EXPECT_EQ(slot.X(), kGomokuNoSlot);
    // Set accepts 0 to 18 on both axes whatever size a position has; whether the slot lies on a
    // smaller board is for the position to decide.
    EXPECT_EQ(slot.Set(18, 0), 1);
    EXPECT_EQ(slot.Kind(), kGomokuSlotOnBoard);
    EXPECT_EQ(slot.X(), 18);
    EXPECT_EQ(slot.Y(), 0);
    // The same slot object is reused, so a refused Set must also replace the earlier valid kind
    // and hide the old coordinates.
    for (auto [x, y] : {std::pair{19, 0}, {0, 19}, {-1, 3}, {3, -1}}) {
        EXPECT_EQ(slot.Set(x, y), 0);
        EXPECT_EQ(slot.Kind(), kGomokuSlotOffBoard);
        EXPECT_EQ(slot.X(), kGomokuNoSlot);
        EXPECT_EQ(slot.Y(), kGomokuNoSlot);
    }
    // Only an on-board slot shows its coordinates.
    TGomokuSlot unset(4, 5, kGomokuSlotUnset);
    // X() answers by kind while RawX() gives the stored number, so a slot with usable numbers but
    // an unset kind still reads as no slot.
    EXPECT_EQ(unset.X(), kGomokuNoSlot);
    EXPECT_EQ(unset.RawX(), 4);
    EXPECT_STREQ(GomokuSlotKindName(kGomokuSlotOffBoard), "Nonsense Move");
    EXPECT_STREQ(GomokuStateName(kGomokuGameOver), "Game Over");
}

TEST(GomokuPosition, SizesAndStartingStoneCounts) {
    struct Case {
        // The stones add up to the number of cells, and side 1, which moves first, gets the odd
        // one: 5 x 5 = 25 splits into 13 and 12, 16 x 16 = 256 into 128 each. Requests outside 5
        // to 19 fall back to 16.
        int32_t requested, size, side1, side2;
    } cases[] = {{5, 5, 13, 12},     {9, 9, 41, 40},    {15, 15, 113, 112}, {16, 16, 128, 128},
                 {19, 19, 181, 180}, {4, 16, 128, 128}, {20, 16, 128, 128}, {-3, 16, 128, 128}};
    for (const Case& c : cases) {
        TGomokuPosition position;
        position.SetSize(c.requested);
        position.NewGame();
        EXPECT_EQ(position.Size(), c.size) << c.requested;
        EXPECT_EQ(position.StonesLeft(1), c.side1) << c.requested;
        EXPECT_EQ(position.StonesLeft(2), c.side2) << c.requested;
        EXPECT_EQ(position.State(), kGomokuSide1ToMove);
        EXPECT_EQ(position.Winner(), 0);
    }
    EXPECT_EQ(TGomokuPosition().Size(), 16);
}

// Side 1 plays the five cells of a line in the given order while side 2 fills cells off it.
struct LineCase {
    // The line starts at (x, y) and its fifth cell is (x + 4dx, y + 4dy), which must also lie on
    // the board.
    int32_t size, x, y, dx, dy;
};

// The order must hold each index from 0 to 4 once, and its last entry is the cell that completes
// the five. A failed ASSERT leaves just this helper, so the caller goes on with its next line; the
// trace tells which one failed.
void PlayLine(const LineCase& c, const int (&order)[5]) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " from (" << c.x << ", " << c.y << ") by (" << c.dx << ", " << c.dy
                                      << ")");
    TGomokuPosition position;
    position.SetSize(c.size);
    position.NewGame();
    std::set<std::pair<int, int>> line;
    for (int i = 0; i < 5; ++i)
        line.insert({c.x + i * c.dx, c.y + i * c.dy});
    // Side 2's cells are taken row by row from the top left, skipping the line. The counter moves
    // on before the test, so no cell is offered twice. Side 2 places just four stones and so can
    // never win by accident.
    int filler = 0;
    auto nextFiller = [&] {
        for (;;) {
            const int fx = filler % c.size, fy = filler / c.size;
            ++filler;
            if (!line.count({fx, fy}))
                return TGomokuSlot::At(fx, fy);
        }
    };
    for (int i = 0; i < 5; ++i) {
        const int k = order[i];
        ASSERT_EQ(position.TryMove(TGomokuSlot::At(c.x + k * c.dx, c.y + k * c.dy), 1), 1);
        // Side 2 replies after the first four stones only. The fifth ends the game, and a further
        // move would be refused.
        if (i < 4) {
            ASSERT_EQ(position.State(), kGomokuSide2ToMove) << DrawPosition(position);
            ASSERT_EQ(position.TryMove(nextFiller(), 2), 1);
        }
    }
    EXPECT_EQ(position.State(), kGomokuGameOver) << DrawPosition(position);
    EXPECT_EQ(position.Winner(), 1);
    // The five is recognised from either end of the line, whichever cell was filled last.
    EXPECT_EQ(position.IsFiveAt(c.x, c.y), 1);
    EXPECT_EQ(position.IsFiveAt(c.x + 4 * c.dx, c.y + 4 * c.dy), 1);
}

TEST(GomokuPosition, FiveInEveryDirectionAtTheEdgesOfTheSmallestAndLargestBoards) {
    const LineCase cases[] = {
        {5, 0, 0, 1, 0},    {5, 0, 4, 1, 0},    {5, 0, 0, 0, 1},    {5, 4, 0, 0, 1},  {5, 0, 0, 1, 1},    {5, 0, 4, 1, -1},
        {19, 14, 0, 1, 0},  {19, 0, 18, 1, 0},  {19, 18, 14, 0, 1}, {19, 0, 0, 0, 1}, {19, 14, 14, 1, 1}, {19, 0, 0, 1, 1},
        {19, 0, 18, 1, -1}, {19, 14, 4, 1, -1}, {19, 7, 9, 1, -1},  {9, 2, 3, 1, 1},
    };
    // The last stone goes between two pairs, so the win is found only if stones are counted both
    // ways from it. With endLast the whole line lies to one side of the last stone.
    const int middleLast[5] = {0, 4, 1, 3, 2};
    const int endLast[5] = {1, 2, 3, 4, 0};
    // Most lines touch an edge or a corner: {19, 14, 4, 1, -1} runs from (14, 4) to (18, 0). A
    // count that stepped past the board or stopped a cell early would show up here.
    for (const LineCase& c : cases) {
        PlayLine(c, middleLast);
        PlayLine(c, endLast);
    }
}

TEST(GomokuPosition, SixInARowWinsAndFourDoesNot) {
    // Side 1 is passed as the side to move because five X against four O would otherwise make it
    // side 2's turn.
    TFixturePosition position(
        {".XXX.XX..", "OOOO.....", ".........", ".........", ".........", ".........", ".........", ".........", "........."}, 1);
    EXPECT_EQ(position.IsFiveAt(1, 0), 0);
    // CountRun leaves out the cell it starts from: from (1, 0) to the right it counts (2, 0) and
    // (3, 0) and stops at the gap.
    EXPECT_EQ(position.CountRun(1, 0, 1, 0), 2);
    EXPECT_EQ(position.CountRun(1, 0, -1, 0), 0);
    // The stone at (4, 0) joins three on its left and two on its right into six. Side 0 means
    // whichever side is to move.
    ASSERT_EQ(position.TryMove(TGomokuSlot::At(4, 0), 0), 1);
    EXPECT_EQ(position.State(), kGomokuGameOver);
    EXPECT_EQ(position.Winner(), 1);
}

// A 15 x 15 filling in 2 x 1 bricks that holds no five anywhere: 113 X and 112 O.
std::vector<std::string> BrickFilling() {
    std::vector<std::string> rows(15, std::string(15, '.'));
    // Each row repeats two X and two O, and the next row is shifted by one brick. The longest run
    // is therefore two in rows and diagonals and one in columns.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            rows[y][x] = (x / 2 + y) % 2 == 0 ? 'X' : 'O';
    return rows;
}

TEST(GomokuPosition, TheLastStoneWithoutAFiveIsADraw) {
    auto rows = BrickFilling();
    // (0, 0) holds an X in the filling, so emptying it leaves 112 stones of each side, side 1 to
    // move and one stone in its hand.
    rows[0][0] = '.';
    TFixturePosition position(rows);
    ASSERT_EQ(position.State(), kGomokuSide1ToMove);
    ASSERT_EQ(position.StonesLeft(1), 1);
    ASSERT_EQ(position.StonesLeft(2), 0);
    TMessageLog log(position);
    ASSERT_EQ(position.TryMove(TGomokuSlot::At(0, 0), 0), 1);
    EXPECT_EQ(position.State(), kGomokuGameOver);
    EXPECT_EQ(position.Winner(), 0);
    // A draw has no announcement of its own. The message for the last stone carries the game-over
    // state, and the winner of 0 tells it from a win.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].mClassCode, kGomokuMsgStonePlaced);
    EXPECT_EQ(log.messages[0].mState, kGomokuGameOver);
}

TEST(GomokuPosition, AFiveThatFillsTheBoardIsAWin) {
    // There are twelve stones of each side and (4, 0) is free. Filling it completes the top row
    // and the board in the same move, so the test for a five must come ahead of the one for a
    // draw.
    TFixturePosition position({"XXXX.", "OOXXO", "OOOXX", "XOXOX", "XOOOO"});
    ASSERT_EQ(position.State(), kGomokuSide1ToMove);
    ASSERT_EQ(position.StonesLeft(1) + position.StonesLeft(2), 1);
    ASSERT_EQ(position.TryMove(TGomokuSlot::At(4, 0), 1), 1);
    EXPECT_EQ(position.State(), kGomokuGameOver);
    EXPECT_EQ(position.Winner(), 1);
}

TEST(GomokuPosition, RefusalsCarryTheirCodeAndChangeNothing) {
    struct Case {
        const char* name;
        TGomokuSlot slot;
        int32_t side;
        int32_t state; // forced before the attempt
        int32_t result;
    } cases[] = {
        {"no slot", TGomokuSlot::None(), 0, 1, kGomokuResultOffBoard},
        {"off-board kind", TGomokuSlot::At(19, 0), 0, 1, kGomokuResultOffBoard},
        {"column N", TGomokuSlot::At(9, 0), 0, 1, kGomokuResultOffBoard},
        {"row N", TGomokuSlot::At(0, 9), 0, 1, kGomokuResultOffBoard},
        {"unknown kind", TGomokuSlot(1, 1, 7), 0, 1, kGomokuResultNoGame},
        {"no game", TGomokuSlot::At(5, 5), 0, 0, kGomokuResultNoGame},
        {"wrong side", TGomokuSlot::At(5, 5), 2, 1, kGomokuResultWrongSide},
        {"wrong side 2", TGomokuSlot::At(5, 5), 1, 2, kGomokuResultWrongSide},
        {"occupied", TGomokuSlot::At(1, 1), 0, 1, kGomokuResultOccupied},
        {"game over", TGomokuSlot::At(5, 5), 0, 3, kGomokuResultGameOver},
        {"game over beats occupied", TGomokuSlot::At(1, 1), 1, 3, kGomokuResultGameOver},
        {"off board beats game over", TGomokuSlot::None(), 0, 3, kGomokuResultOffBoard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFixturePosition position({".........", ".XO......", ".........", ".........", ".........", ".........", ".........",
                                   ".........", "........."});
        // The state is set by hand, so a finished or unstarted game can be tried without stones
        // that would lead to it. The log is attached afterwards and sees just the attempts.
        position.ForceState(c.state);
        const std::string before = DrawPosition(position);
        TMessageLog log(position);

        int32_t classCode = -1, result = -1;
        EXPECT_EQ(position.CheckMove(c.slot, c.side, &classCode, &result), 0);
        EXPECT_EQ(classCode, kGomokuMsgRefused);
        EXPECT_EQ(result, c.result);
        // The class and result pointers are optional; a caller that needs only yes or no passes
        // null for both.
        EXPECT_EQ(position.CheckMove(c.slot, c.side, nullptr, nullptr), 0);

        TGomokuGameMsg filled;
        EXPECT_EQ(position.TryMove(c.slot, c.side, &filled), 0);
        // CheckMove was called twice above and TryMove once, so a single message shows that
        // checking is silent and that a refused attempt is announced.
        ASSERT_EQ(log.messages.size(), 1u);
        const TGomokuGameMsg& sent = log.messages[0];
        EXPECT_EQ(sent.mClassCode, kGomokuMsgRefused);
        EXPECT_EQ(sent.mResultCode, c.result);
        // The message repeats the side the caller passed, including 0; it is not replaced by the
        // side to move.
        EXPECT_EQ(sent.mPlayer, c.side);
        EXPECT_EQ(sent.mState, c.state);
        EXPECT_EQ(sent.mSlot, c.slot);
        EXPECT_EQ(filled.mResultCode, c.result);
        EXPECT_EQ(filled.mSlot, c.slot);
        EXPECT_EQ(DrawPosition(position), before);
        EXPECT_EQ(position.State(), c.state);
        EXPECT_EQ(position.StonesLeft(1) + position.StonesLeft(2), 81 - 2);
    }
}

TEST(GomokuPosition, AcceptedMoveIsAnnouncedAfterTheChange) {
    TGomokuPosition position;
    position.SetSize(9);
    struct Seen : TListenerOf<TGomokuGameMsg> {
        TGomokuPosition* position;
        int cellSeen = -1;
        std::vector<TGomokuGameMsg> messages;
        void Notify(TGomokuGameMsg message) override {
            messages.push_back(message);
            // The cell is read during the announcement. A value of 1 for the move at (4, 4) shows
            // that the stone was on the board before the listeners were told.
            cellSeen = position->Cell(4, 4);
        }
    } seen;
    // The pointer has no initial value and Notify follows it, so it must be set before the first
    // announcement, which NewGame sends.
    seen.position = &position;
    position.Notifier().Add(&seen);

    position.NewGame();
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].mClassCode, kGomokuMsgNewGame);
    EXPECT_EQ(seen.messages[0].mResultCode, kGomokuResultOk);
    EXPECT_EQ(seen.messages[0].mSlot, TGomokuSlot::None());
    EXPECT_EQ(position.StonesLeft(1), 41);

    TGomokuGameMsg filled;
    EXPECT_EQ(position.TryMove(TGomokuSlot::At(4, 4), 0, &filled), 1);
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.cellSeen, 1);
    EXPECT_EQ(seen.messages[1].mClassCode, kGomokuMsgStonePlaced);
    EXPECT_EQ(seen.messages[1].mResultCode, kGomokuResultOk);
    // The state in the message is the one after the move: side 2 is already to move when side 1's
    // stone is announced.
    EXPECT_EQ(seen.messages[1].mState, kGomokuSide2ToMove);
    EXPECT_EQ(seen.messages[1].mPlayer, 0);
    EXPECT_EQ(filled.mClassCode, kGomokuMsgStonePlaced);
    EXPECT_EQ(filled.mSlot, TGomokuSlot::At(4, 4));
    EXPECT_EQ(position.StonesLeft(1), 40);
    EXPECT_EQ(position.StonesLeft(2), 40);
    EXPECT_EQ(position.StonesPlayed(1), 1);

    // A rebuilt position replaces the live one with one class-5 message and its state.
    TFixturePosition saved({"XO...", ".....", ".....", ".....", "....."}, 1);
    // The new position brings its own size, so the board goes from 9 to 5. Side 2 then has 12 - 1
    // = 11 stones left, and the listener stays attached to the live position.
    position.SetPosition(saved);
    ASSERT_EQ(seen.messages.size(), 3u);
    EXPECT_EQ(seen.messages[2].mClassCode, kGomokuMsgPositionReplaced);
    EXPECT_EQ(seen.messages[2].mState, kGomokuSide1ToMove);
    EXPECT_EQ(position.Size(), 5);
    EXPECT_EQ(position.Cell(1, 0), 2);
    EXPECT_EQ(position.StonesLeft(2), 11);
}

TEST(GomokuPosition, AMoveTriedFromInsideAnAnnouncementIsDroppedSilently) {
    TGomokuPosition position;
    position.SetSize(9);
    position.NewGame();
    struct Reentrant : TListenerOf<TGomokuGameMsg> {
        TGomokuPosition* position;
        int messages = 0;
        int nestedResult = -1;
        void Notify(TGomokuGameMsg) override {
            ++messages;
            // An ordinary refusal is announced, and here that would call Notify again without end.
            // The nested attempt must therefore return 0 without a message, although (0, 0) is
            // free.
            nestedResult = position->TryMove(TGomokuSlot::At(0, 0), 0);
        }
    } listener;
    listener.position = &position;
    position.Notifier().Add(&listener);
    EXPECT_EQ(position.TryMove(TGomokuSlot::At(4, 4), 0), 1);
    EXPECT_EQ(listener.messages, 1);
    EXPECT_EQ(listener.nestedResult, 0);
    EXPECT_EQ(position.Cell(0, 0), 0);
    EXPECT_EQ(position.State(), kGomokuSide2ToMove);
    // The guard is released afterwards.
    position.Notifier().Remove(&listener);
    // The cell refused during the announcement is accepted now, so the earlier refusal came from
    // the guard and not from the slot.
    EXPECT_EQ(position.TryMove(TGomokuSlot::At(0, 0), 0), 1);
}

TEST(GomokuPosition, AListenerThatResetsTheGameDuringAnAnnouncementLeavesMovesPossible) {
    // A listener ending the game by starting a new one, or installing a rebuilt position, clears
    // the re-entrancy guard while the attempt is still being announced.
    TFixturePosition rebuilt({"X....", ".....", ".....", ".....", "....."});
    struct Resetter : TListenerOf<TGomokuGameMsg> {
        TGomokuPosition* position;
        const TGomokuPosition* rebuilt;
        bool useSetPosition = false;
        bool done = false;
        void Notify(TGomokuGameMsg message) override {
            // Replacing the game sends messages of its own to this listener, and the later move
            // places another stone. The class check and the flag, set before the replacement,
            // limit it to one reset.
            if (done || message.mClassCode != kGomokuMsgStonePlaced)
                return;
            done = true;
            if (useSetPosition)
                position->SetPosition(*rebuilt);
            else
                position->NewGame();
        }
    };
    for (bool useSetPosition : {false, true}) {
        SCOPED_TRACE(useSetPosition ? "SetPosition" : "NewGame");
        TGomokuPosition position;
        position.SetSize(5);
        position.NewGame();
        Resetter listener;
        listener.position = &position;
        listener.rebuilt = &rebuilt;
        listener.useSetPosition = useSetPosition;
        position.Notifier().Add(&listener);
        // The attempt still reports success, although the listener has thrown away the position
        // the stone was placed in.
        EXPECT_EQ(position.TryMove(TGomokuSlot::At(2, 2), 0), 1);
        EXPECT_EQ(position.Cell(2, 2), 0); // replaced by the listener
        // The side to move depends on the replacement: a new game gives side 1, while the rebuilt
        // board with its single X gives side 2.
        const int32_t side = position.SideToMove();
        EXPECT_EQ(position.TryMove(TGomokuSlot::At(3, 3), 0), 1);
        EXPECT_EQ(position.Cell(3, 3), side);
        position.Notifier().Remove(&listener);
    }
}

TEST(GomokuPosition, ApplyMoveRefusesNoSlotOffBoardAndOccupiedCellsInsteadOfWritingThem) {
    TFixturePosition position({"X....", ".....", ".....", ".....", "....."}, 2);
    const std::string before = DrawPosition(position);
    // The slots fail in different ways: no slot, coordinates outside the board under an on-board
    // kind, cells that exist on larger boards but not on this one of five, and the occupied
    // corner. The kind alone is thus not enough for ApplyMove; the coordinates are compared with
    // the size as well.
    const TGomokuSlot bad[] = {TGomokuSlot::None(),     TGomokuSlot(28, 28, kGomokuSlotOnBoard), TGomokuSlot::At(5, 0),
                               TGomokuSlot::At(18, 18), TGomokuSlot(-1, 0, kGomokuSlotOnBoard),  TGomokuSlot::At(0, 0)};
    for (const TGomokuSlot& slot : bad) {
        EXPECT_EQ(position.ApplyMove(slot), 0) << slot.RawX() << "," << slot.RawY();
        EXPECT_EQ(DrawPosition(position), before);
        EXPECT_EQ(position.State(), kGomokuSide2ToMove);
        EXPECT_EQ(position.StonesLeft(2), 12);
    }
    EXPECT_EQ(position.ApplyMove(TGomokuSlot::At(1, 0)), 1);
    EXPECT_EQ(position.Cell(1, 0), 2);
    position.ForceState(kGomokuGameOver);
    // (2, 0) is free, so this refusal comes from the finished game alone.
    EXPECT_EQ(position.ApplyMove(TGomokuSlot::At(2, 0)), 0);
}

TEST(GomokuPosition, AssignCopiesTheGameButNotTheListeners) {
    TFixturePosition source({"XO...", ".X...", ".....", ".....", "....."});
    TGomokuPosition copy;
    TMessageLog log(copy);
    copy.Assign(source);
    EXPECT_EQ(DrawPosition(copy), DrawPosition(source));
    // Two X against one O make it side 2's turn, and side 1 has 13 - 2 = 11 stones left.
    EXPECT_EQ(copy.State(), kGomokuSide2ToMove);
    EXPECT_EQ(copy.StonesLeft(1), 11);
    EXPECT_EQ(source.Notifier().ListenerCount(), 0);
    EXPECT_EQ(copy.Notifier().ListenerCount(), 1);
    // Assigning a position to itself must leave it as it was.
    copy.Assign(copy);
    EXPECT_EQ(DrawPosition(copy), DrawPosition(source));
    // Neither assignment sent a message, unlike SetPosition, which announces the replacement. Code
    // that copies with Assign must tell the listeners itself if they need to know.
    EXPECT_TRUE(log.messages.empty());
    // Reset clears every cell of the array, also beyond a smaller size's rows.
    copy.SetSize(19);
    copy.Reset();
    EXPECT_EQ(copy.Cell(0, 0), 0);
    EXPECT_EQ(copy.StonesLeft(1), 181);
}

} // namespace
