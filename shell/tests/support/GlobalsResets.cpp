// Before every test of this folder, the globals of every layer beneath the shell go back to a fresh
// program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "engine/foundation/FoundationGlobals.h"
#include "engine/stage/StageGlobals.h"
#include "entities/EntitiesGlobals.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetEntitiesGlobals,
    ResetStageGlobals,
    ResetFoundationGlobals,
    platform::ResetPlatformGlobals,
};
} // namespace
