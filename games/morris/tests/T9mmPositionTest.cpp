// The Morris rules: refusal codes, state changes, wins, messages and the guards of the position.

#include "games/morris/T9mmPosition.h"
#include "games/morris/T9mmMoveGenerator.h"
#include "games/morris/tests/support/MorrisFixtures.h"

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace morris_test;

namespace {

// Reset has to announce the new game by itself, so the recorder is attached before the call. The
// announcement carries no real player or move: player 0, result 1 and the move 28->28 with third
// number 1, which CheckMove elsewhere reads as nothing lifted. Slot 28 is a location that is not
// on the board, and it reads 157, a value that matches neither an empty point (0) nor an owner (1
// or 2).
TEST(T9mmPosition, FreshPositionPlacesFirstWithFullHandsAndSentinel) {
    MessageRecorder recorder;
    T9mmPosition position;
    position.Add(&recorder);
    position.Reset();
    EXPECT_EQ(position.GetState(), k9mmPlayer1Place);
    EXPECT_EQ(position.GetHand(1), 9);
    EXPECT_EQ(position.GetHand(2), 9);
    EXPECT_EQ(position.GetLost(1), 0);
    EXPECT_EQ(position.GetLocation(k9mmNoLocation), 157);
    EXPECT_EQ(position.GetSideToMove(), 1);
    EXPECT_EQ(position.GetOwnedMask(1), 0u);
    ASSERT_EQ(recorder.messages.size(), 1u);
    const T9mmGameMsg& msg = recorder.messages[0];
    EXPECT_EQ(msg.mClassCode, k9mmMsgNewGame);
    EXPECT_EQ(msg.mState, k9mmPlayer1Place);
    EXPECT_EQ(msg.mPlayer, 0);
    EXPECT_EQ(msg.mResultCode, 1);
    EXPECT_EQ(msg.GetMove(), T9mmMove(28, 28, 1));
}

TEST(T9mmPosition, MenPerSideChooseTheBoardShape) {
    // Asked is the number passed to the rules, men the number the position settles on. The counts
    // 5, 6, 11 and 12 are kept; the others tried here, 7, 8, 10 and -3, fall back to 9.
    struct Case {
        int32_t asked, men, maxPoint;
        // A neighbour row has four places in ascending order, and the unused ones hold 28. Point 1
        // has the same row on all the shapes; point 8, a corner of the second ring, gains 0 and 16
        // on the boards for 11 and 12 men, which is how the diagonals show.
        T9mmNeighbourRow slot1, slot8;
    };
    const Case cases[] = {
        {5, 5, 15, {0, 2, 9, 28}, {9, 15, 28, 28}},  {6, 6, 15, {0, 2, 9, 28}, {9, 15, 28, 28}},
        {7, 9, 23, {0, 2, 9, 28}, {9, 15, 28, 28}},  {8, 9, 23, {0, 2, 9, 28}, {9, 15, 28, 28}},
        {9, 9, 23, {0, 2, 9, 28}, {9, 15, 28, 28}},  {10, 9, 23, {0, 2, 9, 28}, {9, 15, 28, 28}},
        {11, 11, 23, {0, 2, 9, 28}, {0, 9, 15, 16}}, {12, 12, 23, {0, 2, 9, 28}, {0, 9, 15, 16}},
        {-3, 9, 23, {0, 2, 9, 28}, {9, 15, 28, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        T9mmPosition position;
        // The flying flag is given as 7 and read back as 1, so any comparison with 1 elsewhere can
        // rely on a normalised value.
        position.Configure(T9mmRulesConfig(c.asked, 7));
        EXPECT_EQ(position.GetMenPerSide(), c.men);
        EXPECT_EQ(position.GetFlyingAllowed(), 1);
        EXPECT_EQ(position.GetHand(2), c.men);
        EXPECT_EQ(position.GetMaxPoint(), c.maxPoint);
        EXPECT_EQ(position.GetNeighbours(1), c.slot1);
        EXPECT_EQ(position.GetNeighbours(8), c.slot8);
    }
    T9mmPosition small;
    // On the 16-point board the second ring is the last one, so point 9 joins 1, 8 and 10 but has
    // no 17. Asking for the neighbours of a point beyond the board, or of a negative one, gives a
    // row of four 28s instead of reading outside the table.
    small.Configure(T9mmRulesConfig(6, 0));
    EXPECT_EQ(small.GetNeighbours(9), (T9mmNeighbourRow{1, 8, 10, 28}));
    EXPECT_EQ(small.GetNeighbours(17), (T9mmNeighbourRow{28, 28, 28, 28}));
    EXPECT_EQ(small.GetNeighbours(-1), (T9mmNeighbourRow{28, 28, 28, 28}));
}

// One call of CheckMove on one position, with everything it must report: the return value, the
// reason code and the message class.
struct RefusalCase {
    const char* name;
    const char* points;
    int32_t state;
    int32_t men;
    // The numbers are from, to and a third one: 0 for a whole move, 2 for a man lifted but not yet
    // put down, 1 for nothing lifted. Locations 0 to 23 are points, 24 and 25 the hands of players
    // 1 and 2, 26 and 27 the piles for their captured men, 28 no location.
    T9mmMove move;
    // 0 stands for whichever side is to move, which leaves out the turn check; 1 or 2 must match
    // the side to move or the move is refused with code 2.
    int32_t player;
    int32_t legal;
    int32_t code;
    // 1 is a whole move, 2 a partial one and 3 a refusal. A partial move is legal too, so legal
    // alone does not tell whether the position could change.
    int32_t klass;
};

// Placing fixture: x on 0 and 1, o on 3; moving fixture: x on 0 and 8, o on 2 and 4; boxed: x on
// 0 with o on both neighbours; capture fixture: o mill 0-1-2, o on 4 outside, x on 8.
constexpr const char* kPlacing = "xx.o.... ........ ........";
// Points 0 and 8 are corners of neighbouring rings, so they are joined with 11 or 12 men but not
// with nine. Player 1 can slide from 0 to 1 or 7.
constexpr const char* kMoving = "x.o.o... x....... ........";
// The man on 0 is stuck only on a board without diagonals: with 11 or 12 men the free point 8 is
// also its neighbour. The same string therefore serves refusals and accepted moves.
constexpr const char* kBoxed = "xo.....o ........ ........";
// Player 1 may take only the man on 4 here. Read with player 2 to capture, the man to take is the
// one on 8, which stands in no mill.
constexpr const char* kCapture = "ooo.o... x....... ........";
// Without the man on 4, all of player 2's men stand in a mill, and the protection that mills give
// is lifted.
constexpr const char* kAllInMills = "ooo..... x....... ........";
// Two rings only, for the boards of five or six men; x stands on 1 and on its neighbour 9.
constexpr const char* kSmall = ".x...... .x......";

// When a move breaks several rules, the rows fix which one is reported. Sliding from 0 to 8 with
// nine men gives 8 (occupied) although the points are not adjacent either, and 30 to 31 gives 9
// (bad source) before the bad target is looked at. A finished game gives 4 even when nothing is
// lifted, and a state without a mover gives 3.
const RefusalCase kRefusals[] = {
    {"place", kPlacing, 4, 9, {24, 2, 0}, 1, 1, 0, 1},
    {"place as side to move", kPlacing, 4, 9, {24, 2, 0}, 0, 1, 0, 1},
    {"place not your turn", kPlacing, 4, 9, {24, 2, 0}, 2, 0, 2, 3},
    {"place from other hand", kPlacing, 4, 9, {25, 2, 0}, 0, 0, 6, 3},
    {"place from a point", kPlacing, 4, 9, {0, 2, 0}, 0, 0, 6, 3},
    {"place on occupied", kPlacing, 4, 9, {24, 0, 0}, 0, 0, 8, 3},
    {"place off the board", kPlacing, 4, 9, {24, 24, 0}, 0, 0, 7, 3},
    {"place negative target", kPlacing, 4, 9, {24, -1, 0}, 0, 0, 7, 3},
    {"lift from own hand", kPlacing, 4, 9, {24, 28, 2}, 0, 1, 0, 2},
    {"lift from other hand", kPlacing, 4, 9, {25, 28, 2}, 0, 0, 6, 3},
    {"nothing lifted", kPlacing, 4, 9, {28, 28, 1}, 0, 1, 1, 2},
    {"odd phase reads as nothing lifted", kPlacing, 4, 9, {0, 5, 7}, 0, 1, 1, 2},
    {"player 2 places", kPlacing, 8, 9, {25, 2, 0}, 2, 1, 0, 1},
    {"nil state", kPlacing, 0, 9, {24, 2, 0}, 0, 0, 3, 3},
    {"state 3", kPlacing, 3, 9, {24, 2, 0}, 0, 0, 3, 3},
    {"state out of range", kPlacing, 12, 9, {24, 2, 0}, 0, 0, 3, 3},
    {"nothing lifted in nil state", kPlacing, 0, 9, {28, 28, 1}, 0, 0, 3, 3},
    {"player 1 won", kPlacing, 7, 9, {24, 2, 0}, 0, 0, 4, 3},
    {"player 2 won", kPlacing, 11, 9, {28, 28, 1}, 1, 0, 4, 3},
    {"slide", kMoving, 1, 9, {0, 1, 0}, 1, 1, 0, 1},
    {"slide other direction", kMoving, 1, 9, {0, 7, 0}, 0, 1, 0, 1},
    {"slide onto own man", kMoving, 1, 9, {0, 8, 0}, 0, 0, 8, 3},
    {"slide not adjacent", kMoving, 1, 9, {0, 3, 0}, 0, 0, 10, 3},
    {"slide across rings", kMoving, 1, 9, {8, 16, 0}, 0, 0, 10, 3},
    {"slide opponent's man", kMoving, 1, 9, {2, 3, 0}, 0, 0, 5, 3},
    {"slide from empty", kMoving, 1, 9, {3, 2, 0}, 0, 0, 5, 3},
    {"slide from the hand", kMoving, 1, 9, {24, 3, 0}, 0, 0, 9, 3},
    {"slide from below the board", kMoving, 1, 9, {-1, 3, 0}, 0, 0, 9, 3},
    {"slide off the board", kMoving, 1, 9, {0, 26, 0}, 0, 0, 7, 3},
    {"bad source wins over bad target", kMoving, 1, 9, {30, 31, 0}, 0, 0, 9, 3},
    {"lift movable man", kMoving, 1, 9, {0, 28, 2}, 0, 1, 0, 2},
    {"lift opponent's man", kMoving, 1, 9, {2, 28, 2}, 0, 0, 5, 3},
    {"player 2 slides", kMoving, 2, 9, {2, 3, 0}, 2, 1, 0, 1},
    {"player 2 wrong player", kMoving, 2, 9, {2, 3, 0}, 1, 0, 2, 3},
    {"lift boxed man", kBoxed, 1, 9, {0, 28, 2}, 0, 0, 10, 3},
    {"lift boxed man while jumping", kBoxed, 5, 9, {0, 28, 2}, 0, 1, 0, 2},
    {"jump anywhere empty", kBoxed, 5, 9, {0, 20, 0}, 0, 1, 0, 1},
    {"jump onto occupied", kBoxed, 5, 9, {0, 1, 0}, 0, 0, 8, 3},
    {"jump off the board", kBoxed, 5, 9, {0, 24, 0}, 0, 0, 7, 3},
    {"player 2 jumps", kBoxed, 9, 9, {1, 20, 0}, 0, 1, 0, 1},
    {"capture outside mill", kCapture, 6, 9, {4, 27, 0}, 1, 1, 0, 1},
    {"capture protected by mill", kCapture, 6, 9, {0, 27, 0}, 0, 0, 14, 3},
    {"capture own man", kCapture, 6, 9, {8, 27, 0}, 0, 0, 11, 3},
    {"capture empty point", kCapture, 6, 9, {3, 27, 0}, 0, 0, 12, 3},
    {"capture to the wrong pile", kCapture, 6, 9, {4, 26, 0}, 0, 0, 13, 3},
    {"capture to a point", kCapture, 6, 9, {4, 5, 0}, 0, 0, 13, 3},
    {"capture off the board", kCapture, 6, 9, {30, 27, 0}, 0, 0, 9, 3},
    {"capture from the hand", kCapture, 6, 9, {24, 27, 0}, 0, 0, 9, 3},
    {"lift a capturable man", kCapture, 6, 9, {4, 28, 2}, 0, 1, 0, 2},
    {"lift a protected man", kCapture, 6, 9, {1, 28, 2}, 0, 0, 14, 3},
    {"capture from a full mill when all are in mills", kAllInMills, 6, 9, {1, 27, 0}, 0, 1, 0, 1},
    {"player 2 captures", kCapture, 10, 9, {8, 26, 0}, 2, 1, 0, 1},
    {"player 2 captures to player 2's pile", kCapture, 10, 9, {8, 27, 0}, 2, 0, 13, 3},
    {"player 2 captures own man", kCapture, 10, 9, {4, 26, 0}, 2, 0, 11, 3},
    {"16 points: slide outwards", kSmall, 1, 6, {9, 1, 0}, 0, 0, 8, 3},
    {"16 points: slide 1 to 0", kSmall, 1, 6, {1, 0, 0}, 0, 1, 0, 1},
    {"16 points: slide 1 to 2", kSmall, 1, 6, {1, 2, 0}, 0, 1, 0, 1},
    {"16 points: slide 9 to 10", kSmall, 1, 6, {9, 10, 0}, 0, 1, 0, 1},
    {"16 points: no third ring", kSmall, 1, 6, {9, 17, 0}, 0, 0, 7, 3},
    {"16 points: place beyond 15", kSmall, 4, 6, {24, 16, 0}, 0, 0, 7, 3},
    {"16 points: jump beyond 15", kSmall, 5, 5, {1, 20, 0}, 0, 0, 7, 3},
    {"16 points: source beyond 15", kSmall, 1, 5, {16, 17, 0}, 0, 0, 9, 3},
    {"diagonal slide", kBoxed, 1, 12, {0, 8, 0}, 0, 1, 0, 1},
    {"diagonal lets a boxed man lift", kBoxed, 1, 11, {0, 28, 2}, 0, 1, 0, 2},
    {"no diagonal on nine men", kBoxed, 1, 9, {0, 8, 0}, 0, 0, 10, 3},
    {"diagonal slide inwards", kMoving, 1, 11, {8, 16, 0}, 0, 1, 0, 1},
};

TEST(T9mmPosition, CheckMoveExplainsEveryRefusal) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        // Both hands hold three men, so no placing row can be refused for want of a man and no
        // side is counted as lost.
        const T9mmPosition position = MakePosition(c.points, c.state, 3, 3, c.men);
        // No row expects -1, so a path through CheckMove that leaves an output unwritten fails the
        // comparison.
        int32_t klass = -1;
        int32_t code = -1;
        EXPECT_EQ(position.CheckMove(c.move, c.player, &klass, &code), c.legal);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(klass, c.klass);
    }
}

TEST(T9mmPosition, TryMoveBroadcastsRefusalsAndPartialsWithoutChangingThePosition) {
    T9mmPosition position = MakePosition(kMoving, k9mmPlayer1Move);
    MessageRecorder recorder;
    position.Add(&recorder);
    // The snapshot is compared after all three calls, so a change made by any of them shows up
    // unless a later one undid it.
    const std::string before = Snapshot(position);

    T9mmGameMsg out;
    EXPECT_EQ(position.TryMove(T9mmMove(0, 3, 0), 1, &out), 0);
    // CheckMove accepts this lift, but TryMove returns 0 because nothing was played. A caller
    // tells it from a refusal by the message class, not by the return value.
    EXPECT_EQ(position.TryMove(T9mmMove(0, 28, 2), 1), 0);
    EXPECT_EQ(position.TryMove(T9mmMove(28, 28, 1), 0), 0);
    EXPECT_EQ(Snapshot(position), before);

    // Each call sends one message, whether refused or partial. The optional third argument
    // receives the details of its own call, so the first refusal can still be read there after the
    // later calls.
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(out.mClassCode, k9mmMsgRejected);
    EXPECT_EQ(out.mResultCode, k9mmNotAdjacent);
    EXPECT_EQ(out.mState, k9mmPlayer1Move);
    EXPECT_EQ(out.mPlayer, 1);
    EXPECT_EQ(out.GetMove(), T9mmMove(0, 3, 0));
    EXPECT_EQ(recorder.messages[0].mResultCode, k9mmNotAdjacent);
    EXPECT_EQ(recorder.messages[1].mClassCode, k9mmMsgPartialMove);
    EXPECT_EQ(recorder.messages[1].mResultCode, k9mmAccepted);
    EXPECT_EQ(recorder.messages[2].mClassCode, k9mmMsgPartialMove);
    EXPECT_EQ(recorder.messages[2].mResultCode, k9mmPartialNothingLifted);
    EXPECT_EQ(recorder.messages[2].mPlayer, 0);
}

// A short game on the classic board, every message checked in order.
TEST(T9mmPosition, PlacingMillCaptureAndTurnOrderBroadcastInOrder) {
    T9mmPosition position;
    MessageRecorder recorder;
    position.Add(&recorder);
    position.Configure(T9mmRulesConfig(9, 0));
    // The state is the one after the step, and the message must already carry it: listeners are
    // told about the new position, not the old one.
    struct Step {
        T9mmMove move;
        int32_t player;
        int32_t applied, klass, code, stateAfter;
    };
    // Closing 0-1-2 leaves the turn with player 1, so player 2's placement is refused with 2 until
    // the capture is made. The lift of the man on 8 is only partial and keeps the state; 8->27
    // completes the capture and frees the point, which player 2 fills again in the last step.
    const Step steps[] = {
        {{24, 0, 0}, 1, 1, 1, 0, k9mmPlayer2Place},    {{25, 8, 0}, 2, 1, 1, 0, k9mmPlayer1Place},
        {{24, 1, 0}, 1, 1, 1, 0, k9mmPlayer2Place},    {{25, 9, 0}, 2, 1, 1, 0, k9mmPlayer1Place},
        {{24, 9, 0}, 1, 0, 3, 8, k9mmPlayer1Place},    {{24, 2, 0}, 1, 1, 1, 0, k9mmPlayer1Capture}, // mill 0-1-2
        {{25, 10, 0}, 2, 0, 3, 2, k9mmPlayer1Capture}, {{8, 28, 2}, 1, 0, 2, 0, k9mmPlayer1Capture},
        {{8, 27, 0}, 1, 1, 1, 0, k9mmPlayer2Place},    {{25, 8, 0}, 2, 1, 1, 0, k9mmPlayer1Place},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.move.from << "->" << s.move.to);
        EXPECT_EQ(position.TryMove(s.move, s.player), s.applied);
        ASSERT_FALSE(recorder.messages.empty());
        const T9mmGameMsg& msg = recorder.messages.back();
        EXPECT_EQ(msg.mClassCode, s.klass);
        EXPECT_EQ(msg.mResultCode, s.code);
        EXPECT_EQ(msg.mState, s.stateAfter);
        EXPECT_EQ(position.GetState(), s.stateAfter);
    }
    // The extra message is the new game sent by Configure. The ten steps send one each, refusals
    // and the lift included.
    EXPECT_EQ(recorder.messages.size(), 1u + std::size(steps));
    EXPECT_EQ(recorder.messages.front().mClassCode, k9mmMsgNewGame);
    EXPECT_EQ(position.GetLost(2), 1);
    // Player 1 placed on 0, 1 and 2, and player 2 on 8, 9 and again on 8, so each hand goes from 9
    // to 6. One of player 2's three men was captured, which leaves two on the board. Its refused
    // placement does not count among its three moves.
    EXPECT_EQ(position.GetHand(1), 6);
    EXPECT_EQ(position.GetHand(2), 6);
    EXPECT_EQ(position.MenOnBoard(2), 2);
    EXPECT_EQ(position.GetPlayerTwoMoves(), 3); // whole moves made as player 2
}

TEST(T9mmPosition, CaptureLeavingTwoMenEndsTheGame) {
    // Player 2 has three men (none in hand) and player 1 takes one.
    T9mmPosition position = MakePosition("xxx.o.o. o....... ........", k9mmPlayer1Capture);
    // Player 2 has men on 4, 6 and 8. Taking the one on 4 leaves two with an empty hand, so the
    // game ends instead of passing the turn, and no side is to move any more.
    EXPECT_EQ(position.TryMove(T9mmMove(4, 27, 0), 1), 1);
    EXPECT_EQ(position.GetState(), k9mmPlayer1Won);
    EXPECT_TRUE(position.IsGameOver());
    EXPECT_EQ(position.GetWinner(), 1);
    EXPECT_EQ(position.GetSideToMove(), 0);
    int32_t code = 0;
    // The man on 6 would still be a proper capture by the board alone; the end of the game is
    // reported ahead of that.
    EXPECT_EQ(position.CheckMove(T9mmMove(6, 27, 0), 0, nullptr, &code), 0);
    EXPECT_EQ(code, k9mmGameIsOver);

    // The pile belongs to the side that loses the man: player 2 captures to 26, while player 1
    // captured to 27 above.
    T9mmPosition mirrored = MakePosition("ooo.x.x. x....... ........", k9mmPlayer2Capture);
    EXPECT_EQ(mirrored.TryMove(T9mmMove(4, 26, 0), 2), 1);
    EXPECT_EQ(mirrored.GetState(), k9mmPlayer2Won);
    EXPECT_EQ(mirrored.GetWinner(), 2);
}

TEST(T9mmPosition, LastPlacementThatBlocksPlayerOneWinsUnlessPlayerOneMayFly) {
    // Player 1: men on 0, 2, 4 with every neighbour taken once player 2 places on 5.
    const char* board = "xoxox.oo ........ ........";
    // Player 2's last man goes to 5. The neighbours of 0 are 1 and 7, those of 2 are 1 and 3,
    // those of 4 are 3 and 5, and all of them are then taken. Player 1 has three men and no slide,
    // so it loses by being blocked, not by count.
    T9mmPosition blocked = MakePosition(board, k9mmPlayer2Place, 0, 1);
    EXPECT_EQ(blocked.TryMove(T9mmMove(25, 5, 0), 2), 1);
    EXPECT_EQ(blocked.GetState(), k9mmPlayer2Won);

    // The only difference is the last argument, which allows flying. With three men left player 1
    // may jump to any empty point, so being boxed in does not end the game.
    T9mmPosition flying = MakePosition(board, k9mmPlayer2Place, 0, 1, 9, 1);
    EXPECT_EQ(flying.TryMove(T9mmMove(25, 5, 0), 2), 1);
    EXPECT_EQ(flying.GetState(), k9mmPlayer1Jump);

    // With a slide left the game goes on in the moving phase.
    T9mmPosition open = MakePosition("xoxox... ........ ........", k9mmPlayer2Place, 0, 1);
    EXPECT_EQ(open.TryMove(T9mmMove(25, 20, 0), 2), 1);
    EXPECT_EQ(open.GetState(), k9mmPlayer1Move);
}

TEST(T9mmPosition, StateAfterEachKindOfMove) {
    struct Case {
        const char* name;
        const char* points;
        int32_t state, hand1, hand2, flying;
        T9mmMove move;
        int32_t after;
    };
    // The next state follows from the side about to move. A closed mill keeps the turn for a
    // capture; otherwise men in hand mean placing, three men with flying on mean jumping, and the
    // rest slide. In the first row player 1 has one man and an empty hand, yet its slide passes
    // the turn normally: the loss is judged for the side that moves next. After a capture the
    // count is taken without the captured man, so four men become three and may fly.
    const Case cases[] = {
        {"p1 slide, p2 slides", "x...o... o...o... o.......", 1, 0, 0, 0, {0, 1, 0}, 2},
        {"p1 slide, p2 may fly", "x...o... o...o... ........", 1, 0, 0, 1, {0, 1, 0}, 9},
        {"p1 slide, p2 with four men slides though flying is on", "x...o... o...o... o.......", 1, 0, 0, 1, {0, 1, 0}, 2},
        {"p1 slide closes mill", "xx.x.... o...o... o.......", 1, 0, 0, 0, {3, 2, 0}, 6},
        {"p2 slide, p1 slides", "x...o... x...o... o...x...", 2, 0, 0, 0, {4, 3, 0}, 1},
        {"p2 slide, p1 may fly", "x...o... x...o... o...x...", 2, 0, 0, 1, {4, 3, 0}, 5},
        {"p2 slide, p1 with four men slides though flying is on", "x...o... x...o... o...x.x.", 2, 0, 0, 1, {4, 3, 0}, 1},
        {"p2 slide closes mill", "oo.o.... x...x... x...x...", 2, 0, 0, 0, {3, 2, 0}, 10},
        {"p1 places into mill", "xx...... o....... ........", 4, 3, 3, 0, {24, 2, 0}, 6},
        {"p2 places, p1 still holds men", "x....... o....... ........", 8, 2, 3, 0, {25, 3, 0}, 4},
        {"p2 places last, p1 moves", "x...x... o...x... o.......", 8, 0, 1, 0, {25, 3, 0}, 1},
        {"p2 places into mill", "x....... oo...... ........", 8, 2, 3, 0, {25, 10, 0}, 10},
        {"p1 captures in placing", "xxx..... o...o... ........", 6, 2, 3, 0, {8, 27, 0}, 8},
        {"p1 captures, p2 slides", "xxx..... o...o... o...o...", 6, 0, 0, 0, {8, 27, 0}, 2},
        {"p1 captures, p2 flies", "xxx..... o...o... o...o...", 6, 0, 0, 1, {8, 27, 0}, 9},
        {"p1 captures, p2 keeps four men and slides", "xxx..... o...o... o...o..o", 6, 0, 0, 1, {8, 27, 0}, 2},
        {"p2 captures, p1 holds men", "ooo..... x...x... ........", 10, 2, 2, 0, {8, 26, 0}, 4},
        {"p2 captures, p1 slides", "ooo..... x...x... x...x...", 10, 0, 0, 0, {8, 26, 0}, 1},
        {"p2 captures, p1 flies", "ooo..... x...x... x...x...", 10, 0, 0, 1, {8, 26, 0}, 5},
        {"p2 jumps", "x...x... o...o... x...o...", 9, 0, 0, 1, {8, 2, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T9mmPosition position = MakePosition(c.points, c.state, c.hand1, c.hand2, 9, c.flying);
        // The move is checked first so that a badly drawn row stops here, before its wrong state
        // is blamed on TryMove.
        ASSERT_EQ(position.CheckMove(c.move, 0), 1);
        EXPECT_EQ(position.TryMove(c.move, 0), 1);
        EXPECT_EQ(position.GetState(), c.after);
    }
}

// The count selects the depth of the computer's search, so only the whole moves given explicitly
// as player 2 count: not those given as "the side to move", nor refusals or partial moves.
TEST(T9mmPosition, PlayerTwoMovesCountOnlyWholeMovesGivenAsPlayerTwo) {
    // A newly built position is ready to play without Reset or Configure.
    T9mmPosition position;
    ASSERT_EQ(position.TryMove(T9mmMove(24, 0, 0), 1), 1);
    ASSERT_EQ(position.TryMove(T9mmMove(25, 8, 0), 0), 1); // player 2 moves as the side to move
    EXPECT_EQ(position.GetPlayerTwoMoves(), 0);
    // Player 1's move given as the side to move must leave the count at 0 as well; it also hands
    // the turn back to player 2 for the refusal and the lift below.
    ASSERT_EQ(position.TryMove(T9mmMove(24, 1, 0), 0), 1);
    EXPECT_EQ(position.TryMove(T9mmMove(25, 1, 0), 2), 0);  // refused: occupied
    EXPECT_EQ(position.TryMove(T9mmMove(25, 28, 2), 2), 0); // a lift only
    EXPECT_EQ(position.GetPlayerTwoMoves(), 0);
    ASSERT_EQ(position.TryMove(T9mmMove(25, 9, 0), 2), 1);
    EXPECT_EQ(position.GetPlayerTwoMoves(), 1);
}

TEST(T9mmPosition, CaptureRuleFollowsMillsOfTheVictim) {
    // Player 2's six men form the mills 0-1-2 and 8-9-10, so each of them may be taken.
    const T9mmPosition all = MakePosition("ooo.xx.. ooo.....", k9mmPlayer1Capture);
    for (int32_t p : {0, 1, 2, 8, 9, 10})
        EXPECT_EQ(all.CheckMove(T9mmMove(p, 27, 0), 1), 1) << p;
    EXPECT_EQ(all.AllInMills(2), 1);

    // One more man on 15 stands outside both mills. That is enough to protect the other six again:
    // 15 can be taken, 9 is refused.
    const T9mmPosition one = MakePosition("ooo.xx.. ooo....o", k9mmPlayer1Capture);
    EXPECT_EQ(one.AllInMills(2), 0);
    EXPECT_EQ(one.CheckMove(T9mmMove(15, 27, 0), 1), 1);
    int32_t code = 0;
    EXPECT_EQ(one.CheckMove(T9mmMove(9, 27, 0), 1, nullptr, &code), 0);
    EXPECT_EQ(code, k9mmCaptureProtectedByMill);
    EXPECT_EQ(one.AllInMills(1), 0);
    // With no men there is none outside a mill, so the answer is 1. A caller that needs a man to
    // capture must not take this value as proof that one exists.
    EXPECT_EQ(MakePosition("........", k9mmPlayer1Move).AllInMills(1), 1); // nobody on the board
}

TEST(T9mmPosition, CountsMillsAndMobility) {
    const T9mmPosition p = MakePosition("xxxo.... o.o..... ........", k9mmPlayer1Move);
    EXPECT_EQ(p.IsInMill(0), 1);
    EXPECT_EQ(p.IsInMill(3), 0);
    EXPECT_EQ(p.IsInMill(4), 0); // empty
    EXPECT_EQ(p.IsInMill(-1), 0);
    EXPECT_EQ(p.IsInMill(24), 0);
    EXPECT_EQ(p.MenOnBoard(1), 3);
    // Lost men are what is left of the nine after the board and the hand: 9 - 3 - 0 = 6.
    EXPECT_EQ(p.GetLost(1), 6);
    EXPECT_EQ(p.GetOwnedMask(1), 0x7u);
    // Bit p of a mask stands for point p, so men on 3, 8 and 10 give these three bits. Owners
    // other than 1 and 2 have an empty mask, unlike HasMovablePiece below, which takes 7 as owner
    // 2.
    EXPECT_EQ(p.GetOwnedMask(2), (1u << 3) | (1u << 8) | (1u << 10));
    EXPECT_EQ(p.GetOwnedMask(0), 0u);
    EXPECT_EQ(p.GetOwnedMask(3), 0u);
    EXPECT_EQ(p.HasMovablePiece(1), 1);
    EXPECT_EQ(p.HasMovablePiece(7), 1); // any other value means owner 2
    EXPECT_EQ(p.MayFly(1), 0);

    // The man on 0 has both its neighbours taken and no diagonal, so it cannot slide, yet MayFly
    // is true: it looks at the rule and the number of men, not at the slides. IsLost needs an
    // empty hand as well as fewer than three men, so the same board with one man in hand is not
    // lost.
    const T9mmPosition boxed = MakePosition("xo.....o o....... ........", k9mmPlayer1Move, 0, 0, 9, 1);
    EXPECT_EQ(boxed.HasMovablePiece(1), 0);
    EXPECT_EQ(boxed.MenOnBoard(1), 1);
    EXPECT_EQ(boxed.IsLost(1), 1); // fewer than three men
    EXPECT_EQ(boxed.MayFly(1), 1);
    EXPECT_EQ(MakePosition("xo.....o o....... ........", k9mmPlayer1Move, 1, 0).IsLost(1), 0);
}

TEST(T9mmPosition, ClassifyMoveIgnoresTheState) {
    // The state asks for a capture by player 2, but slides and placements are still named as such.
    const T9mmPosition p = MakePosition(kMoving, k9mmPlayer2Capture);
    struct Case {
        T9mmMove move;
        int32_t kind;
    };
    // Only the locations matter, not who stands on them: 3->4 is a slide although 3 is empty and 4
    // is taken. Adjacent points give a slide, other points a jump, and either pile a lift. A hand
    // as target, a pile as source or a partial move is nonsense.
    const Case cases[] = {
        {{24, 5, 0}, k9mmPlaceMove},     {{25, 23, 0}, k9mmPlaceMove},   {{24, 24, 0}, k9mmNonsenseMove},
        {{26, 5, 0}, k9mmNonsenseMove},  {{27, 5, 0}, k9mmNonsenseMove}, {{40, 5, 0}, k9mmNonsenseMove},
        {{3, 26, 0}, k9mmLiftMove},      {{3, 27, 0}, k9mmLiftMove},     {{3, 4, 0}, k9mmSlideMove},
        {{9, 17, 0}, k9mmSlideMove},     {{3, 20, 0}, k9mmJumpMove},     {{3, 28, 2}, k9mmNonsenseMove},
        {{28, 28, 1}, k9mmNonsenseMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.ClassifyMove(c.move), c.kind) << c.move.from << "->" << c.move.to;
}

TEST(T9mmPosition, LegalMoveMapMarksWhatTheSideCanDo) {
    // The array starts with flags and then has one entry for each point from kMapFirstPoint on. It
    // is reused by the calls below, so each call has to clear what the one before it marked.
    int32_t map[T9mmPosition::kMapSize];
    int32_t klass = 0;
    auto marked = [&map]() {
        std::vector<int32_t> points;
        for (int32_t i = 0; i < 24; ++i)
            if (map[T9mmPosition::kMapFirstPoint + i])
                points.push_back(i);
        return points;
    };

    const T9mmPosition moving = MakePosition("x.o.o... x....... ...o....", k9mmPlayer1Move);
    // With nothing lifted the marks are the men that can be picked up. Once a man is lifted they
    // are the points where it can go: 1 and 7 for the man on 0, since 8 is not its neighbour here.
    EXPECT_EQ(moving.GetLegalMoveMap(T9mmMove(), 0, map, &klass), 1);
    EXPECT_EQ(klass, k9mmMsgPartialMove);
    EXPECT_EQ(marked(), (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(map[T9mmPosition::kMapCanLift], 1);
    EXPECT_EQ(map[T9mmPosition::kMapMayFly], 0);
    EXPECT_EQ(moving.GetLegalMoveMap(T9mmMove(0, 28, 2), 1, map, &klass), 1);
    EXPECT_EQ(marked(), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(moving.GetLegalMoveMap(T9mmMove(0, 28, 2), 2, map, &klass), 0); // not to move
    EXPECT_EQ(klass, k9mmMsgRejected);
    // A whole move has nothing left to choose, so the map comes back without marks and the return
    // value alone says whether the move is legal.
    EXPECT_EQ(moving.GetLegalMoveMap(T9mmMove(0, 1, 0), 0, map, &klass), 1); // whole: CheckMove
    EXPECT_EQ(klass, k9mmMsgWholeMove);
    EXPECT_EQ(marked(), std::vector<int32_t>{});

    const T9mmPosition placing = MakePosition("xo...... ........ ........", k9mmPlayer2Place, 3, 3);
    EXPECT_EQ(placing.GetLegalMoveMap(T9mmMove(25, 28, 2), 2, map), 1);
    EXPECT_EQ(map[T9mmPosition::kMapPlacing], 1);
    // Two of the 24 points are taken, and a man from the hand may go to the other 22.
    EXPECT_EQ(marked().size(), 22u);
    EXPECT_EQ(placing.GetLegalMoveMap(T9mmMove(24, 28, 2), 2, map), 0);

    const T9mmPosition capture = MakePosition(kCapture, k9mmPlayer1Capture);
    EXPECT_EQ(capture.GetLegalMoveMap(T9mmMove(), 1, map), 1);
    EXPECT_EQ(map[T9mmPosition::kMapCapturing], 1);
    EXPECT_EQ(marked(), std::vector<int32_t>{4});
    EXPECT_EQ(capture.GetLegalMoveMap(T9mmMove(4, 28, 2), 1, map), 1);
    EXPECT_EQ(capture.GetLegalMoveMap(T9mmMove(0, 28, 2), 1, map), 0);

    // Flying: any empty point for the lifted man, and it can "lift" only if it also has a slide.
    const T9mmPosition flying = MakePosition("xo.....o x...x... ........", k9mmPlayer1Jump, 0, 0, 9, 1);
    EXPECT_EQ(flying.GetLegalMoveMap(T9mmMove(0, 28, 2), 1, map), 1);
    EXPECT_EQ(map[T9mmPosition::kMapMayFly], 1);
    EXPECT_EQ(map[T9mmPosition::kMapCanLift], 0);
    EXPECT_EQ(marked().size(), 24u - 5u);
    // The man on 8 has free neighbours, 9 and 15, so the lift flag is set for it, unlike for the
    // man on 0.
    EXPECT_EQ(flying.GetLegalMoveMap(T9mmMove(8, 28, 2), 1, map), 1);
    EXPECT_EQ(map[T9mmPosition::kMapCanLift], 1);

    const T9mmPosition over = MakePosition(kMoving, k9mmPlayer1Won);
    EXPECT_EQ(over.GetLegalMoveMap(T9mmMove(), 0, map), 0);
}

// ApplyMove is called directly here, without CheckMove in front of it, so it must reject locations
// and states it cannot use before it writes to the board, the hands or the piles.
TEST(T9mmPosition, ApplyMoveRefusesLocationsOutsideThePositionAndWritesNothing) {
    struct Case {
        const char* name;
        int32_t state;
        T9mmMove move;
    };
    const Case cases[] = {
        {"slide from below", k9mmPlayer1Move, {-1, 3, 0}},
        {"slide from far away", k9mmPlayer1Move, {100000, 3, 0}},
        {"slide to the hand", k9mmPlayer1Move, {0, 24, 0}},
        {"slide to far away", k9mmPlayer2Jump, {2, -7, 0}},
        {"place beyond the board", k9mmPlayer1Place, {24, 29, 0}},
        {"place below the board", k9mmPlayer2Place, {25, -2147483647 - 1, 0}},
        {"capture from the sentinel", k9mmPlayer1Capture, {28, 27, 0}},
        {"capture from below", k9mmPlayer2Capture, {-5, 26, 0}},
        {"a state without a mover", k9mmPlayer1Won, {0, 1, 0}},
        {"state out of range", 99, {0, 1, 0}},
        {"a partial move", k9mmPlayer1Move, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both hands hold two men, so the placing rows are refused for their target and not for an
        // empty hand.
        T9mmPosition position = MakePosition(kMoving, c.state, 2, 2);
        const std::string before = Snapshot(position);
        EXPECT_EQ(position.ApplyMove(c.move), 0);
        EXPECT_EQ(Snapshot(position), before);
    }
    // Player 1 may jump here, so distance is no reason to refuse 20. Only the size of the board
    // is: the last point is 15.
    T9mmPosition small = MakePosition(kSmall, k9mmPlayer1Jump, 0, 0, 5, 1);
    const std::string before = Snapshot(small);
    EXPECT_EQ(small.ApplyMove(T9mmMove(1, 20, 0)), 0); // point 20 is not on the 16-point board
    EXPECT_EQ(Snapshot(small), before);
}

// Listeners that try to change the position from inside its broadcast.
class Meddler : public T9mmMsgListener {
public:
    explicit Meddler(std::function<void(const T9mmGameMsg&)> action) : mAction(std::move(action)) {}
    void Notify(const T9mmGameMsg* msg) override {
        // Reacting to whole moves only keeps the action from running on a new game, a refusal or a
        // replaced position, so it runs once for each move played.
        if (msg->mClassCode == k9mmMsgWholeMove)
            mAction(*msg);
    }

private:
    std::function<void(const T9mmGameMsg&)> mAction;
};

TEST(T9mmPosition, NestedTryMoveFromAListenerIsRefusedSilently) {
    T9mmPosition position;
    MessageRecorder recorder;
    // The value -1 tells a listener that was not called from one whose move was refused with 0.
    int nested = -1;
    // By the time of the broadcast it is already player 2's turn and point 5 is empty, so the
    // rules would allow this move. The refusal comes from the guard that is up during a broadcast,
    // as the same move succeeding afterwards confirms.
    Meddler meddler([&](const T9mmGameMsg&) { nested = position.TryMove(T9mmMove(25, 5, 0), 2); });
    position.Add(&recorder);
    position.Add(&meddler);
    EXPECT_EQ(position.TryMove(T9mmMove(24, 0, 0), 1), 1);
    EXPECT_EQ(nested, 0);
    // The refused inner move sends no message either; a listener that answers each message with a
    // move would otherwise set off further broadcasts.
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(position.GetLocation(5), 0);
    EXPECT_EQ(position.GetState(), k9mmPlayer2Place);
    EXPECT_EQ(position.TryMove(T9mmMove(25, 5, 0), 2), 1); // the guard is down again
}

TEST(T9mmPosition, ResetConfigureOrSetPositionDuringABroadcastIsIgnored) {
    // In this style the death test runs the program again for the child process instead of
    // continuing from a bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const T9mmPosition other = MakePosition(kCapture, k9mmPlayer2Capture);
    // Each change would leave a trace that the check below can see: Reset empties point 0,
    // Configure sets five men per side, and the other position has player 2's man on 0.
    const std::function<void(T9mmPosition&)> meddles[] = {
        [](T9mmPosition& p) { p.Reset(); },
        [](T9mmPosition& p) { p.Configure(T9mmRulesConfig(5, 1)); },
        [&other](T9mmPosition& p) { p.SetPosition(other); },
    };
    for (const auto& meddle : meddles) {
        // Debug builds must stop with the text given at the end. Where NDEBUG is defined the block
        // simply runs in this process, and its own check aborts the test if the change got
        // through. The recorder is added after the meddler, so it also proves that the original
        // message still reaches later listeners.
        EXPECT_DEBUG_DEATH(
            {
                T9mmPosition position;
                MessageRecorder recorder;
                Meddler meddler([&](const T9mmGameMsg&) { meddle(position); });
                position.Add(&meddler);
                position.Add(&recorder);
                position.TryMove(T9mmMove(24, 0, 0), 1);
                // Release builds: the change was ignored and nothing more was sent.
                if (position.GetLocation(0) != 1 || position.GetMenPerSide() != 9 || recorder.messages.size() != 1u)
                    std::abort();
            },
            "replaced from inside its own broadcast");
    }
}

TEST(T9mmPosition, CopiesCarryTheGameButNotTheListenersNorPlayerTwoMoves) {
    T9mmPosition live;
    MessageRecorder recorder;
    live.Add(&recorder);
    live.TryMove(T9mmMove(24, 0, 0), 1);
    live.TryMove(T9mmMove(25, 1, 0), 2);
    EXPECT_EQ(live.GetPlayerTwoMoves(), 1);

    // A copy can be played on, as a search does, without anyone hearing of it. Its count of player
    // 2's moves starts at 0, so code that needs the count must take it from the original.
    T9mmPosition copy(live);
    EXPECT_EQ(Snapshot(copy), Snapshot(live));
    EXPECT_EQ(copy.GetPlayerTwoMoves(), 0);
    EXPECT_EQ(copy.ListenerCount(), 0);
    copy.TryMove(T9mmMove(24, 2, 0), 1);
    // These two messages are the live game's own moves.
    EXPECT_EQ(recorder.messages.size(), 2u); // the copy told nobody

    // SetPosition takes over the game but keeps the receiver's listeners, and tells them so with a
    // message of its own. The copy had three men placed, so player 2 is to place.
    T9mmPosition replaced;
    replaced.Add(&recorder);
    replaced.SetPosition(copy);
    EXPECT_EQ(Snapshot(replaced), Snapshot(copy));
    EXPECT_EQ(recorder.messages.back().mClassCode, k9mmMsgPositionReplaced);
    EXPECT_EQ(recorder.messages.back().mState, k9mmPlayer2Place);
    EXPECT_EQ(recorder.messages.back().mResultCode, 1);
}

// Random games to the end on every shape, driven through TryMove with the generator's moves.
TEST(T9mmPosition, WholeGamesOnEveryShapeKeepTheirInvariants) {
    const uint32_t seed = 20261217;
    std::printf("seed %u\n", seed);
    // A fixed seed makes a failing game repeatable.
    RandomSeedWith(seed);
    int finished = 0;
    int games = 0;
    for (int32_t men : {5, 6, 9, 11, 12}) {
        for (int32_t flying : {0, 1}) {
            for (int game = 0; game < 3; ++game, ++games) {
                SCOPED_TRACE(testing::Message() << "men " << men << " flying " << flying << " game " << game);
                T9mmPosition position;
                MessageRecorder recorder;
                position.Add(&recorder);
                position.Configure(T9mmRulesConfig(men, flying));
                // Two sides that only slide or fly can go on without end, so a game is dropped
                // after 400 moves. That is no failure by itself; the count at the end limits how
                // often it may happen.
                for (int ply = 0; ply < 400 && !position.IsGameOver(); ++ply) {
                    // The moves are collected before one is played, so the generator does not walk
                    // over a position that is changing.
                    std::vector<T9mmMove> moves;
                    for (T9mmMoveGenerator gen(position); gen.HasMove(); gen++)
                        moves.push_back(gen.GetMove());
                    // A side without a move must already have lost through the move before. The
                    // check also guards the random index below, which needs at least one move to
                    // choose from.
                    ASSERT_FALSE(moves.empty()) << "side to move has no move but the game is on";
                    const T9mmMove move = moves[static_cast<size_t>(RandomBelow(static_cast<int32_t>(moves.size())))];
                    const int32_t side = position.GetSideToMove();
                    // Whatever the generator offers, TryMove must accept for the side to move, so
                    // the two cannot disagree about the rules.
                    ASSERT_EQ(position.TryMove(move, side), 1);
                    const T9mmGameMsg& msg = recorder.messages.back();
                    EXPECT_EQ(msg.mClassCode, k9mmMsgWholeMove);
                    EXPECT_EQ(msg.mState, position.GetState());
                    for (int32_t s = 1; s <= 2; ++s) {
                        EXPECT_GE(position.GetHand(s), 0);
                        // The mask and the count of men are two accounts of the same board, and a
                        // move that updates only one of them shows here.
                        EXPECT_EQ(__builtin_popcount(position.GetOwnedMask(s)), position.MenOnBoard(s));
                    }
                    // No man may stand beyond the last point: the shift is by 16 or 24, and
                    // nothing may be left above it.
                    EXPECT_EQ(position.GetOwnedMask(1) >> (position.GetMaxPoint() + 1), 0u);
                    EXPECT_EQ(position.GetOwnedMask(2) >> (position.GetMaxPoint() + 1), 0u);
                }
                if (position.IsGameOver()) {
                    ++finished;
                    const int32_t loser = position.GetWinner() == 1 ? 2 : 1;
                    // A loss has two causes, fewer than three men or no possible slide.
                    EXPECT_TRUE(position.MenOnBoard(loser) < 3 || !position.HasMovablePiece(loser));
                }
            }
        }
    }
    // There are 5 x 2 x 3 = 30 games, and more than 15 must reach an end, so the checks on
    // finished games cannot pass merely by being skipped.
    EXPECT_GT(finished, games / 2);
}

} // namespace
