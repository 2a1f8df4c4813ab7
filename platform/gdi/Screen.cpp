#include "platform/gdi/Screen.h"

namespace platform {
namespace {

struct ScreenState {
    Surface8 surface{kScreenWidth, kScreenHeight};
    Palette256 palette;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

} // namespace

Surface8& ScreenSurface() { return State().surface; }
Palette256& HardwarePalette() { return State().palette; }

void SaveScreenBmp(const std::string& hostPath) { SaveBmp8(hostPath, State().surface, State().palette); }

void ResetScreen() {
    ScreenState& s = State();
    s.surface.Fill(0);
    s.palette = Palette256{};
}

} // namespace platform
