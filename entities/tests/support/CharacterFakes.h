#pragma once
// What the characters read of the open game, made by the test: a board whose answers the test
// sets (no game, player 1 until told otherwise), the module's two-player option, and the two games'
// move messages carrying only the fields the characters read.

#include "entities/BoardLink.h"
#include "entities/CharacterGameState.h"
#include "entities/GameMsg.h"

#include <cstdint>

class TFakeGameBoard final : public TBoardLink {
public:
    int32_t BlocksRandomActions() override { return 0; }
    int32_t GameInProgressFlag() override { return inProgress; }
    int32_t IsLeavePending() override { return leaving; }
    int16_t CurrentPlayer() override { return player; }
    int32_t TeacherState() override { return teacher; }
    int32_t inProgress = 0, leaving = 0;
    int16_t player = 1;
    int32_t teacher = kTeacherStateNoGame;
};

class TFakeModuleLink final : public TCharacterModuleLink {
public:
    int32_t TwoPlayerOption() const override { return twoPlayer; }
    int32_t twoPlayer = 0;
};

struct TMorrisMoveMsg final : TGameMsg, T9mmMoveFields {
    TMorrisMoveMsg(int32_t to, int32_t phase) : TGameMsg(0, 0, 1, 0), to(to), phase(phase) {}
    int32_t MoveDestination() const override { return to; }
    int32_t MovePhase() const override { return phase; }
    int32_t to, phase;
};

struct TMancalaMoveMsg final : TGameMsg, TMancalaMoveFields {
    TMancalaMoveMsg(int32_t pit, int32_t kind) : TGameMsg(0, 0, 1, 0), pit(pit), kind(kind) {}
    int32_t MoveFromPit() const override { return pit; }
    int32_t MoveKind() const override { return kind; }
    int32_t pit, kind;
};
