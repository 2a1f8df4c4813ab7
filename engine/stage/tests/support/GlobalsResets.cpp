// Before every test of this folder, the globals of the stage and of every layer beneath it go
// back to a fresh program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "engine/foundation/FoundationGlobals.h"
#include "engine/stage/StageGlobals.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetStageGlobals,
    ResetFoundationGlobals,
    platform::ResetPlatformGlobals,
};
} // namespace
