#include "shell/ShellGlobals.h"

#include "framework/WorldTaskLists.h"
#include "shell/GameWorld.h"
#include "shell/MainFrame.h"

void ResetShellGlobals() {
    ForgetModuleMakers();
    ResetTypedChars();
    gGameWorld = nullptr;
    PublishWorldTaskLists(TWorldTaskLists{});
}
