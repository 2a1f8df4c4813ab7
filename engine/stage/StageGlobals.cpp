#include "engine/stage/StageGlobals.h"

#include "engine/stage/DeferredCall.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/SystemProbes.h"
#include "engine/stage/Task.h"

void ResetStageGlobals() {
    SetEngineHost(nullptr);
    DiscardDeferredCalls();
    SetDeferredCommandRouter(nullptr);
    SetDeferredCallReportHook(nullptr);

    ResetSystemProbes();
    SetMediaProbe(nullptr);
    SetProbeBlockAllocator({});

    TSettingsStore::SetApplicationNames("", "");
    TSettingsStore::SetStringLoader(nullptr);

    SetCurrentFrameTaskList(nullptr);
}
