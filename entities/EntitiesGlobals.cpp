#include "entities/EntitiesGlobals.h"

#include "entities/AdvisorLink.h"
#include "entities/EnumNameList.h"
#include "entities/VOM.h"

void ResetEntitiesGlobals() {
    SetCurrentAdvisor(nullptr);
    ClearEnumNameTables();
    CVOM::ForgetLastStates();
}
