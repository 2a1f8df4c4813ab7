// Before every test of this folder, the platform's globals go back to a fresh program's
// (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{platform::ResetPlatformGlobals};
} // namespace
