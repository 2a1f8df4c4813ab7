/*
 * Puts the shell's globals back to their start values, beginning with the user roster. The game
 * world is only forgotten here, not deleted.
 */
#include "shell/ShellGlobals.h"

#include "framework/WorldTaskLists.h"
#include "shell/ChildDesktop.h"
#include "shell/GameWorld.h"
#include "shell/MainFrame.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"

void ResetShellGlobals() {
    DeleteUserRoster();
    SetMainMenuIntroShown(false);
    SetChooseUserHook(nullptr);
    SetNooktopClock(nullptr);
    ForgetModuleMakers();
    ResetTypedChars();
    gGameWorld = nullptr;
    PublishWorldTaskLists(TWorldTaskLists{});
}
