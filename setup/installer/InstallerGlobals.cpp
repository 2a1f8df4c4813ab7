/*
 * Leaves the whole reset to the button code, which holds that state.
 */
#include "setup/installer/InstallerGlobals.h"

#include "setup/installer/BmpBtn.h"

void ResetInstallerGlobals() { ResetButtonStatics(); }
