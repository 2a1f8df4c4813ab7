/*
 * Keeps the one screen surface and its palette together in a function-local static, built on first
 * use, which all the functions here share.
 */
#include "platform/gdi/Screen.h"

namespace platform {
namespace {

struct ScreenState {
    Surface8 surface{kScreenWidth, kScreenHeight};
    Palette256 palette;
};

ScreenState& ScreenGlobals() {
    static ScreenState state;
    return state;
}

} // namespace

Surface8& ScreenSurface() { return ScreenGlobals().surface; }
Palette256& HardwarePalette() { return ScreenGlobals().palette; }

void SaveScreenBmp(const std::string& hostPath) { SaveBmp8(hostPath, ScreenGlobals().surface, ScreenGlobals().palette); }

// Changes both in place, so references handed out earlier stay valid.
void ResetScreen() {
    ScreenState& s = ScreenGlobals();
    s.surface.Fill(0);
    s.palette = Palette256{};
}

} // namespace platform
