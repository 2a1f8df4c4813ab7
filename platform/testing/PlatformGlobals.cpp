#include "platform/testing/PlatformGlobals.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Settings.h"
#include "platform/classlib/Wnd.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Printer.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/WinG.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/machine/ShellLink.h"
#include "platform/machine/SystemInfo.h"
#include "platform/machine/Version.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/DirectSound.h"
#include "platform/mmsystem/Mci.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/mmsystem/Timer.h"
#include "platform/mmsystem/WaveImage.h"
#include "platform/mmsystem/WaveMix.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/user/Backend.h"
#include "platform/user/Cursor.h"
#include "platform/user/SharedWindows.h"
#include "platform/user/Window.h"

namespace platform {

void ResetPlatformGlobals() {
    ResetMultimediaTimers(); // first: no timer thread may run into what the rest resets
    ResetPlaySound();        // the players before the wave output they play through
    ResetDirectSound();
    ResetWaveMix();
    SetProgramWaves(nullptr);
    ResetMci();     // before the wave output and the windows its devices use
    ResetWaveOut(); // before the output goes: an open stream stops through it
    SetAudioOutput(nullptr);
    ResetSharedWindows();
    ReloadSettings(); // before the facts, which start from the settings
    ResetTracing();
    SetClockSource(nullptr);

    ResetWindowSystem();
    ResetPrinting();
    ResetDialogs(); // after the windows: their destruction still reaches the dialogs' state
    ResetWindowObjects();
    ResetCursors();
    ResetScreen();
    ResetSystemInfo();
    ResetDisplay(); // the static colours go into the freshly blanked hardware palette
    ResetWinG();
    StopBackend();
    RegisterHeadlessBackend(); // a test program knows the headless backend, as TSQ_BACKEND asks

    SetCurrentMachine(nullptr);
    SetRegistryFolder({});
    SetVersionFunctions(nullptr);
    SetDesktopEntryFolder({});
    SetErrorMode(0);
    SetLastError(0);
}

} // namespace platform
