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
    // Shows the 8-bit surface through the palette.
    virtual void Present(const Surface8& surface, const Palette256& palette) = 0;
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

// Shows the screen (Screen.h) now through the current backend.
void PresentScreen();

} // namespace platform
