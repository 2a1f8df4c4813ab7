/*
 * Keeps the one screen surface and its palette for the whole process and passes both to the
 * current backend on each present. Callers draw through the references, and nothing reaches the
 * backend until PresentScreen.
 */
#include "platform/Screen.h"

#include "platform/Backend.h"

namespace platform {
namespace {

struct ScreenState {
    Surface8 surface{kScreenWidth, kScreenHeight};
    Palette256 palette;
    uint32_t presents = 0;
};

ScreenState& State() {
    // Built on first use, so the order in which other static objects start doesn't matter.
    static ScreenState state;
    return state;
}

} // namespace

Surface8& ScreenSurface() { return State().surface; }
Palette256& HardwarePalette() { return State().palette; }

void PresentScreen() {
    ScreenState& s = State();
    ++s.presents;
    CurrentBackend().Present(s.surface, s.palette);
}

uint32_t PresentCount() { return State().presents; }

void SaveScreenBmp(const std::string& hostPath) { SaveBmp8(hostPath, State().surface, State().palette); }

void ResetScreen() {
    ScreenState& s = State();
    s.surface.Fill(0);
    s.palette = Palette256{};
    s.presents = 0;
}

} // namespace platform
