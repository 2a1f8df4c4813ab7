// The characters' own animation choices: the Face's reach by board point with its seeded bits, the
// Mancala movers' animations by pose and pit, and the bystanders' signs, sign responses and
// player-won animations.

#include "entities/CharacterAnimations.h"

#include "engine/foundation/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The bits the register gives after a seeding, in order (each seeding resets the register).
std::vector<int> BitsAfterSeeding(size_t n) {
    RandomSeedWith(1);
    std::vector<int> bits;
    for (size_t i = 0; i < n; ++i)
        bits.push_back(RandomBit());
    // Rewinds the register after the peek, so the code under test draws exactly the bits returned
    // here. Without it the code would go on from bit n and no expectation would line up.
    RandomSeedWith(1);
    return bits;
}

// Each call must use exactly one bit: next moves on once per call, so a function that drew twice,
// or not at all, would fall out of step with the recorded bits.
TEST(FaceReach, FarAndNearPointsUseTheirPairAndOneBit) {
    struct Case {
        std::vector<int32_t> points;
        int32_t low; // bit 1 gives low, bit 0 low + 1
    };
    const Case cases[] = {{{0, 6, 7, 8, 14, 15, 16, 22, 23}, 13034}, {{2, 3, 4, 10, 11, 12, 18, 19, 20}, 13000}};
    for (const Case& c : cases) {
        // Nine points in each case and four rounds make 36 calls, hence 36 bits.
        const auto bits = BitsAfterSeeding(c.points.size() * 4);
        std::set<int32_t> seen;
        size_t next = 0;
        for (int round = 0; round < 4; ++round) {
            for (int32_t point : c.points) {
                const int32_t animation = FaceReachAnimation(point);
                EXPECT_EQ(animation, bits[next++] ? c.low : c.low + 1) << "point " << point << " round " << round;
                seen.insert(animation);
            }
        }
        // Both numbers must have come up, so the seeded run is known to hold ones and zeros and
        // not to have tested one branch only.
        EXPECT_EQ(seen, (std::set<int32_t>{c.low, c.low + 1}));
    }
}

TEST(FaceReach, UndecidedPointsChooseThePairWithAFirstBit) {
    const std::vector<int32_t> points{1, 5, 9, 13, 17, 21, 24, 28};
    // Two bits a call here: 8 points in 6 rounds take 96 bits.
    const auto bits = BitsAfterSeeding(points.size() * 2 * 6);
    std::set<int32_t> seen;
    size_t next = 0;
    for (int round = 0; round < 6; ++round) {
        for (int32_t point : points) {
            // The order of the two draws matters: the first bit picks the pair, the second the
            // member. Bits 1, 0 give 13035 and bits 0, 1 give 13000.
            const int32_t low = bits[next++] ? 13034 : 13000;
            const int32_t animation = FaceReachAnimation(point);
            EXPECT_EQ(animation, bits[next++] ? low : low + 1) << "point " << point << " round " << round;
            seen.insert(animation);
        }
    }
    EXPECT_EQ(seen, (std::set<int32_t>{13000, 13001, 13034, 13035}));
}

TEST(MancalaMove, BaseOfThePoseLessThePit) {
    struct Case {
        int32_t response, pose, pit;
        int32_t animation;
        bool transition;
    };
    // The number falls as the pit rises: child pose 1, pit 3 is 17005 - 3 = 17002. Pits 9, 13 and
    // 28 have 7 taken off first, so pose 2, pit 9 is 17054 - 2 = 17052. A pose outside 1-3 uses
    // the numbers of pose 1 and asks for a transition: pose 4, pit 13 is 17005 - 6 = 16999.
    const Case cases[] = {
        {kMancalaChildMoves, 1, 3, 17002, false},    {kMancalaChildMoves, 2, 9, 17052, false},
        {kMancalaChildMoves, 3, 0, 17072, false},    {kMancalaChildMoves, 0, 5, 17000, true},
        {kMancalaChildMoves, 4, 13, 16999, true},    {kMancalaChildMoves, 1, 28, 17005 - 21, false},
        {kMancalaVillagerMoves, 1, 6, 18999, false}, {kMancalaVillagerMoves, 2, 7, 19047, false},
        {kMancalaVillagerMoves, 3, 2, 19059, false}, {kMancalaVillagerMoves, 7, 1, 19004, true},
    };
    for (const Case& c : cases) {
        const auto choice = MancalaMoveAnimation(c.response, c.pose, c.pit);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->animation, c.animation) << c.response << " pose " << c.pose << " pit " << c.pit;
        EXPECT_EQ(choice->needsTransition, c.transition) << c.response << " pose " << c.pose;
    }
    // The response has to match exactly: with a valid pose and pit, another game's response and
    // the id just after the child's both give no choice.
    EXPECT_FALSE(MancalaMoveAnimation(k9mmFacePlacesPiece, 1, 3).has_value());
    EXPECT_FALSE(MancalaMoveAnimation(kMancalaChildMoves + 1, 1, 3).has_value());
}

TEST(BystanderSigns, PosesAndSignsByVINLevelAndPlayer) {
    struct Case {
        int32_t vin;
        int32_t signPose, restPose;
        int32_t low1, low2, high1, high2; // signs at levels below 6 and at 6 or above, players 1 and 2
    };
    // Rows whose low and high numbers agree belong to characters whose sign does not depend on the
    // level. The monkey's numbers run backwards, with player 2's below player 1's, so a sign
    // cannot be had by adding the player to a base.
    const Case cases[] = {
        {kVINAlbatross, 8, 2, 12116, 12117, 12123, 12124}, {kVINWooden, 4, 1, 14008, 14009, 14008, 14009},
        {kVINMonkey, 8, 2, 25102, 25101, 25109, 25108},    {kVINTurtleAndFrog, 4, 1, 28008, 28009, 28008, 28009},
        {kVINHyena, 8, 2, 18121, 18122, 18121, 18122},     {kVINExpertHelper, 4, 1, 21008, 21009, 21008, 21009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vin);
        EXPECT_EQ(BystanderSignPose(c.vin), c.signPose);
        EXPECT_EQ(BystanderRestPose(c.vin), c.restPose);
        EXPECT_EQ(BystanderSignAnimation(c.vin, 1, 1), c.low1);
        // Levels 5 and 6 stand on either side of the change of sign set.
        EXPECT_EQ(BystanderSignAnimation(c.vin, 5, 2), c.low2);
        EXPECT_EQ(BystanderSignAnimation(c.vin, 6, 1), c.high1);
        EXPECT_EQ(BystanderSignAnimation(c.vin, 10, 2), c.high2);
    }
    // 0 means "no sign" for pose and animation alike. It has to hold for ids that name no VIN too,
    // since the functions are asked with a bare number.
    for (int32_t vin :
         std::initializer_list<int32_t>{kVINMaiden, kVINViking, kVINFace, kVINBoard, kVINSamurai, kVINChild, kVINAnimal, 0, 17}) {
        EXPECT_EQ(BystanderSignPose(vin), 0) << vin;
        EXPECT_EQ(BystanderRestPose(vin), 0) << vin;
        EXPECT_EQ(BystanderSignAnimation(vin, 1, 1), 0) << vin;
    }
}

TEST(BystanderSigns, TheSixteenSignResponsesAndNoOthers) {
    // Ids and animations do not run in parallel: 79 and 80 map to 12119 and 12118, but 4026 and
    // 4027 to 14042 and 14043. A new pair therefore needs its own entry.
    const std::pair<int32_t, int32_t> signs[] = {
        {79, 12119},     {80, 12118},     {85, 12126},     {86, 12125},     {4026, 14042},   {4027, 14043},
        {103024, 25103}, {103025, 25104}, {103062, 25110}, {103063, 25111}, {104019, 28041}, {104020, 28040},
        {301037, 18124}, {301038, 18123}, {304007, 21042}, {304008, 21043},
    };
    for (const auto& [response, animation] : signs) {
        EXPECT_EQ(SignResponseAnimation(response), animation) << response;
        EXPECT_TRUE(IsSignResponse(response)) << response;
    }
    // Mostly direct neighbours of sign responses; 81 is a player-won response, which must not
    // count as a sign.
    for (int32_t response : std::initializer_list<int32_t>{0, 78, 81, 4028, 103026, 301039, kNilEvent})
        EXPECT_FALSE(IsSignResponse(response)) << response;
}

TEST(BystanderSigns, PlayerWonAnimations) {
    struct Case {
        int32_t response, first, last;
    };
    // A first of 0 means nothing is shown before the table's animations. Where there is a first,
    // it is the character's turn sign for that player: 81 starts with 12116, the albatross's sign
    // for player 1 below level 6.
    const Case cases[] = {
        {81, 12116, 12121},     {82, 12117, 12122},     {87, 12123, 12127},     {88, 12124, 12128},
        {4030, 14008, 14045},   {4031, 14009, 14046},   {103027, 25102, 25107}, {103028, 25101, 25106},
        {103064, 25109, 25113}, {103065, 25108, 25112}, {104025, 0, 28043},     {104026, 0, 28044},
        {301042, 18121, 18126}, {301043, 18122, 18127}, {304027, 0, 21046},     {304028, 0, 21045},
    };
    for (const Case& c : cases) {
        const auto won = WinAnimations(c.response);
        ASSERT_TRUE(won.has_value()) << c.response;
        EXPECT_EQ(won->first, c.first) << c.response;
        EXPECT_EQ(won->last, c.last) << c.response;
    }
    // 79 is a sign response, so the two groups stay apart; the others lie just outside a known
    // pair.
    for (int32_t response : {79, 83, 4029, 104024, 304029})
        EXPECT_FALSE(WinAnimations(response).has_value()) << response;
}

} // namespace
