/*
 * Clears framework state held in several units by calling their setters and resets in a row, the
 * current user first and the advisor last.
 */
#include "framework/FrameworkGlobals.h"

#include "framework/Advisor.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/CurrentUser.h"
#include "framework/GameModule.h"
#include "framework/OptionsPanelGreetings.h"
#include "framework/WorldTaskLists.h"

void ResetFrameworkGlobals() {
    SetCurrentUser(nullptr);
    PublishWorldTaskLists({});
    ResetGameModuleGlobals();
    ResetModuleGlobals();
    ResetComputerPlayerDriverGlobal();
    ResetOptionsPanelGreetings();
    ResetAdvisorGlobals();
}
