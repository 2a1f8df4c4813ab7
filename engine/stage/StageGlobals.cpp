/*
 * Returns the stage's process-wide state to its starting values, one subsystem after another.
 * Services, hooks and probes are unset with null or empty values, and the modal, view, pane, scene
 * and frame code each reset their own globals.
 */
#include "engine/stage/StageGlobals.h"

#include "engine/stage/App.h"
#include "engine/stage/AppSound.h"
#include "engine/stage/Controls.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/MainFrame.h"
#include "engine/stage/ModalPane.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/Splash.h"
#include "engine/stage/SystemProbes.h"
#include "engine/stage/Task.h"
#include "engine/stage/ViewAdapter.h"

void ResetStageGlobals() {
    SetEngineHost(nullptr);
    DiscardDeferredCalls();
    SetDeferredCallReportHook(nullptr);

    ResetSystemProbes();
    SetMediaProbe(nullptr);
    SetProbeBlockAllocator({});

    TSettingsStore::SetApplicationNames("", "");
    TSettingsStore::SetStringLoader(nullptr);

    ResetModalGlobals();
    ResetViewGlobals();
    ResetPaneGlobals();
    ResetSceneGlobals();

    ResetFrameGlobals();
    SetAppSoundService(nullptr);
    gMoviePalette = nullptr;
    gButtonPressState = -1;
    // The colour table is a writable array, so it is filled again in case an entry was changed.
    InitStandardColors();
}
