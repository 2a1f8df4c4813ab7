#include "framework/FrameworkGlobals.h"

#include "framework/CurrentUser.h"
#include "framework/OptionsPanelGreetings.h"
#include "framework/WorldTaskLists.h"

void ResetFrameworkGlobals() {
    SetCurrentUser(nullptr);
    PublishWorldTaskLists({});
    ResetOptionsPanelGreetings();
}
