#include "framework/FrameworkGlobals.h"

#include "framework/CurrentUser.h"

void ResetFrameworkGlobals() { SetCurrentUser(nullptr); }
