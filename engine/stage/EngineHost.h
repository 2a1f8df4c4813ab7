#pragma once
// The engine application as the layers beneath it see it. The foundation and the stage call a few
// services that only the application can give: its main window, its palette, its resources and
// its way of telling the user about a failure. The application (CBaseApp, App.h) implements
// TEngineHost and installs it once, at the start of its InitInstance, before its first screen;
// each service then reaches the seam that calls it. Tests install a host of their own with
// ScopedEngineHost. Main thread only.

#include <cstdint>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Seam.h"
#include "platform/classlib/GdiClasses.h"

class TMediaProbe;
class TScriptSoundService;

class TEngineHost {
public:
    virtual ~TEngineHost() = default;

    // The main window, null before it is made and after it is gone. The scene controller posts
    // its screen requests and the exit command to it.
    virtual HWND MainWindow() const = 0;
    // The application palette, the one logical palette that every screen, picture and video
    // shares. The object lives as long as the host and may hold no GDI palette yet (until the
    // first screen sets its colours). Asked once, when the host is installed.
    virtual CPalette* AppPalette() = 0;
    // A new bitmap for the application's bitmap resource id (the caller deletes it), or null.
    virtual HBITMAP LoadBitmapResource(int32_t id) = 0;
    // The application's string-table text for id; false when the id is unknown.
    virtual bool LoadString(uint32_t id, std::string& text) = 0;
    // Tells the user about an exception that escaped a deferred call. Must accept any exception
    // and may be called again while it runs (a message box dispatches messages).
    virtual void ReportException(CException& exception) = 0;
    // The media devices as the system probes see them (the sound layer's), or null for the
    // probes' built-in answers. Asked once, when the host is installed.
    virtual TMediaProbe* MediaProbe() = 0;
    // Where scripted sprites play their sounds (the sound layer's pool, PoolScriptSounds), or null
    // for silent scripts. Asked once, when the host is installed.
    virtual TScriptSoundService* ScriptSounds() { return nullptr; }

    // SetApplicationPalette on this host's palette and main window.
    UINT SetPalette(const RGBQUAD* colours, int count, int force);
};

// Installs the host (not owned; null: none) and returns the previous one. MainWindow is asked by
// the scene controller through EngineHost() whenever it needs it; each other service goes into its
// seam:
//   AppPalette              SetDrawPalette           (pictures, DIBs, ports, window drawing scopes)
//   LoadBitmapResource      SetBitmapResourceLoader  (TileBitmapResource, DrawBitmapResource)
//   LoadString              TSettingsStore::SetStringLoader
//   ReportException         SetDeferredCallReportHook
//   MediaProbe              SetMediaProbe            (the system probes' wave and video answers)
//   ScriptSounds            SetScriptSoundService    (the sounds of step scripts)
// Null puts every one of them back to its default. Installing a host replaces whatever those seams
// held; a seam installed on its own afterwards (a test's ScopedMediaProbe) overrides the host's
// service for its own scope.
TEngineHost* SetEngineHost(TEngineHost* host);
TEngineHost* EngineHost();
using ScopedEngineHost = platform::ScopedSeam<&SetEngineHost>;

// Makes the colours the application palette: builds it, or animates it when it exists
// (MakePaletteFromColors: the static colours at both ends, black past the count; no colours: all
// black between them). When that worked, a main window is given and force is set or the palette
// handle changed, realises it in the foreground in a client DC of the main window and, when
// entries changed, invalidates the main window's view (its child AFX_IDW_PANE_FIRST) without
// erasing. The drawing DIBs' colour tables are refreshed from it in every case. The realised
// count, or 0 (also without a palette object).
UINT SetApplicationPalette(CPalette* palette, HWND main, const RGBQUAD* colours, int count, int force);
