// Before every test of this folder, the installer's globals and the platform's go back to a fresh
// program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "platform/testing/PlatformGlobals.h"
#include "setup/installer/InstallerGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetInstallerGlobals,
    platform::ResetPlatformGlobals,
};
} // namespace
