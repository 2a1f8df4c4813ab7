// The name lists: counts per game (so a regenerated table that lost or doubled a block shows),
// lookups across the shapes of the tables, and refilling when another screen opens.

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected size: opening game must leave exactly count pairs in the list that names points at.
// The pointer is to a global list, so a row stores only an address and the size is read after the
// tables have been built for that row.
struct CountCase {
    int32_t game;
    // Only a label for the failure message, since a count that is off would not tell which list it
    // came from.
    const char* list;
    const CEnumNameList* names;
    int32_t count;
};

// Hand-counted: events are kNilEvent + 49 common + the game's own; responses are the no-prerequisite
// entry + every block; the codes add one default-click code per character; VIN names are a full
// name and an initial per VIN (the Morris board has three initials).
const CountCase kCounts[] = {
    {kEnumGame9mm, "event names", &gEventNames, 1 + 49 + 89},
    {kEnumGame9mm, "event short names", &gEventShortNames, 1 + 49 + 89},
    {kEnumGame9mm, "response names", &gResponseNames, 1 + 88 + 54 + 33 + 39 + 44 + 41},
    {kEnumGame9mm, "response codes", &gResponseCodes, 1 + 5 + 88 + 54 + 33 + 39 + 44 + 41},
    {kEnumGame9mm, "VIN names", &gVINNames, 15},
    {kEnumGame9mm, "move kinds", &gMoveKindNames, 5},
    {kEnumGame9mm, "game states", &gGameStateNames, 11},
    {kEnumGame9mm, "board locations", &gBoardLocationNames, 29},
    {kEnumGameMancala, "event names", &gEventNames, 1 + 49 + 53},
    {kEnumGameMancala, "response names", &gResponseNames, 1 + 41 + 82 + 37 + 37 + 38 + 22},
    {kEnumGameMancala, "response codes", &gResponseCodes, 1 + 5 + 41 + 82 + 37 + 37 + 38 + 22},
    {kEnumGameMancala, "VIN names", &gVINNames, 13},
    {kEnumGameMancala, "move kinds", &gMoveKindNames, 7},
    {kEnumGameMancala, "game states", &gGameStateNames, 4},
    {kEnumGameMancala, "board locations", &gBoardLocationNames, 15},
    {kEnumGameGomoku, "event names", &gEventNames, 1 + 49 + 25},
    {kEnumGameGomoku, "response names", &gResponseNames, 1 + 35 + 37 + 37 + 66 + 37 + 23},
    {kEnumGameGomoku, "response codes", &gResponseCodes, 1 + 5 + 35 + 37 + 37 + 66 + 37 + 23},
    {kEnumGameGomoku, "VIN names", &gVINNames, 13},
    {kEnumGameGomoku, "move kinds", &gMoveKindNames, 3},
    {kEnumGameGomoku, "game states", &gGameStateNames, 3},
    {kEnumGameGomoku, "board locations", &gBoardLocationNames, 1},
};

// Neighbouring rows mostly share a game, so the same tables are rebuilt many times in a row. A
// build that added to the old pairs would fail at the second row: Morris events would number 278
// instead of 1 + 49 + 89 = 139.
TEST(EnumNameTables, EveryListHasTheCountOfItsGame) {
    for (const CountCase& c : kCounts) {
        BuildEnumNameTables(c.game);
        EXPECT_EQ(c.names->Count(), c.count) << "game " << c.game << ", " << c.list;
        // From here on the sizes are the same for all three games, so they are fixed numbers here
        // instead of rows in the table.
        EXPECT_EQ(gTraceVerbNames.Count(), 32);
        EXPECT_EQ(gEventClassNames.Count(), 7);
        EXPECT_EQ(gPlayerModeNames.Count(), 3);
        EXPECT_EQ(gMessagePhaseNames.Count(), 3);
        EXPECT_EQ(gOnOffOnlyNames.Count(), 3);
        EXPECT_EQ(gEnumNameTablesBuilt, 1);
    }
}

// One expected lookup. A value means something only together with its game and list, as the same
// number can name different things elsewhere; expected is kEnumNotFound where the list must not
// know the value.
struct LookupCase {
    int32_t game;
    const CEnumNameList* names;
    int32_t value;
    const char* expected;
};

// Rows pick the irregular spots: first and last entries, skipped code numbers, short names that
// keep their k, and values with no name. When ids or codes are regenerated, a shifted block shows
// here even if its count still matches.
const LookupCase kLookups[] = {
    {kEnumGame9mm, &gTraceVerbNames, 1, "NewEvent"},
    {kEnumGame9mm, &gTraceVerbNames, 32, "SetRandomClickResponse"},
    {kEnumGame9mm, &gVINNames, 1, "Maiden"}, // the full name comes before the initial
    {kEnumGame9mm, &gVINNames, 6, "Board"},
    {kEnumGameMancala, &gVINNames, 16, "Expert Helper"},
    {kEnumGame9mm, &gEventClassNames, 3, "Game"},
    {kEnumGameMancala, &gEventClassNames, 3, "Game"},
    {kEnumGameGomoku, &gEventClassNames, 3, "Game"},
    {kEnumGame9mm, &gEventNames, kNilEvent, "kNilEvent"},
    {kEnumGame9mm, &gEventShortNames, kNilEvent, "Nil Event"},
    {kEnumGame9mm, &gEventShortNames, kSGOppMovesFirst, "kSGOppMovesFirst"}, // keeps its k
    {kEnumGame9mm, &gEventShortNames, kEMNoGame, "EMNoGame"},
    {kEnumGame9mm, &gEventNames, kMMClickOwn, "kMMClickOwn"},
    {kEnumGame9mm, &gEventShortNames, kMM2PClickOppMill, "MM2PClickOppMill"},
    {kEnumGameMancala, &gEventShortNames, kGO2PPlayer2SideEmpty, "GO2PPlayer2SideEmpty"},
    {kEnumGameGomoku, &gEventNames, kCMAddedToBoundedLine, "kCMAddedToBoundedLine"},
    {kEnumGame9mm, &gEventNames, 2147483646, kEnumNotFound}, // the placeholder event has no name
    {kEnumGame9mm, &gResponseNames, kNoPrereqResponse, "NoPrereqResponse"},
    {kEnumGame9mm, &gResponseCodes, kNoPrereqResponse, "NoPrereqResponse"},
    {kEnumGame9mm, &gResponseNames, k9mmAlbGreeting1, "k9mmAlbGreeting1"},
    {kEnumGame9mm, &gResponseCodes, k9mmAlbExcited1, "AE1"},
    {kEnumGame9mm, &gResponseCodes, k9mmAlbGreeting1, "A1"},
    {kEnumGame9mm, &gResponseCodes, k9mmAlbMoviePrompt, "AM"},
    {kEnumGame9mm, &gResponseCodes, k9mmAlbL2BlinkPlayer2Won, "A83"},
    {kEnumGame9mm, &gResponseCodes, k9mmVikingBored1, "V3"},       // V2 and V4 are skipped
    {kEnumGame9mm, &gResponseCodes, k9mmFaceIWillPlayFirst, "F7"}, // F5 and F6 are skipped
    {kEnumGame9mm, &gResponseCodes, k9mmBoardDoNothing, "Nothing"},
    {kEnumGame9mm, &gResponseCodes, k9mmBoardHiliteOppsMoveablePieceInDoubleMill, "S40"},
    {kEnumGame9mm, &gBoardLocationNames, 23, "slot23"},
    {kEnumGame9mm, &gGameStateNames, 4, "Player 1 Place"},
    {kEnumGame9mm, &gMoveKindNames, 6, "Lift Move"},
    {kEnumGameMancala, &gResponseCodes, kMancalaHyenaMoviePrompt, "HM"},
    {kEnumGameMancala, &gResponseCodes, kMancalaExpertHelperRandomClick1, "E27"},
    {kEnumGameMancala, &gResponseNames, kMancalaBoardSecondOrderHilite, "kMancalaBoardSecondOrderHilite"},
    {kEnumGameMancala, &gBoardLocationNames, 13, "Player 2 Store"},
    {kEnumGameMancala, &gBoardLocationNames, 7, "slot 7"},
    {kEnumGameMancala, &gGameStateNames, 12, "Distributing"},
    {kEnumGameMancala, &gMoveKindNames, 10, "Capture Drop Move"},
    {kEnumGameGomoku, &gResponseCodes, kGomMonMoviePrompt, "MM"},
    {kEnumGameGomoku, &gResponseCodes, kGomMonBlockOrOppCanMake5InRow, "M61"},
    {kEnumGameGomoku, &gResponseCodes, kGomTrtFrustrated, "T32"},
    {kEnumGameGomoku, &gBoardLocationNames, 28, "bogus"},
    {kEnumGameGomoku, &gBoardLocationNames, 0, kEnumNotFound},
    {kEnumGameGomoku, &gMessagePhaseNames, 2, "End"},
    {kEnumGameGomoku, &gOnOffOnlyNames, 2, "Only"},
    {kEnumGameGomoku, &gPlayerModeNames, 2, "2Player"},
};

TEST(EnumNameTables, LookupsFindTheFirstPairOfEachValue) {
    for (const LookupCase& c : kLookups) {
        BuildEnumNameTables(c.game);
        // Compares the text, not the pointers. Where a value has several pairs the first one added
        // wins, so the order of appending matters: VIN 1 of the Morris game must give "Maiden" and
        // not its initial.
        EXPECT_STREQ(c.names->Lookup(c.value), c.expected) << "game " << c.game << ", value " << c.value;
    }
}

// Nothing is cleared by hand between the two builds, so the second build itself has to drop the
// names of the first game.
TEST(EnumNameTables, AnotherGameReplacesTheNamesOfTheFirst) {
    BuildEnumNameTables(kEnumGameMancala);
    EXPECT_STREQ(gEventShortNames.Lookup(kSGClickOppSide), "SGClickOppSide");
    BuildEnumNameTables(kEnumGameGomoku);
    EXPECT_STREQ(gEventShortNames.Lookup(kSGClickOppSide), kEnumNotFound);
    // Ids of different games overlap: 100001 is a Morris event and a Gomoku response.
    EXPECT_STREQ(gResponseNames.Lookup(100001), "kGomSamExcitedPrompt1");
    // The same number was just found among the responses. Events and responses must therefore stay
    // in separate lists, or one would answer for the other.
    EXPECT_STREQ(gEventNames.Lookup(100001), kEnumNotFound);
}

TEST(EnumNameTables, OpeningTheSameGameTwiceKeepsOneCopy) {
    BuildEnumNameTables(kEnumGame9mm);
    BuildEnumNameTables(kEnumGame9mm);
    EXPECT_EQ(gTraceVerbNames.Count(), 32);
    // The sum 1 + 88 + 54 + 33 + 39 + 44 + 41 from the count table; a second copy would make it
    // 600.
    EXPECT_EQ(gResponseNames.Count(), 300);
    EXPECT_EQ(gEventClassNames.Count(), 7);
}

// 7 is none of the three game ids used above. The trace verbs do not depend on the game and are
// filled in regardless, yet they too must be replaced on the second call, giving 32 and not 64.
TEST(EnumNameTables, UnknownGameLeavesOnlyTheTraceVerbsAndTheyDoNotPileUp) {
    BuildEnumNameTables(7);
    BuildEnumNameTables(7);
    EXPECT_EQ(gTraceVerbNames.Count(), 32);
    EXPECT_EQ(gEventNames.Count(), 0);
    // The flag stays 0 although the trace verbs are present, so it tells that a game's tables were
    // built, not that every list is empty.
    EXPECT_EQ(gEnumNameTablesBuilt, 0);
}

TEST(EnumNameList, AppendCopiesTheNameAndClearEmpties) {
    CEnumNameList list;
    std::string name = "First";
    EXPECT_EQ(list.Append(5, name.c_str()), 1);
    // A repeated value is accepted and kept as a further pair. The result is 1 again, so it is
    // neither a running count nor an index.
    EXPECT_EQ(list.Append(5, "Second"), 1);
    // The caller's buffer changes after the append. The list must hold its own copy of the text,
    // so callers may pass temporary strings.
    name = "changed";
    EXPECT_STREQ(list.Lookup(5), "First");
    // An unknown value gives the kEnumNotFound text.
    EXPECT_STREQ(list.Lookup(6), kEnumNotFound);
    // Counts pairs, not distinct values: both entries for 5 are included.
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_STREQ(list.Lookup(5), kEnumNotFound);
    EXPECT_EQ(list.Append(1, "again"), 1); // usable after clearing
    EXPECT_STREQ(list.Lookup(1), "again");
}

} // namespace
