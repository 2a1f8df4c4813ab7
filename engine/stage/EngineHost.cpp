#include "engine/stage/EngineHost.h"

#include <utility>

#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/SystemProbes.h"

namespace {

TEngineHost* gHost = nullptr;

// The function-pointer seams reach the host through gHost, which is set while they are installed.
class TRedrawThroughHost final : public TRedrawHost {
public:
    HWND MainWindow() const override { return gHost->MainWindow(); }
    HWND ActiveView() const override { return gHost->ActiveView(); }
};

TRedrawThroughHost gRedrawThroughHost;

HBITMAP LoadBitmapThroughHost(int32_t id) { return gHost->LoadBitmapResource(id); }
void RouteThroughHost(TCommandHandler* handler, uint32_t commandId) { gHost->RouteCommand(handler, commandId); }
void ReportThroughHost(CException& exception) { gHost->ReportException(exception); }

} // namespace

TEngineHost* SetEngineHost(TEngineHost* host) {
    TEngineHost* previous = std::exchange(gHost, host);
    SetRedrawHost(host ? &gRedrawThroughHost : nullptr);
    SetDrawPalette(host ? host->AppPalette() : nullptr);
    SetBitmapResourceLoader(host ? &LoadBitmapThroughHost : nullptr);
    TSettingsStore::StringLoader strings;
    if (host)
        strings = [host](uint32_t id, std::string& text) { return host->LoadString(id, text); };
    TSettingsStore::SetStringLoader(std::move(strings));
    SetDeferredCommandRouter(host ? &RouteThroughHost : nullptr);
    SetDeferredCallReportHook(host ? &ReportThroughHost : nullptr);
    SetMediaProbe(host ? host->MediaProbe() : nullptr);
    return previous;
}

TEngineHost* EngineHost() { return gHost; }
