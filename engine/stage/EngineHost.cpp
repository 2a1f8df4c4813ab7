#include "engine/stage/EngineHost.h"

#include <utility>

#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/StepScript.h"
#include "engine/stage/SystemProbes.h"

namespace {

TEngineHost* gHost = nullptr;

// The function-pointer seams reach the host through gHost, which is set while they are installed.
HBITMAP LoadBitmapThroughHost(int32_t id) { return gHost->LoadBitmapResource(id); }
void ReportThroughHost(CException& exception) { gHost->ReportException(exception); }

} // namespace

TEngineHost* SetEngineHost(TEngineHost* host) {
    TEngineHost* previous = std::exchange(gHost, host);
    SetDrawPalette(host ? host->AppPalette() : nullptr);
    SetBitmapResourceLoader(host ? &LoadBitmapThroughHost : nullptr);
    TSettingsStore::StringLoader strings;
    if (host)
        strings = [host](uint32_t id, std::string& text) { return host->LoadString(id, text); };
    TSettingsStore::SetStringLoader(std::move(strings));
    SetDeferredCallReportHook(host ? &ReportThroughHost : nullptr);
    SetMediaProbe(host ? host->MediaProbe() : nullptr);
    SetScriptSoundService(host ? host->ScriptSounds() : nullptr);
    return previous;
}

TEngineHost* EngineHost() { return gHost; }
