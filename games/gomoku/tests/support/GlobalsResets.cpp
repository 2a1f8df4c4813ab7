// Before every test of this folder, the globals of Gomoku and of every layer beneath it go back
// to a fresh program's, highest layer first (platform/testing/GlobalsResets.h).

#include "platform/testing/GlobalsResets.h"
#include "engine/animation/AnimationGlobals.h"
#include "engine/foundation/FoundationGlobals.h"
#include "engine/media/MediaGlobals.h"
#include "engine/stage/StageGlobals.h"
#include "entities/EntitiesGlobals.h"
#include "framework/FrameworkGlobals.h"
#include "games/gomoku/GomokuGlobals.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetGomokuGlobals, ResetFrameworkGlobals, ResetEntitiesGlobals,   ResetAnimationGlobals,
    ResetMediaGlobals,  ResetStageGlobals,     ResetFoundationGlobals, platform::ResetPlatformGlobals,
};
} // namespace
