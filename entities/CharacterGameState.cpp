/*
 * Answers the characters' questions by asking the registered board or module on each call, so
 * nothing is cached and a new registration shows at once. The move readers start from an event
 * instead and find its game's fields by a runtime type check.
 */
#include "entities/CharacterGameState.h"

#include "entities/VOMEvent.h"

#include <utility>

namespace {
TCharacterModuleLink* gCurrentModule = nullptr;
} // namespace

TCharacterModuleLink* CurrentCharacterModule() { return gCurrentModule; }
TCharacterModuleLink* SetCurrentCharacterModule(TCharacterModuleLink* module) { return std::exchange(gCurrentModule, module); }

int32_t CurrentTeacherState() {
    TBoardLink* board = CurrentBoardLink();
    return board ? board->TeacherState() : kTeacherStateNoBoard;
}
// Stays true between games, since only the option counts; IsTwoPlayerPlay adds the running game.
bool IsTwoPlayerGame() { return gCurrentModule && gCurrentModule->TwoPlayerOption() != 0; }
bool IsGameInProgress() {
    TBoardLink* board = CurrentBoardLink();
    return board && board->GameInProgressFlag() != 0;
}
bool IsBoardLeaving() {
    TBoardLink* board = CurrentBoardLink();
    return board && board->IsLeavePending() != 0;
}
bool IsTwoPlayerPlay() { return IsTwoPlayerGame() && IsGameInProgress(); }
int32_t CurrentBoardPlayer() {
    TBoardLink* board = CurrentBoardLink();
    return board ? board->CurrentPlayer() : 1;
}

const T9mmMoveFields* NineMensMorrisMoveOf(const CVOMEvent* event) {
    // dynamic_cast turns a null payload into null as well, so only the event needs its own test.
    return event ? dynamic_cast<const T9mmMoveFields*>(event->GetPayload()) : nullptr;
}

const TMancalaMoveFields* MancalaMoveOf(const CVOMEvent* event) {
    return event ? dynamic_cast<const TMancalaMoveFields*>(event->GetPayload()) : nullptr;
}
