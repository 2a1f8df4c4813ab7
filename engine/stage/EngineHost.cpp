/*
 * Connects one application object to the services that lower layers call, and sets the shared
 * palette. Installing a host stores it and fills each seam, either with a pointer obtained from it
 * or with a function that calls back into it. The palette code updates the logical palette first,
 * then the screen if needed, and last the colour tables of the drawing DIBs.
 */
#include "engine/stage/EngineHost.h"

#include <utility>

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/StepScript.h"
#include "engine/stage/SystemProbes.h"
#include "platform/classlib/WinApp.h"
#include "platform/user/Window.h"

namespace {

TEngineHost* gHost = nullptr;

// The function-pointer seams reach the host through gHost, which is set while they are installed.
HBITMAP LoadBitmapThroughHost(int32_t id) { return gHost->LoadBitmapResource(id); }
void ReportThroughHost(CException& exception) { gHost->ReportException(exception); }

} // namespace

TEngineHost* SetEngineHost(TEngineHost* host) {
    // Stored before the seams are filled, because the bitmap and report functions use gHost
    // without a null check.
    TEngineHost* previous = std::exchange(gHost, host);
    SetDrawPalette(host ? host->AppPalette() : nullptr);
    SetBitmapResourceLoader(host ? &LoadBitmapThroughHost : nullptr);
    TSettingsStore::StringLoader strings;
    // The lambda keeps this host's own pointer rather than gHost, so the host must be uninstalled
    // or replaced before it is destroyed. Without a host the empty loader is passed on.
    if (host)
        strings = [host](uint32_t id, std::string& text) { return host->LoadString(id, text); };
    TSettingsStore::SetStringLoader(std::move(strings));
    SetDeferredCallReportHook(host ? &ReportThroughHost : nullptr);
    SetMediaProbe(host ? host->MediaProbe() : nullptr);
    SetScriptSoundService(host ? host->ScriptSounds() : nullptr);
    return previous;
}

TEngineHost* EngineHost() { return gHost; }

UINT TEngineHost::SetPalette(const RGBQUAD* colours, int count, int force) {
    return SetApplicationPalette(AppPalette(), MainWindow(), colours, count, force);
}

UINT SetApplicationPalette(CPalette* palette, HWND main, const RGBQUAD* colours, int count, int force) {
    if (!palette)
        return 0;
    // Kept for comparison: animating an existing palette leaves its handle alone, while building
    // one gives a new handle.
    const HGDIOBJ before = palette->GetSafeHandle();
    UINT realised = 0;
    // The palette is made first, so the handle comparison sees the result. A later call that only
    // animates, with force 0, skips realising and returns 0.
    if (MakePaletteFromColors(colours, count, palette, nullptr) && (force || palette->GetSafeHandle() != before) && main) {
        CClientDC dc(main);
        if (dc.GetSafeHdc()) {
            HPALETTE old = dc.SelectPalette(palette, FALSE);
            realised = dc.RealizePalette();
            // The old palette goes back before the DC is released, so the shared palette is not
            // left selected in it.
            dc.SelectPalette(old, TRUE);
        }
        if (realised > 0) {
            if (HWND view = GetDlgItem(main, static_cast<int>(AFX_IDW_PANE_FIRST)))
                InvalidateRect(view, nullptr, FALSE);
        }
    }
    RefreshDibColorTables(0, 256, palette);
    return realised;
}
