// Before every test of this folder, the globals of the event layer and of every layer beneath it
// go back to a fresh program's, highest layer first (platform/testing/GlobalsResets.h). The folders
// above that keep no globals of their own (Nine Men's Morris, Mancala) link this test support too.

#include "platform/testing/GlobalsResets.h"
#include "engine/animation/AnimationGlobals.h"
#include "engine/foundation/FoundationGlobals.h"
#include "engine/media/MediaGlobals.h"
#include "engine/stage/StageGlobals.h"
#include "entities/EntitiesGlobals.h"
#include "platform/testing/PlatformGlobals.h"

namespace {
const platform::TestGlobalsResets kResets{
    ResetEntitiesGlobals, ResetAnimationGlobals,  ResetMediaGlobals,
    ResetStageGlobals,    ResetFoundationGlobals, platform::ResetPlatformGlobals,
};
} // namespace
