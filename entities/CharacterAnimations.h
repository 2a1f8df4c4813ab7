#pragma once
// The game-dependent animation choices of the characters: which animation the Face uses to reach
// a board point, which the Mancala movers use to take seeds from a pit, and the turn signs, sign
// responses and player-won animations of the bystanders in two-player games. 0 stands for "none"
// in every answer.

#include "entities/EnumIds.h"

#include <cstdint>
#include <optional>

// The actors of the game screens by VIN id; the board of every game is VIN 6.
enum : int32_t {
    kVINMaiden = 1,
    kVINAlbatross = 2,
    kVINViking = 3,
    kVINFace = 4,
    kVINWooden = 5,
    kVINBoard = 6,
    kVINSamurai = 7,
    kVINGeisha = 8,
    kVINDragon = 9,
    kVINMonkey = 10,
    kVINTurtleAndFrog = 11,
    kVINChild = 12,
    kVINHyena = 13,
    kVINVillager = 14,
    kVINAnimal = 15,
    kVINExpertHelper = 16,
};

// The board point the Face reaches for a move whose destination is `point` (28 for a move that is
// not a placement or a plain move). Draws one RandomBit for points 0, 6, 7, 8, 14, 15, 16, 22, 23
// and 2, 3, 4, 10, 11, 12, 18, 19, 20 (bit 1: the lower id of the pair), and two for every other
// point (the first choosing the pair: 1 for 13034/13035, 0 for 13000/13001).
int32_t FaceReachAnimation(int32_t point);

// The animation of a Mancala mover's move from `pit` (28 for a move without a pit of its own; a
// pit above 6 counts from the other side, less 7) in `pose`: the pose's base less the pit. Poses
// other than 1-3 use pose 1's base after a transition to pose 1, which `needsTransition` says.
// Nothing for responses other than kMancalaChildMoves and kMancalaVillagerMoves.
struct TMancalaMoveAnimation {
    int32_t animation = 0;
    bool needsTransition = false;
};
std::optional<TMancalaMoveAnimation> MancalaMoveAnimation(int32_t responseId, int32_t pose, int32_t pit);

// The pose in which a bystander holds up its turn sign, and its pose at rest; 0 for the VINs that
// hold no sign.
int32_t BystanderSignPose(int32_t vinId);
int32_t BystanderRestPose(int32_t vinId);
// The sign a bystander holds up for the player to move (1, else 2) at its level; 0 for none.
int32_t BystanderSignAnimation(int32_t vinId, int16_t level, int32_t player);
// The animation of a hold-up-sign response played while the sign is already up; 0 for responses
// that are not one of the sixteen sign responses.
int32_t SignResponseAnimation(int32_t responseId);
inline bool IsSignResponse(int32_t responseId) { return SignResponseAnimation(responseId) != 0; }

// The animations around a player-won response after a two-player game: the first goes before the
// response's own (0: none), the last after it. Nothing for other responses.
struct TWinAnimations {
    int32_t first = 0;
    int32_t last = 0;
};
std::optional<TWinAnimations> WinAnimations(int32_t responseId);
