// The built disc gives the character a child plays against in each game and level range click
// answers: a click on it while a game runs plays one of them (its click table), and each answer
// has its animation (the pose table), so the character moves and speaks.

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/ElfLibrary.h"
#include "entities/EnumNameList.h"
#include "entities/VINTables.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

#include <set>

namespace character_clicks_test {

struct TOpponent {
    const char* name;
    int32_t vin;
    int32_t game;
};

// The opponents of every game and level range.
constexpr TOpponent kOpponents[] = {
    {"Maiden (Morris 1-5)", 1, kEnumGame9mm},         {"Viking (Morris 6-8)", 3, kEnumGame9mm},
    {"Face (Morris 9-10)", 4, kEnumGame9mm},          {"Child (Mancala 1-5)", 12, kEnumGameMancala},
    {"Villager (Mancala 6-8)", 14, kEnumGameMancala}, {"Animal (Mancala 9-10)", 15, kEnumGameMancala},
    {"Samurai (Gomoku 1-5)", 7, kEnumGameGomoku},     {"Geisha (Gomoku 6-8)", 8, kEnumGameGomoku},
    {"Dragon (Gomoku 9-10)", 9, kEnumGameGomoku},
};

TEST(CharacterClicks, EveryOpponentHasClickAnswersWithTheirAnimations) {
    platform::ScopedTestMachine machine;
    TRefPtr<TElfLibrary> library = built_disc::MountAndOpen(machine.Get());
    for (const TOpponent& opponent : kOpponents) {
        SCOPED_TRACE(opponent.name);
        const int32_t id = VINTableId(opponent.vin, opponent.game);
        ASSERT_TRUE(library->HasResource(kClickTableType, id)) << "no click table " << id;
        const auto clicks = DecodeClickTable(built_disc::ResourceBytes(*library, kClickTableType, id), true);
        ASSERT_TRUE(clicks.has_value());
        int32_t chances = 0;
        for (const CClickResponse& click : *clicks)
            chances += click.mChance;
        EXPECT_GT(chances, 0) << "a click never answers";
        EXPECT_LE(chances, 100);

        const auto animations = DecodePoseAnimationTable(
            built_disc::ResourceBytes(*library, kPoseAnimationTableType, PoseTableId(opponent.vin, opponent.game)), true);
        ASSERT_TRUE(animations.has_value());
        std::set<int32_t> animated;
        for (const CPoseAnimationRecord& record : *animations)
            animated.insert(record.mResponseId);
        for (const CClickResponse& click : *clicks)
            EXPECT_TRUE(animated.count(click.mResponseId)) << "click answer " << click.mResponseId << " has no animation";
    }
}

} // namespace character_clicks_test
