// The Morris coach: one row per event test (the position before and after a whole move, the event
// asked about, whether it applies and the points it names), the lazily computed facts, and the
// rule walks over a small 'teb ' table, through the module as the game makes the coach.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/RuleBucketTable.h"
#include "framework/TeachingRules.h"
#include "framework/VideoCatalogue.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/T9mmInputController.h"
#include "games/morris/T9mmMillFinder.h"
#include "support/MorrisFixtures.h"
#include "support/MorrisModuleFixture.h"

namespace t9mm_advisor_test {

using framework_testing::OpenRule;
using framework_testing::RuleRecord;
using morris_test::MakePosition;

// The child plays 'x' (side 1), the computer 'o' (side 2).
struct CoachRow {
    // Becomes the gtest parameter name, so it must be unique in the table and made of letters,
    // digits or underscores. A row that must not apply says so in its name, usually by ending in
    // None.
    const char* name;
    // Three groups of eight characters for points 0 to 7, 8 to 15 and 16 to 23, a dot being an
    // empty point. "oox..... ........ ........" puts the computer's men on 0 and 1 and the child's
    // man on 2. Lines run corner to corner round a group, such as 0-1-2 and 2-3-4, or across the
    // groups through the odd points, such as 1-9-17 and 3-11-19.
    const char* before;
    // In these rows the value goes with the kind of move about to be made: 1 and 2 before a slide
    // by the child and by the computer, 4 and 8 before a placement, 6 and 10 before a capture.
    int32_t stateBefore;
    // Men the child has not yet placed. A placement must lower the mover's count by one between
    // the before and after columns, because the two positions are written by hand and nothing here
    // derives one from the other.
    int32_t hand1Before;
    int32_t hand2Before;
    const char* after;
    // Also goes into the game message given to the coach, so the position and the message always
    // agree. It is typed in per row and not worked out from the board: BlockedMillMadeMill
    // completes 2-3-4 and still carries 8.
    int32_t stateAfter;
    // The hand counts can decide a row by themselves. MadeOpenFork and ForkWithoutHandIsNone share
    // the same boards and the same move; the first leaves the child 6 men to place and applies,
    // the second leaves 0 and does not.
    int32_t hand1After;
    int32_t hand2After;
    // Side that made the move. It picks the rule table the event is listed in, the test function
    // asked, and the walk that is run, so it must fit the event's family as well as the move.
    int32_t player;
    // From, then to. Values 0 to 23 are points; 24 and 25 stand for the child's and the computer's
    // hand, and 27 and 26 receive the man that the child or the computer captures. {24, 2, 0} is
    // the child placing on 2, {20, 27, 0} the child taking the computer's man from 20, and {3, 26,
    // 0} the computer taking the child's man from 3.
    T9mmMove move;
    int32_t eventId;
    // Twin rows change as little as they can. Both BlockedMoveOutProtected and
    // BlockedOneOfTwoExitsIsNone place on 3 beside the computer's mill 0-1-2 with a child's man on
    // 7. With another child's man on 9 the last way out is shut and the event applies; without it
    // the man on 1 can still step to 9, and it does not.
    bool applies;
    std::vector<int32_t> points;
    std::vector<int32_t> second = {};
    // The move before this one, analysed for its own side (side 0: none).
    const char* previous = "";
    // Where it is set it is the opponent of the row's player, and the previous board is the same
    // drawing as the before board, since the earlier move ends where this one starts.
    int32_t previousSide = 0;
    T9mmMove previousMove = {};
};

// Copies the points in list order into a vector, so that gtest can compare them with a row and
// print both sides on a mismatch. Order counts in the comparison.
std::vector<int32_t> ListOf(const TPositionList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// Each tested event once with the move that raises it and once with a near twin that does not.
const CoachRow kCoachRows[] = {
    // After the child's move.
    {"BlockedMill",
     "oo...... ........ ........",
     4,
     8,
     7,
     "oox..... ........ ........",
     8,
     7,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMill,
     true,
     {2}},
    {"BlockedMillElsewhereIsNone",
     "oo...... ........ ........",
     4,
     8,
     7,
     "oo...x.. ........ ........",
     8,
     7,
     7,
     1,
     {24, 5, 0},
     kCMBlockedMill,
     false,
     {}},
    {"BlockedMillMadeMill",
     "oo.xx... ........ ........",
     4,
     6,
     7,
     "ooxxx... ........ ........",
     8,
     5,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMillMadeMill,
     true,
     {2}},
    {"MadeMillWithoutBlockIsNone",
     "...xx... ........ ..o.o...",
     4,
     6,
     7,
     "..xxx... ........ ..o.o...",
     8,
     5,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMillMadeMill,
     false,
     {}},
    {"MovedFromMill",
     "xxx..... ........ oo.oo...",
     1,
     0,
     0,
     "xx.x.... ........ oo.oo...",
     2,
     0,
     0,
     1,
     {2, 3, 0},
     kCMMovedFromMill,
     true,
     {}},
    {"MovedOutOfNoMillIsNone",
     "xx..x... ........ oo.oo...",
     1,
     0,
     0,
     "xx...x.. ........ oo.oo...",
     2,
     0,
     0,
     1,
     {4, 5, 0},
     kCMMovedFromMill,
     false,
     {}},
    {"BlockedMillReform",
     "oo..x.x. .o...... o.x.o...",
     1,
     0,
     0,
     "oo..x.x. .o...... ox..o...",
     2,
     0,
     0,
     1,
     {18, 17, 0},
     kCMBlockedMillReform,
     true,
     {17},
     {},
     "oo..x.x. .o...... o.x.o...",
     2,
     {17, 16, 0}},
    {"BlockedMillReformWithoutThatSlideIsNone",
     "oo..x.x. .o...... o.x.o...",
     1,
     0,
     0,
     "oo..x.x. .o...... ox..o...",
     2,
     0,
     0,
     1,
     {18, 17, 0},
     kCMBlockedMillReform,
     false,
     {},
     {},
     "oo..x.x. .o...... o.x.o...",
     2,
     {20, 16, 0}},
    {"ReduceOppToThree",
     "xxx.x... ........ oo.oo...",
     6,
     0,
     0,
     "xxx.x... ........ oo.o....",
     2,
     0,
     0,
     1,
     {20, 27, 0},
     kCCReduceOppToThree,
     true,
     {}},
    {"CaptureLeavingFourIsNone",
     "xxx.x... ........ oo.ooo..",
     6,
     0,
     0,
     "xxx.x... ........ oo.oo...",
     2,
     0,
     0,
     1,
     {21, 27, 0},
     kCCReduceOppToThree,
     false,
     {}},
    {"MadeOpenFork",
     "x.....x. ........ oo......",
     4,
     7,
     7,
     "x.x...x. ........ oo......",
     8,
     6,
     7,
     1,
     {24, 2, 0},
     kCMMadeOpenFork,
     true,
     {0, 1, 2, 6, 7}},
    {"ForkWithoutHandIsNone",
     "x.....x. ........ oo......",
     4,
     1,
     7,
     "x.x...x. ........ oo......",
     8,
     0,
     7,
     1,
     {24, 2, 0},
     kCMMadeOpenFork,
     false,
     {}},

    {"MadeMillCanTakeMillMaker",
     "xx...... ........ oo......",
     4,
     7,
     7,
     "xxx..... ........ oo......",
     6,
     6,
     7,
     1,
     {24, 2, 0},
     kCMMadeMillCanTakeMillMaker,
     true,
     {16}},
    {"MadeMillWhoseOnlyComputerLineHeldTIsNone",
     "xx.oo... ........ ........",
     4,
     7,
     7,
     "xxxoo... ........ ........",
     6,
     6,
     7,
     1,
     {24, 2, 0},
     kCMMadeMillCanTakeMillMaker,
     false,
     {}},
    {"MadeMillCanTakeBlocker",
     "xx...... .x..x... .o..o.o.",
     4,
     5,
     6,
     "xxx..... .x..x... .o..o.o.",
     6,
     4,
     6,
     1,
     {24, 2, 0},
     kCMMadeMillCanTakeBlocker,
     true,
     {17}},
    {"MadeMillCanTakeBlockerWithFourMenIsNone",
     "xx...... .x...... .o..o.o.",
     4,
     6,
     6,
     "xxx..... .x...... .o..o.o.",
     6,
     5,
     6,
     1,
     {24, 2, 0},
     kCMMadeMillCanTakeBlocker,
     false,
     {}},
    {"FirstDoubleMill",
     "xxx..... o..x..o. o...x.o.",
     1,
     0,
     0,
     "xxx..... o..x..o. o..x..o.",
     2,
     0,
     0,
     1,
     {20, 19, 0},
     kCMFirstDoubleMill,
     true,
     {11, 19, 0, 1, 2},
     {2}},
    {"DoubleMillMoverBackFromTheSwingIsNone",
     "xx.x.... o..x..o. o..x..o.",
     1,
     0,
     0,
     "xxx..... o..x..o. o..x..o.",
     6,
     0,
     0,
     1,
     {3, 2, 0},
     kCMFirstDoubleMill,
     false,
     {}},
    {"MadeDoubleMillByTakingTheSwingPoint",
     "xxxo.... o..x..o. o..x..o.",
     6,
     0,
     0,
     "xxx..... o..x..o. o..x..o.",
     2,
     0,
     0,
     1,
     {3, 27, 0},
     kCMMadeDoubleMill,
     true,
     {11, 19, 0, 1, 2},
     {2}},
    {"DoubleMillCaptureElsewhereIsNone",
     "xxx..... o.ox..o. o..x..o.",
     6,
     0,
     0,
     "xxx..... o..x..o. o..x..o.",
     2,
     0,
     0,
     1,
     {10, 27, 0},
     kCMMadeDoubleMill,
     false,
     {}},
    {"BlockedMoveOutProtected",
     "ooo....x .x...... ........",
     4,
     7,
     6,
     "ooox...x .x...... ........",
     8,
     6,
     6,
     1,
     {24, 3, 0},
     kCMBlockedMoveOutProtected,
     true,
     {3}},
    {"BlockedOneOfTwoExitsIsNone",
     "ooo....x ........ ........",
     4,
     8,
     6,
     "ooox...x ........ ........",
     8,
     7,
     6,
     1,
     {24, 3, 0},
     kCMBlockedMoveOutProtected,
     false,
     {}},
    {"BlockedMoveInDoubleMill",
     "ooo..... x.xo.... x..o..x.",
     4,
     5,
     4,
     "ooox.... x.xo.... x..o..x.",
     8,
     4,
     4,
     1,
     {24, 3, 0},
     kCMBlockedMoveInDoubleMill,
     true,
     {3},
     {},
     "ooo..... x.xo.... x..o..x.",
     2,
     {25, 19, 0}},
    {"PlacedBesideTheSwingPointIsNone",
     "ooo..... x.xo.... x..o..x.",
     4,
     5,
     4,
     "ooo.x... x.xo.... x..o..x.",
     8,
     4,
     4,
     1,
     {24, 4, 0},
     kCMBlockedMoveInDoubleMill,
     false,
     {},
     {},
     "ooo..... x.xo.... x..o..x.",
     2,
     {25, 19, 0}},
    // After the computer's move.
    {"MakeMill",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xx...... ........ o...o...",
     4,
     7,
     7,
     2,
     {25, 20, 0},
     kCCMakeMill,
     true,
     {2}},
    {"MakeMillAfterTheComputersMillIsNone",
     "xx...... ........ oo......",
     8,
     7,
     8,
     "xx...... ........ ooo.....",
     4,
     7,
     7,
     2,
     {25, 18, 0},
     kCCMakeMill,
     false,
     {}},
    {"OppBlockedMill",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xxo..... ........ o.......",
     4,
     7,
     7,
     2,
     {25, 2, 0},
     kOMBlockedMill,
     true,
     {2}},
    {"OppPlacedElsewhereIsNone",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xx...... ........ o...o...",
     4,
     7,
     7,
     2,
     {25, 20, 0},
     kOMBlockedMill,
     false,
     {}},
    {"BlockMill",
     "x....... ........ o.......",
     8,
     8,
     8,
     "x....... ........ oo......",
     4,
     8,
     7,
     2,
     {25, 17, 0},
     kCCBlockMill,
     true,
     {18}},
    {"TwoMillsToBlockIsNone",
     "x....... ........ oo..o...",
     8,
     8,
     8,
     "x....... ........ oo..oo..",
     4,
     8,
     7,
     2,
     {25, 21, 0},
     kCCBlockMill,
     false,
     {}},
    {"OppMovedFromMill",
     "xx.x.x.. ........ ooo.o...",
     2,
     0,
     0,
     "xx.x.x.. ........ oo.oo...",
     1,
     0,
     0,
     2,
     {18, 19, 0},
     kOMMovedFromMill,
     true,
     {19}},
    {"OppMovedOutOfNoMillIsNone",
     "xx.x.x.. ........ oo..o...",
     2,
     0,
     0,
     "xx.x.x.. ........ oo...o..",
     1,
     0,
     0,
     2,
     {20, 21, 0},
     kOMMovedFromMill,
     false,
     {}},
    {"WinByBlock",
     "oxox.oxx ........ ........",
     2,
     0,
     0,
     "oxoxo.xx ........ ........",
     1,
     0,
     0,
     2,
     {5, 4, 0},
     kCCWinByBlock,
     true,
     {5}},
    {"NoManBesideTheLastExitIsNoWinByBlock",
     "oxox.o.x ......x. ........",
     2,
     0,
     0,
     "oxoxo..x ......x. ........",
     1,
     0,
     0,
     2,
     {5, 4, 0},
     kCCWinByBlock,
     false,
     {}},
    {"Make2InARow",
     "x....... ........ ........",
     8,
     8,
     9,
     "x....... ........ ....o...",
     4,
     8,
     8,
     2,
     {25, 20, 0},
     kCCMake2InARow,
     true,
     {1}},
    {"Make2InARowAfterTheComputersMillIsNone",
     "x....... ........ oo......",
     8,
     8,
     7,
     "x....... ........ ooo.....",
     10,
     8,
     6,
     2,
     {25, 18, 0},
     kCCMake2InARow,
     false,
     {}},
    {"BlockAndMakeMill",
     "xx.o.... ........ ........",
     8,
     7,
     8,
     "xx.oo... ........ ........",
     4,
     7,
     7,
     2,
     {25, 4, 0},
     kCCBlockAndMakeMill,
     true,
     {2}},
    {"MakeMillWithNothingToBlockIsNoBlockAndMake",
     "xx.o.... ........ ........",
     8,
     7,
     8,
     "xx.o.... ........ ....o...",
     4,
     7,
     7,
     2,
     {25, 20, 0},
     kCCBlockAndMakeMill,
     false,
     {}},
    {"BlockMillReform",
     ".o..x.x. .ox..... .o..x.o.",
     2,
     0,
     0,
     ".o..x.x. o.x..... .o..x.o.",
     1,
     0,
     0,
     2,
     {9, 8, 0},
     kCCBlockMillReform,
     true,
     {9}},
    {"NoChildManBesideTheVacatedPointIsNone",
     ".o..x.x. .o..x... .o..x.o.",
     2,
     0,
     0,
     ".o..x.x. o...x... .o..x.o.",
     1,
     0,
     0,
     2,
     {9, 8, 0},
     kCCBlockMillReform,
     false,
     {}},
    {"MakeFork1",
     "x.x..x.. .x...... ....o...",
     8,
     2,
     8,
     "x.x..x.. .x...... ....o.o.",
     4,
     2,
     7,
     2,
     {25, 22, 0},
     kCCMakeFork1,
     true,
     {3},
     {0, 1, 2, 3, 4}},
    {"MakeFork1WithOneManInHandIsNone",
     "x.x..x.. .x...... ....o...",
     8,
     1,
     8,
     "x.x..x.. .x...... ....o.o.",
     4,
     1,
     7,
     2,
     {25, 22, 0},
     kCCMakeFork1,
     false,
     {}},
    {"MoveOutMillOp1ToMill",
     "xxx..... ....x... oo..o...",
     2,
     0,
     0,
     "xxx..... ....x... oo.o....",
     1,
     0,
     0,
     2,
     {20, 19, 0},
     kCCMoveOutMillOp1ToMill,
     true,
     {18}},
    {"MoveOutWithoutAMillToLeaveIsNone",
     "xx...... ....x.x. oo..o...",
     2,
     0,
     0,
     "xx...... ....x.x. oo.o....",
     1,
     0,
     0,
     2,
     {20, 19, 0},
     kCCMoveOutMillOp1ToMill,
     false,
     {}},
    {"MoveInDoubleMill",
     "xxx.o... ...x.... o..x..o.",
     2,
     0,
     0,
     "xxx.o... ...x.... .o.x..o.",
     1,
     0,
     0,
     2,
     {16, 17, 0},
     kCCMoveInDoubleMill,
     true,
     {2},
     {},
     "xxx.o... ...x.... o..x..o.",
     1,
     {20, 19, 0}},
    {"MoveInDoubleMillWithTheSwingBlockedIsNone",
     "xxx.o... ...x.... o..x..o.",
     2,
     0,
     0,
     "xxxo.... ...x.... o..x..o.",
     1,
     0,
     0,
     2,
     {4, 3, 0},
     kCCMoveInDoubleMill,
     false,
     {},
     {},
     "xxx.o... ...x.... o..x..o.",
     1,
     {20, 19, 0}},
    {"BlockMoveOutProtected",
     "ooo.x..x .x...... o.......",
     2,
     0,
     0,
     "ooo.x..x .x...... .o......",
     1,
     0,
     0,
     2,
     {16, 17, 0},
     kCCBlockMoveOutProtected,
     true,
     {3}},
    {"OneExitLeftOpenIsNoLock",
     "ooo.x..x ..x..... o.......",
     2,
     0,
     0,
     "ooo.x..x ..x..... .o......",
     1,
     0,
     0,
     2,
     {16, 17, 0},
     kCCBlockMoveOutProtected,
     false,
     {}},
    {"DoubleMill1Move",
     "xxx..... ...x.... ....o...",
     8,
     5,
     8,
     "xxx..... ...x.... ....o.o.",
     4,
     5,
     7,
     2,
     {25, 22, 0},
     kCCDoubleMill1Move,
     true,
     {19}},
    {"DoubleMill1MoveWithTheSwingTakenIsNone",
     "xxx..... ...x.... ....o...",
     8,
     5,
     8,
     "xxxo.... ...x.... ....o...",
     4,
     5,
     7,
     2,
     {25, 3, 0},
     kCCDoubleMill1Move,
     false,
     {}},
    {"BlockDoubleMill",
     "ooo..... ........ x...x...",
     8,
     7,
     6,
     "ooo..... ...o.... x...x...",
     4,
     7,
     5,
     2,
     {25, 11, 0},
     kCCBlockDoubleMill,
     true,
     {19}},
    {"BlockDoubleMillWithTheSwingHeldIsNone",
     "ooox.... ........ x...x...",
     8,
     6,
     6,
     "ooox.... ...o.... x...x...",
     4,
     6,
     5,
     2,
     {25, 11, 0},
     kCCBlockDoubleMill,
     false,
     {}},
    {"BlockMoveInDoubleMill",
     "ooo.x... ...o.... x.o...x.",
     2,
     0,
     0,
     "ooo.x... ...o.... x..o..x.",
     1,
     0,
     0,
     2,
     {18, 19, 0},
     kCCBlockMoveInDoubleMill,
     true,
     {3}},
    {"NoChildManBesideTheSwingIsNone",
     "ooo..x.. ...o.... x.o...x.",
     2,
     0,
     0,
     "ooo..x.. ...o.... x..o..x.",
     1,
     0,
     0,
     2,
     {18, 19, 0},
     kCCBlockMoveInDoubleMill,
     false,
     {}},
    {"TookMillMaker",
     "xx.x.... ....x.x. ooo.....",
     10,
     0,
     0,
     "xx...... ....x.x. ooo.....",
     1,
     0,
     0,
     2,
     {3, 26, 0},
     kOMTookMillMaker,
     true,
     {3}},
    {"TookAManThatCouldNotCloseIsNone",
     "xx.x.... ....x.x. ooo.....",
     10,
     0,
     0,
     "xx.x.... ......x. ooo.....",
     1,
     0,
     0,
     2,
     {12, 26, 0},
     kOMTookMillMaker,
     false,
     {}},
    {"OppBlockedMillReform",
     ".x..x.o. .x...... x.o.o.o.",
     2,
     0,
     0,
     ".x..x.o. .x...... xo..o.o.",
     1,
     0,
     0,
     2,
     {18, 17, 0},
     kOMBlockedMillReform,
     true,
     {17},
     {},
     ".x..x.o. .x...... x.o.o.o.",
     1,
     {17, 16, 0}},
    {"OppMovedBesideTheVacatedPointIsNone",
     ".x..x.o. .x...... x.o.o.o.",
     2,
     0,
     0,
     ".x..x.o. .x...... x..oo.o.",
     1,
     0,
     0,
     2,
     {18, 19, 0},
     kOMBlockedMillReform,
     false,
     {},
     {},
     ".x..x.o. .x...... x.o.o.o.",
     1,
     {17, 16, 0}},
    {"OppFirstDoubleMill",
     "ooo..... x..o..x. x...o.x.",
     2,
     0,
     0,
     "ooo..... x..o..x. x..o..x.",
     1,
     0,
     0,
     2,
     {20, 19, 0},
     kOMFirstDoubleMill,
     true,
     {11, 19, 0, 1, 2},
     {2}},
    {"OppDoubleMillMoverBackFromTheSwingIsNone",
     "oo.o.... x..o..x. x..o..x.",
     2,
     0,
     0,
     "ooo..... x..o..x. x..o..x.",
     10,
     0,
     0,
     2,
     {3, 2, 0},
     kOMFirstDoubleMill,
     false,
     {}},
    {"OppMadeDoubleMillByTakingTheSwingPoint",
     "ooox.... x..o..x. x..o..x.",
     10,
     0,
     0,
     "ooo..... x..o..x. x..o..x.",
     1,
     0,
     0,
     2,
     {3, 26, 0},
     kOMMadeDoubleMill,
     true,
     {11, 19, 0, 1, 2},
     {2}},
    {"OppDoubleMillCaptureElsewhereIsNone",
     "ooo..... x.xo..x. x..o..x.",
     10,
     0,
     0,
     "ooo..... x..o..x. x..o..x.",
     1,
     0,
     0,
     2,
     {10, 26, 0},
     kOMMadeDoubleMill,
     false,
     {}},
    {"OppBlockedMoveOutProtected",
     "xxx.o..o .o...... x...o...",
     2,
     0,
     0,
     "xxxo...o .o...... x...o...",
     1,
     0,
     0,
     2,
     {4, 3, 0},
     kOMBlockedMoveOutProtected,
     true,
     {3}},
    {"OppBlockedOneOfTwoExitsIsNone",
     "xxx.o..o ..o..... x...o...",
     2,
     0,
     0,
     "xxxo...o ..o..... x...o...",
     1,
     0,
     0,
     2,
     {4, 3, 0},
     kOMBlockedMoveOutProtected,
     false,
     {}},
    {"OppBlockedMoveInDoubleMill",
     "xxx..... o.ox.... o..x..o.",
     8,
     4,
     5,
     "xxxo.... o.ox.... o..x..o.",
     4,
     4,
     4,
     2,
     {25, 3, 0},
     kOMBlockedMoveInDoubleMill,
     true,
     {3},
     {},
     "xxx..... o.ox.... o..x..o.",
     1,
     {24, 19, 0}},
    {"OppPlacedBesideTheSwingPointIsNone",
     "xxx..... o.ox.... o..x..o.",
     8,
     4,
     5,
     "xxx.o... o.ox.... o..x..o.",
     4,
     4,
     4,
     2,
     {25, 4, 0},
     kOMBlockedMoveInDoubleMill,
     false,
     {},
     {},
     "xxx..... o.ox.... o..x..o.",
     1,
     {24, 19, 0}},
};

// The level's 'teb ' lists the row's event alone, at chance 100, in the walk of the row's mover.
class CoachEventRows : public morris_test::MorrisModuleTest, public testing::WithParamInterface<CoachRow> {
protected:
    // With a single rule in the table the walk can only raise the row's event or nothing, so a
    // twin that wrongly raised some other event cannot hide behind a neighbouring rule.
    void AddResources(framework_testing::TResourceList& resources) override {
        const CoachRow& row = GetParam();
        // Uses side 1 directly because no coach exists yet when the resources are built. The test
        // body later asserts that ChildSide() is 1, which keeps this choice in step with the
        // ChildSide() comparisons made there.
        const int32_t selector = row.player == 1 ? kRuleTableASelector : kRuleTableBSelector;
        const std::vector<TTeachingRuleRecord> records = {RuleRecord(selector, OpenRule(row.eventId))};
        // The offset of 1 is the level; it has to match the StartGame(1) in the test, or the coach
        // would find no rule for the row.
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + 1}, WriteTeachingRuleTable(records)});
    }
};

// Checks each row twice: first by asking the event's own test function, then by running the walk
// over the level's rules. The two must agree, so a fault in the test and a fault in the rule
// lookup show up at different assertions.
TEST_P(CoachEventRows, TheTestAppliesOrNot) {
    const CoachRow& row = GetParam();
    Open();
    StartGame(1);
    // The coach exists only after StartGame, so it is fetched here and not before.
    T9mmAdvisor* coach = module->Advisor();
    ASSERT_NE(coach, nullptr);
    // The drawings make 'x' the child, and that holds only while the child is side 1; a different
    // side would make every expectation below meaningless, so the test stops here.
    ASSERT_EQ(coach->ChildSide(), 1);
    const T9mmPosition before = MakePosition(row.before, row.stateBefore, row.hand1Before, row.hand2Before);
    const T9mmPosition after = MakePosition(row.after, row.stateAfter, row.hand1After, row.hand2After);
    // Stays default constructed for rows with no earlier move. Such an analysis answers false to
    // its facts, so an event that depends on the earlier move has nothing to go on.
    T9mmPositionAnalysis previous;
    if (row.previousSide != 0)
        previous.Analyse(MakePosition(row.previous, row.stateBefore), row.previousSide, row.previousMove);
    // Hands the coach both boards, the move's message and the earlier analysis in one call. It
    // must come before either the event test or the walk, because both work from what is set here.
    coach->SetMove(before, after, T9mmGameMsg(row.stateAfter, k9mmMsgWholeMove, row.player, 0, row.move), previous);
    // Child and opponent events have separate test functions. Both answer with an integer, hence
    // the comparison with 1 and 0 below.
    const int32_t applies =
        row.player == coach->ChildSide() ? coach->TestChildEvent(row.eventId) : coach->TestOpponentEvent(row.eventId);
    EXPECT_EQ(applies, row.applies ? 1 : 0);
    if (row.applies) {
        // Must be read before the walk runs, so that these are the points left by the direct test
        // and not by the walk's own pass.
        EXPECT_EQ(ListOf(coach->ResultPoints()), row.points);
        EXPECT_EQ(ListOf(coach->ResultSecond()), row.second);
    }
    // The walk over the level's rules raises the event, with the same points, exactly when it applies.
    const T9mmAdviceEvent event =
        row.player == coach->ChildSide() ? coach->AdviseOnChildMove(row.move) : coach->AdviseOnOpponentMove(row.move);
    // The walk runs on the same SetMove as the direct test, so this also shows that testing an
    // event does not use up the move. A row that does not apply must give k9mmNoAdvice, not an
    // event with no points.
    EXPECT_EQ(event.mId, row.applies ? row.eventId : k9mmNoAdvice);
    if (row.applies) {
        EXPECT_EQ(event.mPoints, row.points);
        EXPECT_EQ(event.mSecondPoints, row.second);
    }
}

// Uses the row's name as the test's suffix, so a failure names the case instead of its index in
// the table.
INSTANTIATE_TEST_SUITE_P(Coach, CoachEventRows, testing::ValuesIn(kCoachRows),
                         [](const testing::TestParamInfo<CoachRow>& info) { return std::string(info.param.name); });

// ---- The facts ----------------------------------------------------------------------------------

TEST(CoachFacts, ADefaultAnalysisKnowsEveryFactFalse) {
    // A fresh analysis must report kFalse and not kUnknown: with no position behind it there is
    // nothing to work a fact out from, and callers may pass one when there was no earlier move.
    T9mmPositionAnalysis analysis;
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(analysis.Fact(n).status, T9mmPositionAnalysis::kFalse) << n;
    // Analysing a position resets the facts to kUnknown without working any of them out; each is
    // settled when its question is first asked.
    analysis.Analyse(MakePosition("xxx..... ........ ........", 2), 1, {24, 2, 0});
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(analysis.Fact(n).status, T9mmPositionAnalysis::kUnknown) << n;
    // The move comes from the hand (24), so no point on the board was vacated and no mill can have
    // been opened by leaving it.
    EXPECT_FALSE(analysis.OpenedClosableMill()) << "a placement leaves no point";
    // The question just asked has stored its answer in fact 1, which was kUnknown a few lines
    // earlier. Reading the fact before asking would still find kUnknown.
    EXPECT_EQ(analysis.Fact(1).status, T9mmPositionAnalysis::kFalse);
}

// A double mill of four men is no fact; the fifth man makes it one.
TEST(CoachFacts, ADoubleMillNeedsFiveMenOnTheBoard) {
    // x mill 0-1-2 and 3-4 waiting: 2 swings to... a man of the full mill steps out into the open two.
    T9mmPositionAnalysis four;
    four.Analyse(MakePosition("xxx.x... x....... ........", 2), 1, {24, 8, 0});
    T9mmPositionAnalysis five;
    five.Analyse(MakePosition("xxx.x... x......x ........", 2), 1, {24, 15, 0});
    const bool finderSees =
        T9mmMillFinder(MakePosition("xxx.x... x....... ........", 2), T9mmMillFinder::kDoubleMill, 1, -1).IsValid();
    EXPECT_FALSE(four.HasDoubleMill());
    EXPECT_EQ(five.HasDoubleMill(), finderSees);
}

TEST(CoachFacts, CanCloseMillNowNamesTheFirstClosingTarget) {
    T9mmPositionAnalysis analysis;
    // The position is analysed for the computer's placement on 20, yet the question that follows
    // is about side 1, the child, who now has the turn. The child's men on 0 and 1 and its 7 men
    // in hand make point 2 the closing target.
    analysis.Analyse(MakePosition("xx...... ........ o...o...", 4, 7, 7), 2, {25, 20, 0});
    EXPECT_TRUE(analysis.CanCloseMillNow(1));
    // Fact 2 holds the target only because CanCloseMillNow was asked first; the points are filled
    // in along with the answer.
    EXPECT_EQ(ListOf(analysis.Fact(2).first), std::vector<int32_t>{2});
    T9mmPositionAnalysis blocked;
    // Same pair on 0 and 1, but the computer has placed on 2. No other line holds two child's men,
    // so there is nothing left to close.
    blocked.Analyse(MakePosition("xxo..... ........ o.......", 4, 7, 7), 2, {25, 2, 0});
    EXPECT_FALSE(blocked.CanCloseMillNow(1));
}

// ---- The walks ----------------------------------------------------------------------------------

// Table A: kCMBlockedMill (game flag 0) then kCMMovedFromMill; table B: kCCMakeMill (game flag 1)
// then kOMBlockedMill.
class CoachWalk : public morris_test::MorrisModuleTest {
protected:
    // Each table gets one rule with the game flag set and one without, so a single resource serves
    // both the ordinary walks and the walk that is limited to flagged rules.
    void AddResources(framework_testing::TResourceList& resources) override {
        TRule blocked = OpenRule(kCMBlockedMill, 0);
        TRule moved = OpenRule(kCMMovedFromMill, 1);
        moved.mGameFlag = 1;
        TRule make = OpenRule(kCCMakeMill, 0);
        make.mGameFlag = 1;
        TRule oppBlocked = OpenRule(kOMBlockedMill, 1);
        const std::vector<TTeachingRuleRecord> records = {
            RuleRecord(kRuleTableASelector, blocked), RuleRecord(kRuleTableASelector, moved),
            RuleRecord(kRuleTableBSelector, make), RuleRecord(kRuleTableBSelector, oppBlocked)};
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + 1}, WriteTeachingRuleTable(records)});
    }
    // Records what the coach announces. The id and points are copied out of the event during the
    // call, so the assertions do not depend on the pointer staying valid; entry n of one list
    // belongs to entry n of the other.
    struct Heard : TListenerOf<const T9mmAdviceEvent*> {
        void Notify(const T9mmAdviceEvent* event) override {
            ids.push_back(event->mId);
            points.push_back(event->mPoints);
        }
        std::vector<int32_t> ids;
        std::vector<std::vector<int32_t>> points;
    } heard;
};

// Follows a real move from the position to the listener: the attached position tells the coach of
// the move, which only marks it pending, and AnalyseNow then walks the rules and announces the
// result.
TEST_F(CoachWalk, TheChildsBlockIsAnnouncedOnceWithItsPoint) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    EXPECT_EQ(coach.AnalyseNow(), 0) << "nothing is pending";
    // Drawn before the coach is attached, so the board it attaches to is already the one the child
    // moves on.
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    ASSERT_EQ(Position().TryMove({24, 2, 0}, 1), 1);
    // Nothing has been called on the coach since the move; it became pending through the
    // attachment alone.
    EXPECT_TRUE(coach.IsPending());
    EXPECT_EQ(coach.AnalyseNow(), 1);
    EXPECT_FALSE(coach.IsPending());
    // The first call consumed the pending move, so a repeated call must not announce it again. The
    // single id expected below confirms this.
    EXPECT_EQ(coach.AnalyseNow(), 0);
    EXPECT_EQ(heard.ids, std::vector<int32_t>{kCMBlockedMill});
    EXPECT_EQ(heard.points, std::vector<std::vector<int32_t>>{{2}});
}

TEST_F(CoachWalk, RejectedAndPartialMovesLeaveNothingPending) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    // Point 0 already holds a computer's man, so the move is refused with 0 and the coach must not
    // hear of it as a move.
    EXPECT_EQ(Position().TryMove({24, 0, 0}, 1), 0) << "occupied";
    EXPECT_FALSE(coach.IsPending());
    // The target is not a board point and the result is deliberately not checked; what matters is
    // that a move which is not yet whole leaves nothing for the coach to analyse.
    Position().TryMove({24, 28, 1}, 1);
    EXPECT_FALSE(coach.IsPending());
}

TEST_F(CoachWalk, TheFirstOptionKeepsOnlyRulesWithAGameFlag) {
    Open();
    // The last argument is the option under test; the other tests leave it at its default.
    StartGame(1, 0, 0, 1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    // The child blocks (flag 0: silent) and the computer then leaves the child a mill to close
    // (flag 1: spoken).
    coach.SetMove(MakePosition("oo...... ........ ........", 4, 8, 7), MakePosition("oox..... ........ ........", 8, 7, 7),
                  T9mmGameMsg(8, k9mmMsgWholeMove, 1, 0, {24, 2, 0}), T9mmPositionAnalysis());
    // The same block is announced in TheChildsBlockIsAnnouncedOnceWithItsPoint, so the silence
    // here comes from the option and the rule's clear game flag, not from the position.
    EXPECT_EQ(coach.AdviseOnChildMove({24, 2, 0}).mId, k9mmNoAdvice);
    // The computer places on 20 and leaves the child's pair on 0 and 1 open at 2. That raises
    // kCCMakeMill, whose rule has the flag set, and does not raise kOMBlockedMill, since point 2
    // stays empty.
    coach.SetMove(MakePosition("xx...... ........ o.......", 8, 7, 8), MakePosition("xx...... ........ o...o...", 4, 7, 7),
                  T9mmGameMsg(4, k9mmMsgWholeMove, 2, 0, {25, 20, 0}), T9mmPositionAnalysis());
    const T9mmAdviceEvent event = coach.AdviseOnOpponentMove({25, 20, 0});
    EXPECT_EQ(event.mId, kCCMakeMill);
    EXPECT_EQ(event.mPoints, std::vector<int32_t>{2});
}

TEST_F(CoachWalk, AMoveThatEndsTheGameRaisesNothing) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    // Carries the very block that is announced in an ordinary game, so only the winning state in
    // the message can account for the silence.
    T9mmGameMsg won(k9mmPlayer1Won, k9mmMsgWholeMove, 1, 0, {24, 2, 0});
    // Delivered straight to the coach, because playing the move on this board would not end the
    // game.
    coach.OnMove(won);
    EXPECT_EQ(coach.AnalyseNow(), 0);
    EXPECT_TRUE(heard.ids.empty());
}

// The game makes the coach when the options start a game for one player (or a saved one-player
// game is loaded), not when the screen opens; and the teacher posts what it announces.
TEST_F(CoachWalk, TheGameMakesTheCoachForOnePlayerAndTheTeacherPostsItsAdvice) {
    Open();
    EXPECT_EQ(module->Advisor(), nullptr) << "the first visit opens the options panel without a coach";
    // The same level with the second argument set is not a one-player game, so starting it must
    // not create a coach either.
    StartGame(1, 1);
    EXPECT_EQ(module->Advisor(), nullptr);
    StartGame(1);
    // Stops the test on null, because the coach is dereferenced on the next line.
    ASSERT_NE(module->Advisor(), nullptr);
    T9mmAdvisor& coach = *module->Advisor();
    // Announced directly, without a position or a rule walk, so that only the path from the
    // announcement to the posted event is tested.
    coach.Announce(T9mmAdviceEvent(kCMBlockedMill, 0));
    // Gives the module time to deliver what the teacher posted before the recorder is asked.
    Run(100);
    EXPECT_TRUE(recorder->Saw(kCMBlockedMill));
}

// A film offer carries its film to the play pane, so that the prompt the board's answer starts
// shows and plays that film; other advice leaves the choice alone.
class CoachFilmOffer : public morris_test::MorrisModuleTest {
protected:
    void AddResources(framework_testing::TResourceList& resources) override {
        // Only the ids matter here. Both films offered below, 7003 and 7005, are in the list, and
        // neither is its first entry, so a choice that merely fell back to the first film would
        // show as 7000.
        std::vector<TVideoEntry> videos(3);
        videos[0].id = 7000;
        videos[1].id = 7003;
        videos[2].id = 7005;
        resources.push_back({{kVideoListType, kVideoListId}, EncodeVideoList(videos, true)});
    }
};

TEST_F(CoachFilmOffer, TheOfferedFilmIsThePanesChoice) {
    Open();
    StartGame(1);
    ASSERT_NE(module->Advisor(), nullptr);
    ASSERT_NE(module->PlayPane(), nullptr);
    T9mmAdvisor& coach = *module->Advisor();
    // The rows build on each other and must stay in this order. The first offer sets 7003; the
    // second event carries 7005 but is no film offer, so 7003 must remain; the third offers the
    // same 7005 as a film and the choice changes. The second and third rows together show that the
    // event id decides, not the value.
    const struct {
        int32_t event;
        int32_t value;
        int32_t chosen;
    } rows[] = {{kCCPlayMovie, 7003, 7003}, {kCMBlockedMill, 7005, 7003}, {kCCPlayMovie, 7005, 7005}};
    for (const auto& row : rows) {
        coach.Announce(T9mmAdviceEvent(row.event, row.value));
        // Read with no Run after the announcement, so the pane must have its film by the time
        // Announce returns.
        EXPECT_EQ(module->PlayPane()->ChosenVideo(), row.chosen) << "event " << row.event << " with " << row.value;
    }
}

} // namespace t9mm_advisor_test
