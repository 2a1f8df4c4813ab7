#pragma once
// The characters of the three game screens: VINs that differ from the base only in what a click
// on them means, which pose they take, and which animation they use for a few responses whose
// picture depends on the game (where a piece landed, which pit seeds were taken from, whose turn
// it is in a two-player game). Every character has the fields of the base and adds none.
//
// Which class each VIN id is:
//   Nine Men's Morris: Maiden (1) CMaidenVIN, Albatross (2) and Wooden (5) CBystanderVIN,
//     Viking (3) COpponentVIN, Face (4) CFaceVIN;
//   Gomoku: Samurai (7), Geisha (8), Dragon (9) COpponentVIN; Monkey (10), TurtleAndFrog (11)
//     CBystanderVIN;
//   Mancala: Child (12), Villager (14) CMancalaMoverVIN; Hyena (13), Expert Helper (16)
//     CBystanderVIN; Animal (15) COpponentVIN.
// The board of each game (VIN 6) is the game's own board class.
//
// The characters read the open game through CharacterGameState.h. Main thread only.

#include "entities/VIN.h"

class TTaskList;

#include <memory>

// An opponent: a click while no game runs asks for a game, a click while a game is starting
// lets the opponent move first; at other times the click response plays.
class COpponentVIN : public CVIN {
public:
    using CVIN::CVIN;
    void OnVINClick() override;
};

// The Maiden stands behind everything else on her layer and, while no game turn runs, moves to one
// of her two idle poses a quarter of the time.
class CMaidenVIN : public COpponentVIN {
public:
    using COpponentVIN::COpponentVIN;
    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    int32_t ChoosePose() override;
};

// The Face reaches for the board point a piece was placed on or leapt to.
class CFaceVIN : public COpponentVIN {
public:
    using COpponentVIN::COpponentVIN;
    int32_t ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t wantedPose) override;
};

// The Mancala Child and Villager take seeds from the pit of the move.
class CMancalaMoverVIN : public COpponentVIN {
public:
    using COpponentVIN::COpponentVIN;
    int32_t ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t wantedPose) override;
};

// A bystander: between games a click asks for a game; in two-player games it holds up a sign
// showing whose turn it is, keeps still, and blinks the winner's sign at the end.
class CBystanderVIN : public CVIN {
public:
    using CVIN::CVIN;
    void OnVINClick() override;
    void CompleteResponse(int32_t responseId) override;
    void CompleteActivatedResponse(int32_t responseId) override;
    void DoRandomAction() override;
    void ChooseDefaultAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t pose, int32_t& wantedPose) override;
    void AddTransitionAfter(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose) override;
    int32_t ChoosePose() override;
    void ReturnToAllowedPose() override;

    // The sign for the player to move, 0 for none.
    int32_t SignAnimation() const;
    int32_t SignPose() const;
    int32_t RestPose() const;
};

// The character of a VIN id (1-16 except the board, 6) in the given task list; null for other ids.
std::unique_ptr<CVIN> MakeCharacterVIN(int32_t vinId, TTaskList* taskList, int16_t level, int32_t game);
