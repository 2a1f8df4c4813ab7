/*
 * Reads the environment into one process-wide settings object. Settings() fills it on first use
 * and returns a reference, so a caller's change is seen by later readers until ReloadSettings
 * overwrites it.
 */
#include "platform/base/Settings.h"

#include <cstdlib>

namespace platform {

std::string EnvironmentValue(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset, so an empty TSQ_BACKEND still gives
    // "sdl".
    return value && *value ? std::string(value) : fallback;
}

namespace {

LayerSettings ReadSettings() {
    LayerSettings s;
    s.backend = EnvironmentValue("TSQ_BACKEND", "sdl");
    s.machineRoot = EnvironmentValue("TSQ_MACHINE_ROOT");
    s.windowsVersion = EnvironmentValue("TSQ_WINDOWS_VERSION", "95");
    s.saveFramesDir = EnvironmentValue("TSQ_SAVE_FRAMES");
    s.frameLogPath = EnvironmentValue("TSQ_FRAME_LOG");
    s.testChannelPath = EnvironmentValue("TSQ_TEST_CHANNEL");
    std::string full = EnvironmentValue("TSQ_FULLSCREEN", "0");
    // Any text except exactly "0" turns this on, even "no" or "00"; unset or empty stays off.
    s.fullScreen = full != "0";
    s.programDir = EnvironmentValue("TSQ_PROGRAM_DIR");
    s.moduleFile = EnvironmentValue("TSQ_MODULE_FILE");
    s.commandLine = EnvironmentValue("TSQ_COMMAND_LINE");
    s.commandArguments = EnvironmentValue("TSQ_COMMAND_ARGS");
    s.currentDirectory = EnvironmentValue("TSQ_CURRENT_DIRECTORY");
    s.desktopEntries = EnvironmentValue("TSQ_DESKTOP_ENTRIES");
    return s;
}

} // namespace

LayerSettings& Settings() {
    static LayerSettings settings = ReadSettings();
    return settings;
}

void ReloadSettings() { Settings() = ReadSettings(); }

} // namespace platform
