/*
 * Resets each global through its own setter or clear function, so registered objects are let go
 * but not deleted.
 */
#include "entities/EntitiesGlobals.h"

#include "entities/AdvisorLink.h"
#include "entities/BoardLink.h"
#include "entities/CharacterGameState.h"
#include "entities/EnumNameList.h"
#include "entities/VOM.h"

void ResetEntitiesGlobals() {
    SetCurrentAdvisor(nullptr);
    SetCurrentBoardLink(nullptr);
    ClearEnumNameTables();
    CVOM::ForgetLastStates();
    SetCurrentCharacterModule(nullptr);
}
