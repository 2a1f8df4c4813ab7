/*
 * Maps response ids, poses, board points and VIN ids to animation numbers through switches, small
 * tables and arithmetic. Only the Face's choice draws random bits; the other answers depend on
 * their arguments alone, and nothing here keeps state of its own. The characters put the numbers
 * into their animation lists, and take 0 or an empty optional as the cue to use their base
 * behaviour.
 */
#include "entities/CharacterAnimations.h"

#include "engine/foundation/Random.h"

#include <utility>

namespace {

// The Face's two pairs: the far points (reached leaning out) and the near ones.
constexpr int32_t kFaceFarLow = 13034;
constexpr int32_t kFaceNearLow = 13000;

int32_t OneOfPair(int32_t low) { return RandomBit() ? low : low + 1; }

} // namespace

// Within 0-23 the points repeat every eight: remainders 0, 6 and 7 use the far pair, 2, 3 and 4
// the near one. Remainders 1 and 5, and the placeholder 28, reach the default.
int32_t FaceReachAnimation(int32_t point) {
    switch (point) {
    case 0:
    case 6:
    case 7:
    case 8:
    case 14:
    case 15:
    case 16:
    case 22:
    case 23: return OneOfPair(kFaceFarLow);
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 12:
    case 18:
    case 19:
    case 20: return OneOfPair(kFaceNearLow);
    // The argument is evaluated first, so the bit for the pair is drawn before the bit for its
    // member. Another order or number of draws would change the random results that follow.
    default: return OneOfPair(RandomBit() ? kFaceFarLow : kFaceNearLow);
    }
}

std::optional<TMancalaMoveAnimation> MancalaMoveAnimation(int32_t responseId, int32_t pose, int32_t pit) {
    // Bases by pose 1, 2, 3.
    static constexpr int32_t kChild[3] = {17005, 17054, 17072};
    static constexpr int32_t kVillager[3] = {19005, 19047, 19061};
    const int32_t* bases = nullptr;
    if (responseId == kMancalaChildMoves) {
        bases = kChild;
    } else if (responseId == kMancalaVillagerMoves) {
        bases = kVillager;
    } else {
        return std::nullopt;
    }
    // Both sides share one run of animations, so pit 9 becomes 2 and the Child in pose 2 gets
    // 17054 - 2 = 17052. The placeholder 28 becomes 21, past the real pits: the Child in pose 1
    // then gets 17005 - 21 = 16984.
    if (pit > 6) {
        pit -= 7;
    }
    TMancalaMoveAnimation choice;
    // The base tables have three entries, so an unknown pose must not be used as an index; it
    // takes entry 0 instead.
    const bool known = pose >= 1 && pose <= 3;
    choice.animation = bases[known ? pose - 1 : 0] - pit;
    choice.needsTransition = !known;
    return choice;
}

// The VINs listed here must match those in BystanderRestPose: the bystander's pose choice goes to
// the base when either answer is 0.
int32_t BystanderSignPose(int32_t vinId) {
    switch (vinId) {
    case kVINAlbatross:
    case kVINMonkey:
    case kVINHyena: return 8;
    case kVINWooden:
    case kVINTurtleAndFrog:
    case kVINExpertHelper: return 4;
    default: return 0;
    }
}

int32_t BystanderRestPose(int32_t vinId) {
    switch (vinId) {
    case kVINAlbatross:
    case kVINMonkey:
    case kVINHyena: return 2;
    case kVINWooden:
    case kVINTurtleAndFrog:
    case kVINExpertHelper: return 1;
    default: return 0;
    }
}

// Only the Albatross and the Monkey have a second set of signs from level 6 on; the others ignore
// the level. The Monkey's ids run the other way round, so at level 6 player 1 gets 25109 and
// player 2 gets 25108.
int32_t BystanderSignAnimation(int32_t vinId, int16_t level, int32_t player) {
    const bool first = player == 1;
    const bool high = level >= 6;
    switch (vinId) {
    case kVINAlbatross: return high ? (first ? 12123 : 12124) : (first ? 12116 : 12117);
    case kVINWooden: return first ? 14008 : 14009;
    case kVINMonkey: return high ? (first ? 25109 : 25108) : (first ? 25102 : 25101);
    case kVINTurtleAndFrog: return first ? 28008 : 28009;
    case kVINHyena: return first ? 18121 : 18122;
    case kVINExpertHelper: return first ? 21008 : 21009;
    default: return 0;
    }
}

// No entry may map to 0, because IsSignResponse takes 0 as "not a sign response".
int32_t SignResponseAnimation(int32_t responseId) {
    static constexpr std::pair<int32_t, int32_t> kSigns[] = {
        {k9mmAlbHoldUpPlayer1Sign, 12119},
        {k9mmAlbHoldUpPlayer2Sign, 12118},
        {k9mmAlbL2HoldUpPlayer1Sign, 12126},
        {k9mmAlbL2HoldUpPlayer2Sign, 12125},
        {k9mmWoodenHoldUpPlayer1TurnSign, 14042},
        {k9mmWoodenHoldUpPlayer2TurnSign, 14043},
        {kGomMon2PlayerPlayer1TurnSign, 25103},
        {kGomMon2PlayerPlayer2TurnSign, 25104},
        {kGomMonHoldUpP1Scene2, 25110},
        {kGomMonHoldUpP2Scene2, 25111},
        {kGomTrt2PlayerPlayer1TurnSign, 28041},
        {kGomTrt2PlayerPlayer2TurnSign, 28040},
        {kMancalaHyenaPlayer2to1Sign, 18124},
        {kMancalaHyenaPlayer1to2Sign, 18123},
        {kMancalaExpertHelperHoldUpPlayer1Sign, 21042},
        {kMancalaExpertHelperHoldUpPlayer2Sign, 21043},
    };
    for (const auto& [response, animation] : kSigns) {
        if (response == responseId) {
            return animation;
        }
    }
    return 0;
}

std::optional<TWinAnimations> WinAnimations(int32_t responseId) {
    struct Row {
        int32_t response;
        TWinAnimations animations;
    };
    // A nonzero first animation is the same id that BystanderSignAnimation gives for the winner,
    // such as 12116 for player 1 with the Albatross below level 6. Change the two together.
    static constexpr Row kRows[] = {
        {k9mmAlbBlinkPlayer1Won, {12116, 12121}},          {k9mmAlbBlinkPlayer2Won, {12117, 12122}},
        {k9mmAlbL2BlinkPlayer1Won, {12123, 12127}},        {k9mmAlbL2BlinkPlayer2Won, {12124, 12128}},
        {k9mmWoodenBlinkPlayer1Won, {14008, 14045}},       {k9mmWoodenBlinkPlayer2Won, {14009, 14046}},
        {kGomMon2PlayerBlinkPlayer1Won, {25102, 25107}},   {kGomMon2PlayerBlinkPlayer2Won, {25101, 25106}},
        {kGomMonFlipToBlinkP1WonScene2, {25109, 25113}},   {kGomMonFlipToBlinkP2WonScene2, {25108, 25112}},
        {kGomTrt2PlayerBlinkPlayer1Won, {0, 28043}},       {kGomTrt2PlayerBlinkPlayer2Won, {0, 28044}},
        {kMancalaHyenaBlinkPlayer1Won, {18121, 18126}},    {kMancalaHyenaBlinkPlayer2Won, {18122, 18127}},
        {kMancalaExpertHelperBlinkPlayer1Won, {0, 21046}}, {kMancalaExpertHelperBlinkPlayer2Won, {0, 21045}},
    };
    for (const Row& row : kRows) {
        if (row.response == responseId) {
            return row.animations;
        }
    }
    return std::nullopt;
}
