/*
 * Keeps one running backend, a table of factories by name and a copy of the last frame presented.
 * Starting looks up the factory, drops the old backend and installs the new one, which also marks
 * the copied frame as stale. PresentScreen compares the screen with that copy, passes the
 * differing rectangles to the backend and then brings the copy up to date. The shared state has no
 * lock.
 */
#include "platform/user/Backend.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform {

namespace {
std::unique_ptr<Backend>& BackendSlot() {
    static std::unique_ptr<Backend> current;
    return current;
}

// What the current backend shows: the screen and palette of the last present.
struct ShownFrame {
    Surface8 pixels;
    Palette256 palette;
    // While false, the next PresentScreen sends the whole screen, whatever `pixels` and `palette`
    // still hold.
    bool valid = false;
};

ShownFrame& PresentedFrame() {
    static ShownFrame shown;
    return shown;
}

std::map<std::string, BackendFactory>& Factories() {
    static std::map<std::string, BackendFactory> factories;
    return factories;
}
} // namespace

// Registering a name again replaces its factory; a backend already running is not touched.
void RegisterBackend(const std::string& name, BackendFactory factory) { Factories()[name] = std::move(factory); }

Backend& StartBackend(const std::string& requested) {
    std::string name = requested.empty() ? Settings().backend : requested;
    auto it = Factories().find(name);
    if (it == Factories().end()) {
        if (name == "sdl")
            throw CNotSupportedException("this program was built without its display backend (sdl)");
        throw CNotSupportedException("unknown display backend \"" + name + "\" (TSQ_BACKEND is sdl or headless)");
    }
    // The old backend is destroyed before the factory makes the new one, so the two never overlap.
    // If the factory throws, no backend is left running; an unknown name throws earlier and leaves
    // the old one in place.
    StopBackend();
    return InstallBackend(it->second()); // a factory that cannot start throws; nothing else is tried
}

Backend& InstallBackend(std::unique_ptr<Backend> backend) {
    BackendSlot() = std::move(backend);
    PresentedFrame().valid = false; // a new backend shows nothing yet
    return *BackendSlot();
}

Backend& CurrentBackend() {
    if (!BackendSlot()) {
        if (Settings().backend != "headless")
            throw CNotSupportedException("no display backend was started");
        StartBackend("headless");
    }
    return *BackendSlot();
}

bool HasBackend() { return BackendSlot() != nullptr; }

void StopBackend() {
    BackendSlot().reset();
    PresentedFrame().valid = false;
}

// Compares row by row and reads both surfaces at the width and height of `now`, so the caller must
// make sure the sizes match.
std::vector<RECT> ChangedRects(const Surface8& shown, const Surface8& now) {
    std::vector<RECT> rects;
    const int width = now.Width();
    bool inRun = false;
    for (int y = 0; y < now.Height(); ++y) {
        const uint8_t* a = shown.Row(y);
        const uint8_t* b = now.Row(y);
        if (std::memcmp(a, b, static_cast<size_t>(width)) == 0) {
            inRun = false;
            continue;
        }
        int left = 0;
        // Needs no bounds check: memcmp found a difference in this row, so both scans stop at a
        // differing pixel.
        while (a[left] == b[left])
            ++left;
        int right = width;
        while (a[right - 1] == b[right - 1])
            --right;
        // A row that goes on a run widens it; with too many separate runs, the last rectangle takes
        // in every further change.
        if (inRun || rects.size() == kMaxChangedRects) {
            // Example: row 3 differs in columns 10 to 19 and row 4 in 5 to 12. Row 3 adds {10, 3,
            // 20, 4}; row 4 widens it to {5, 3, 20, 5}. Once the list is full, a later run also
            // takes in the unchanged rows above it.
            RECT& rect = rects.back();
            rect.left = std::min<LONG>(rect.left, left);
            rect.right = std::max<LONG>(rect.right, right);
            rect.bottom = y + 1;
        } else {
            rects.push_back(RECT{left, y, right, y + 1});
        }
        inRun = true;
    }
    return rects;
}

void PresentScreen() {
    Backend& backend = CurrentBackend();
    const Surface8& screen = ScreenSurface();
    const Palette256& palette = HardwarePalette();
    ShownFrame& shown = PresentedFrame();
    std::vector<RECT> changed;
    // A palette change can alter the look of pixels whose bytes are equal, so it forces a full
    // present. The size tests also guard the ChangedRects call below.
    if (!shown.valid || shown.palette != palette || shown.pixels.Width() != screen.Width() ||
        shown.pixels.Height() != screen.Height()) {
        changed.push_back(RECT{0, 0, screen.Width(), screen.Height()});
    } else {
        changed = ChangedRects(shown.pixels, screen);
        if (changed.empty())
            return; // nothing to show that is not shown already
    }
    // The copy is updated only after this returns; if Present throws, the same changes are found
    // again next time.
    backend.Present(screen, palette, changed);
    if (shown.pixels.Width() != screen.Width() || shown.pixels.Height() != screen.Height()) {
        shown.pixels = screen;
    } else {
        // With equal sizes, copying the changed rectangles is enough: outside them the copy
        // already matches, and a full present lists the whole screen.
        for (const RECT& rect : changed)
            for (LONG y = rect.top; y < rect.bottom; ++y)
                std::memcpy(shown.pixels.Row(y) + rect.left, screen.Row(y) + rect.left,
                            static_cast<size_t>(rect.right - rect.left));
    }
    shown.palette = palette;
    shown.valid = true;
}

void SavePresentedFrame(uint32_t number, const Surface8& surface, const Palette256& palette) {
    const std::string& folder = Settings().saveFramesDir;
    if (folder.empty())
        return;
    char name[32];
    // Number 42 gives "/frame-00042.bmp"; numbers above 99999 simply get longer, and even ten
    // digits fit the buffer.
    std::snprintf(name, sizeof name, "/frame-%05u.bmp", number);
    SaveBmp8(folder + name, surface, palette);
}

} // namespace platform
