// Before every test of this folder, the globals of the shell and of every layer beneath it go back
// to a fresh program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "engine/animation/AnimationGlobals.h"
#include "engine/foundation/FoundationGlobals.h"
#include "engine/media/MediaGlobals.h"
#include "engine/stage/StageGlobals.h"
#include "entities/EntitiesGlobals.h"
#include "framework/FrameworkGlobals.h"
#include "platform/testing/PlatformGlobals.h"
#include "shell/ShellGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetShellGlobals, ResetFrameworkGlobals, ResetEntitiesGlobals,   ResetAnimationGlobals,
    ResetMediaGlobals, ResetStageGlobals,     ResetFoundationGlobals, platform::ResetPlatformGlobals,
};
} // namespace
