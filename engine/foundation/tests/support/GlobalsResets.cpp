// Before every test of this folder, the globals of the foundation and of the platform beneath it
// go back to a fresh program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "engine/foundation/FoundationGlobals.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetFoundationGlobals,
    platform::ResetPlatformGlobals,
};
} // namespace
