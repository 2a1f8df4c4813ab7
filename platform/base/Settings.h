#pragma once
// The layer's own settings, read once from the environment (the only place besides DebugPrint that
// reads it) and changeable by tests:
//   TSQ_BACKEND          sdl | headless              (default sdl)
//   TSQ_MACHINE_ROOT     host folder of the machine  (default ~/.local/share/tessary/machine)
//   TSQ_WINDOWS_VERSION  95 | nt | win32s            (default 95)
//   TSQ_DEBUG            non-empty and not 0 turns tracing on (read by DebugPrint)
//   TSQ_SAVE_FRAMES      host folder: every presented frame is saved there as frame-NNNNN.bmp (the
//                        headless backend's and a real window's alike)
//   TSQ_TEST_CHANNEL     host file: the program appends there the lines a test waits for
//                        (TestChannel.h); unset, it says nothing
//   TSQ_FULLSCREEN       1: the SDL window starts full screen (640x480 scaled)
//   TSQ_IMAGE_DIFF_DIR   host folder where picture comparisons write mismatching pictures
//   TSQ_DOCUMENTS_DIR    host folder where printouts are kept as PDF files (default: the XDG
//                        documents folder)
//   TSQ_DESKTOP_ENTRIES  host folder for the desktop entries of the machine's Start Menu links,
//                        whichever machine it is (default: only the per-user machine's, in the XDG
//                        applications folder; see ShellLink.h)
//   SDL_VIDEODRIVER      (SDL's own) the one video driver the SDL backend tries
// Set by the layer for a program it starts (Process.h), read by the started program:
//   TSQ_PROGRAM_DIR      host folder of the project's Linux programs (default: this program's own)
//   TSQ_MODULE_FILE      the Windows path the program was started as (GetModuleFileName)
//   TSQ_COMMAND_LINE     the whole Windows command line (GetCommandLine)
//   TSQ_COMMAND_ARGS     the part of it after the program's name
//   TSQ_CURRENT_DIRECTORY the Windows folder the program starts in
// Main thread only.

#include <string>

namespace platform {

struct LayerSettings {
    std::string backend = "sdl";
    std::string machineRoot; // empty: the per-user default
    std::string windowsVersion = "95";
    std::string saveFramesDir;
    // A file the real backend appends its timing lines to (the benchmarks read it); empty: none.
    std::string frameLogPath;
    std::string testChannelPath; // empty: the test channel is off
    bool fullScreen = false;
    std::string programDir; // empty: the folder of the running program
    std::string moduleFile; // empty: the machine's default
    std::string commandLine;
    std::string commandArguments;
    std::string currentDirectory; // empty: the machine's default
    std::string desktopEntries;   // empty: the per-user machine's rule
};

// The settings, read from the environment on first use.
LayerSettings& Settings();
// Reads the environment again (tests that set variables).
void ReloadSettings();
// One environment variable, or the fallback when it is unset or empty.
std::string EnvironmentValue(const char* name, const std::string& fallback = {});

} // namespace platform
