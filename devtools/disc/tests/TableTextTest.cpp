/*
 * Checks the compiler that turns table text into binary resources. A test compiles a short text
 * against a small fixed list of names, finds a resource by its type and id, and reads it back with
 * the entities' own decoders or compares its bytes. Faulty texts must raise an error that gives
 * the path, the line and the reason. The last tests cover what a failed file leaves in the set and
 * the full list of names taken from the game code.
 */
#include "devtools/disc/TableText.h"

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VINTables.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// The few names the texts below may use. Any other spelling is unknown to the compiler, which is
// what the misspelt kSGDialgo case relies on.
disc::TEnumNames Names() {
    disc::TEnumNames names;
    names.Add("kSGDialog", 11);
    names.Add("kOTOppPlacePiece", 20);
    names.Add("k9mmBoardClearBoard", 1005017);
    names.Add("k9mmBoardOppPlace", 1005014);
    return names;
}

// Compiles into a fresh set. The path is what errors and animation references quote, and an error
// passes straight through to the caller.
disc::TTableSet Compile(const std::string& text) {
    disc::TTableSet set;
    disc::CompileTables(text, "disc/test/t.tables", Names(), set);
    return set;
}

// The result points into the set, so the set must outlive it and gain no resources meanwhile. It
// is null when nothing matches, and several tests use it unchecked because the table must be
// there.
const disc::TTableResource* Find(const disc::TTableSet& set, uint32_t type, int32_t id) {
    for (const auto& r : set.resources) {
        if (r.type == type && r.id == id)
            return &r;
    }
    return nullptr;
}

TEST(DiscTableText, EventTablesGoToEveryLevelAndReadBackThroughTheVINDecoder) {
    // The first record gives no options and so shows the defaults; the second sets every option.
    // Events and responses may be written as names or numbers: 1005014 is a number here, while
    // after= takes a name.
    const auto set = Compile("table TER vin=6 game=morris levels=1-10\n"
                             "kSGDialog k9mmBoardClearBoard\n"
                             "kOTOppPlacePiece 1005014 mask=3 weight=5 share=20 exclusive=1 extra=9 group=4 vom=2 start=1 "
                             "delay=300 advisor=1 after=k9mmBoardClearBoard\n");
    // One table in the text becomes ten resources, one for each level from 1 to 10, all with the
    // same records.
    for (int16_t level = 1; level <= 10; ++level) {
        const auto* table = Find(set, 'TER ', LevelTableId(6, 0, level));
        ASSERT_NE(table, nullptr) << level;
        const auto records = DecodeEventResponseTable(table->bytes, true);
        ASSERT_TRUE(records.has_value());
        ASSERT_EQ(records->size(), 2u);
        const CEventResponse& a = (*records)[0];
        EXPECT_EQ(a.mEventId, 11);
        EXPECT_EQ(a.mResponseId, 1005017);
        // With no options a response has mask 1, weight 1 and no response it must follow.
        EXPECT_EQ(a.mSequenceMask, 1);
        EXPECT_EQ(a.mWeight, 1);
        EXPECT_EQ(a.mPrerequisiteId, kNoResponseId);
        const CEventResponse& b = (*records)[1];
        EXPECT_EQ(b.mEventId, 20);
        EXPECT_EQ(b.mResponseId, 1005014);
        EXPECT_EQ(b.mSequenceMask, 3);
        EXPECT_EQ(b.mWeight, 5);
        EXPECT_EQ(b.mShare, 20);
        EXPECT_EQ(b.mExclusiveUnits, 1);
        EXPECT_EQ(b.mExtraValue, 9);
        EXPECT_EQ(b.mGroupMask, 4);
        EXPECT_EQ(b.mVOMFlagCondition, 2);
        EXPECT_EQ(b.mStartMode, 1);
        EXPECT_EQ(b.mStartDelay, 300);
        EXPECT_EQ(b.mAdvisorFlag, 1);
        EXPECT_EQ(b.mPrerequisiteId, 1005017);
    }
    EXPECT_EQ(set.eventTables.size(), 10u);
}

TEST(DiscTableText, CharacterTablesReadBackThroughTheVINDecoders) {
    // Five tables in one text: each record belongs to the nearest table line above it, and a new
    // table line ends the one before.
    const auto set = Compile("table TRR vin=2 game=morris\n"
                             "5 delay=20000 range=10000 due=7 share=30 exclusive=2 extra=4\n"
                             "table TRC vin=2 game=morris\n"
                             "6 chance=60\n7 chance=40 share=10\n"
                             "table TLP vin=2 game=morris\n"
                             "5 1-1 12010,12011|12012\n"
                             "table TTR vin=2 game=morris\n"
                             "1-2 12020,12021\n"
                             "table TCR vin=2 game=morris levels=1-8\n"
                             "kSGDialog 1005017 8 weight=3\n");
    // The id depends on the kind of table: TRR and TRC use VINTableId, TLP and TTR use
    // PoseTableId, and TCR, which is given by level, uses LevelTableId.
    const auto randoms = DecodeRandomActionTable(Find(set, 'TRR ', VINTableId(2, 0))->bytes, true);
    ASSERT_TRUE(randoms && randoms->size() == 1);
    EXPECT_EQ((*randoms)[0].mResponseId, 5);
    EXPECT_EQ((*randoms)[0].mBaseDelay, 20000);
    EXPECT_EQ((*randoms)[0].mRandomRange, 10000);
    EXPECT_EQ((*randoms)[0].mDueTime, 7);
    EXPECT_EQ((*randoms)[0].mShare, 30);
    EXPECT_EQ((*randoms)[0].mExclusiveUnits, 2);
    EXPECT_EQ((*randoms)[0].mExtraValue, 4);
    const auto clicks = DecodeClickTable(Find(set, 'TRC ', VINTableId(2, 0))->bytes, true);
    ASSERT_TRUE(clicks && clicks->size() == 2);
    EXPECT_EQ((*clicks)[1].mChance, 40);
    EXPECT_EQ((*clicks)[1].mShare, 10);
    const auto poses = DecodePoseAnimationTable(Find(set, 'TLP ', PoseTableId(2, 0))->bytes, true);
    ASSERT_TRUE(poses && poses->size() == 1);
    const CVINPoseAnimation& pose = (*poses)[0].mAnimation;
    EXPECT_EQ((*poses)[0].mResponseId, 5);
    // The bar parts sequences and the comma parts animations within one. 12010,12011|12012 is
    // therefore two sequences, the first of two animations and the last of one.
    ASSERT_EQ(pose.mSequences.Count(), 2);
    EXPECT_EQ(pose.mSequences.Head()->value.Count(), 2);
    EXPECT_EQ(pose.mSequences.Head()->value.Head()->value, 12010);
    EXPECT_EQ(pose.mSequences.Last()->value.Head()->value, 12012);
    const auto transitions = DecodeTransitionTable(Find(set, 'TTR ', PoseTableId(2, 0))->bytes, true);
    ASSERT_TRUE(transitions && transitions->size() == 1);
    EXPECT_EQ((*transitions)[0].mKey, CVINTransitionKey(1, 2));
    EXPECT_EQ((*transitions)[0].mAnimations.Count(), 2);
    // Level 8 is the end of the range 1-8, so this also shows that the last level is included.
    const auto reactions = DecodeReactionTable(Find(set, 'TCR ', LevelTableId(2, 0, 8))->bytes, true);
    ASSERT_TRUE(reactions && reactions->size() == 1);
    EXPECT_EQ((*reactions)[0].mTriggerResponseId, 1005017);
    EXPECT_EQ((*reactions)[0].mResponseId, 8);
    EXPECT_EQ((*reactions)[0].mWeight, 3);
    // Every 'ANIM' the pose tables name is kept with its line for the builder's check.
    ASSERT_EQ(set.animReferences.size(), 5u);
    EXPECT_EQ(set.animReferences[0].animId, 12010);
    EXPECT_EQ(set.animReferences[0].place.Text(), "disc/test/t.tables:7");
}

TEST(DiscTableText, CataloguesAreWrittenBigEndianWithZeroPaddedTitles) {
    const auto set =
        Compile("table vib id=7100\n7000 \"A ball\"\n7005 \"Leaves\"\ntable blb id=9000\n3 7005\ntable blb id=23200\n");
    const auto& vib = Find(set, 'vib ', 7100)->bytes;
    // A count of 4 bytes, then 516 bytes a record: 4 for the id and 512 for the title. Two records
    // make 1036 bytes.
    ASSERT_EQ(vib.size(), 4u + 2 * 516);
    // The count is big-endian, so its lowest byte comes last and holds the 2.
    EXPECT_EQ(vib[3], 2);
    EXPECT_EQ((vib[4] << 24) | (vib[5] << 16) | (vib[6] << 8) | vib[7], 7000);
    // The string is read up to the first zero byte, so this works only because the title is
    // followed by padding.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&vib[8])), "A ball");
    // Byte 519 is the last one of the first record, so the padding runs to the end of the title.
    EXPECT_EQ(vib[4 + 515], 0);
    const auto& blb = Find(set, 'blb ', 9000)->bytes;
    // The count 1 comes first, then level 3 in two bytes; the record ends with 7005, which is
    // 0x1B5D.
    EXPECT_EQ(blb, (std::vector<uint8_t>{0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0x1B, 0x5D}));
    // A table line with no records under it is valid and gives a count of zero and nothing else.
    EXPECT_EQ(Find(set, 'blb ', 23200)->bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
}

struct BadCase {
    const char* text;
    const char* message; // what the error must say, after "disc/test/t.tables:<line>: "
    int line;
};

class DiscTableTextErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(DiscTableTextErrors, NameTheFileTheLineAndTheFault) {
    const BadCase& c = GetParam();
    try {
        Compile(c.text);
        ADD_FAILURE() << "accepted: " << c.text;
    } catch (const CUserException& e) {
        const std::string expected = "disc/test/t.tables:" + std::to_string(c.line) + ": " + c.message;
        // Only the start is compared, so a case may leave off the end of a long message, as the
        // one for the key colour does in the middle of the list of known keys.
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
}

// The lines before the faulty one are valid, so the error can only come from the line named. A
// fault in a total is put on the line that breaks it: chances of 60 and 41 are each within 1..100,
// but the second brings the sum to 101.
INSTANTIATE_TEST_SUITE_P(
    Lines, DiscTableTextErrors,
    ::testing::Values(
        BadCase{"kSGDialog k9mmBoardClearBoard\n", "a record before the first \"table\" line", 1},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialgo k9mmBoardClearBoard\n", "unknown event name \"kSGDialgo\"", 2},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog k9mmBoardClearBoard weight=0\n",
                "weight 0 must be greater than 0", 2},
        BadCase{"table TER vin=6 game=morris levels=1\n\n# c\nkSGDialog k9mmBoardClearBoard mask=0\n",
                "sequence mask 0: the response could never take a position", 4},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog 1005017 after=1005014\n",
                "a response that must follow another cannot take only the first position (mask 1)", 2},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog 1205005\n",
                "response 1205005 is outside Board's block 1005001-1005041", 2},
        BadCase{"table TER vin=1 game=morris levels=1-6\n", "Maiden plays levels 1-5, not 1-6", 1},
        BadCase{"table TER vin=12 game=morris levels=1\n", "game morris has no VIN 12", 1},
        BadCase{"table TER vin=6 game=chess levels=1\n", "unknown game \"chess\" (morris, mancala or gomoku)", 1},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog k9mmBoardClearBoard vom=3\n", "vom must be 0, 1 or 2", 2},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog k9mmBoardClearBoard colour=3\n",
                "unknown key \"colour\" (known: mask, weight", 2},
        BadCase{"table TER vin=6 game=morris levels=1\nkSGDialog\n", "expected <event> <response> [key=value ...]", 2},
        BadCase{"table TRC vin=2 game=morris\n5 chance=101\n", "chance 101 is outside 1..100", 2},
        BadCase{"table TRC vin=2 game=morris\n5 chance=60\n6 chance=41\n", "the click chances add up to 101, more than 100", 3},
        BadCase{"table TRR vin=2 game=morris\n5 delay=100\n", "an idle action needs delay= and range=", 2},
        BadCase{"table TLP vin=2 game=morris\n5 1 12010\n", "poses \"1\" are not of the form <from>-<to>", 2},
        BadCase{"table TLP vin=2 game=morris\n5 1-1 12010 weight=2\n", "unknown key \"weight\" (this line takes none)", 2},
        BadCase{"table TRR vin=2 game=morris\n5 delay=100 range=10 share=x\n", "share \"x\" is not a 32-bit decimal number", 2},
        BadCase{"table TER vin=6 game=morris\n", "the table needs vin=, game= and levels=", 1},
        BadCase{"table TRR 7 vin=2 game=morris\n", "expected table <type> vin=<vin> game=<game>", 1},
        BadCase{"table TLP vin=2 game=morris\n5 1-1 12010,x\n", "'ANIM' id \"x\" is not a 32-bit decimal number", 2},
        BadCase{"table vib id=7100\n6999 \"Too early\"\n", "video id 6999 is outside 7000..7100", 2},
        BadCase{"table blb id=9000\n11 7000\n", "level 11 is outside 1..10", 2},
        BadCase{"table TER vin=6 game=morris levels=1\ntable TER vin=6 game=morris levels=1-2\n",
                "this table (id 6537) was already given", 2},
        BadCase{"table XYZ vin=6\n", "unknown table type \"XYZ\"", 1},
        BadCase{"table vib id=7100\n7000 \"open\n", "a quoted text is not closed", 2}));

TEST(DiscTableText, AFailedFileLeavesTheSetAsItWas) {
    disc::TTableSet set;
    disc::CompileTables("table blb id=9000\n", "a.tables", Names(), set);
    // The second file starts with a good table, 23200, and fails only at level 0 in its next one.
    // A file is taken whole or not at all, so the good table must not stay either.
    EXPECT_THROW(disc::CompileTables("table blb id=23200\n1 7000\ntable blb id=30200\n0 7000\n", "b.tables", Names(), set),
                 CUserException);
    // Only the table of the first file is left, which also shows that a failure does not harm what
    // earlier files gave.
    ASSERT_EQ(set.resources.size(), 1u);
    EXPECT_EQ(set.resources[0].id, 9000);
}

TEST(DiscTableText, EnumNamesAreTheNamesTheCodeUsesForEveryGame) {
    disc::TEnumNames names;
    names.LoadGameNames();
    // Pairs each spelling with the constant the code itself uses, so the expected numbers follow
    // the enums if these are renumbered.
    struct Known {
        const char* name;
        int32_t value;
    } known[] = {
        {"kSGDialog", kSGDialog},
        {"kNilEvent", kNilEvent},
        {"k9mmBoardClearBoard", k9mmBoardClearBoard},
        {"kMancalaHyenaRandomClickResponse6", kMancalaHyenaRandomClickResponse6},
        {"kOTOppPlacePiece", kOTOppPlacePiece},
    };
    for (const Known& k : known)
        EXPECT_EQ(names.Find(k.name), k.value) << k.name;
    // An unknown name gives an empty result and not a number, since any number could be a real id.
    EXPECT_FALSE(names.Find("kNoSuchName").has_value());
    // gEventNames is shared by the whole process, so names left in it by the loading would outlast
    // this test.
    EXPECT_EQ(gEventNames.Count(), 0) << "the entities' lists are left empty";
}

} // namespace
