#pragma once
// The backend: what the layer needs from the machine's display, input and dialogs. Two exist:
// "headless" (memory screen, the test's virtual clock, scripted input and answers; in
// platform/backends/headless) and "sdl" (a real window; in tsq_platform_sdl). Each is made known
// by name (RegisterHeadlessBackend, RegisterSdlBackend: the programs call them at start, the test
// support before every test), so this layer knows none of them. One backend runs at a time, chosen
// by name; nothing above the layer asks which it is.
//
// A program calls StartBackend(name or the TSQ_BACKEND setting) once at start; a missing display
// or an unknown name throws CNotSupportedException with a message fit for the user, and no other
// backend is tried. When no backend was started, the first call that needs one starts the
// headless backend only if TSQ_BACKEND says "headless" (as it does in every test run) and it is
// registered, else throws.

#include "platform/base/WinTypes.h"
#include "platform/gdi/Surface.h"
#include "platform/user/Cursor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Moves waiting input into the message queue (through Input.h). Main thread.
    virtual void PumpEvents() = 0;
    // Blocks until input arrives, Wake is called or timeoutMs pass (kWaitForever: no limit).
    virtual void WaitEvents(uint32_t timeoutMs) = 0;
    // Ends a WaitEvents early. Any thread.
    virtual void Wake() {}
    // Shows the 8-bit surface through the palette. `changed` lists the rectangles (surface
    // coordinates, right and bottom exclusive, never empty) in which the surface differs from the
    // one presented before; the first present of a backend and every palette change list the
    // whole surface. A backend must update at least these; outside them its frame is unchanged.
    virtual void Present(const Surface8& surface, const Palette256& palette, const std::vector<RECT>& changed) = 0;
    virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) = 0;
    virtual void Beep(UINT /*type*/) {}
    // The cursor to show: a system cursor id from Window.h (0 for none/hidden), or an image cursor
    // (Cursor.h), which stays valid while it is shown.
    virtual void SetCursorShape(UINT /*cursorId*/) {}
    virtual void SetCursorImage(const CursorImage& /*image*/) {}
    // The title of the program's main window (its first unowned top-level window), for the
    // window manager's title bar.
    virtual void SetWindowTitle(const std::string& /*title*/) {}
    // Brings the program's window in front of other programs' (another copy asked for it).
    virtual void RaiseWindow() {}
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;
// Makes a backend known by name (RegisterHeadlessBackend and RegisterSdlBackend call this).
void RegisterBackend(const std::string& name, BackendFactory factory);
// Starts the named backend (empty: the TSQ_BACKEND setting, whose default is "sdl"), replacing
// any running one. Throws CNotSupportedException when the name is unknown or it cannot start.
Backend& StartBackend(const std::string& name = {});
// Installs a backend made by the caller (tests).
Backend& InstallBackend(std::unique_ptr<Backend> backend);
// The running backend (see the header comment for the lazy start).
Backend& CurrentBackend();
bool HasBackend();
void StopBackend();

// Shows the screen (Screen.h) now through the current backend: only the rectangles that changed
// since the last present; when neither a pixel nor the palette changed, the backend is not called
// at all, so a screen at rest costs one comparison per frame. The first present after a backend
// starts shows everything.
void PresentScreen();
// The rectangles in which `now` differs from `shown` (same size): each run of changed rows makes
// one rectangle spanning their leftmost to rightmost changed column; at most kMaxChangedRects,
// the last one widened to cover every change below it. Empty when the two are the same.
inline constexpr size_t kMaxChangedRects = 16;
std::vector<RECT> ChangedRects(const Surface8& shown, const Surface8& now);
// With TSQ_SAVE_FRAMES set, saves the presented screen as frame-NNNNN.bmp (NNNNN = number) in that
// folder; otherwise does nothing. Every backend calls it for every frame it presents.
void SavePresentedFrame(uint32_t number, const Surface8& surface, const Palette256& palette);

} // namespace platform
