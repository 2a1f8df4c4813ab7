#include "engine/foundation/ClickProbe.h"

#include <atomic>

#include "platform/base/Clock.h"
#include "platform/user/Messages.h"

BOOL PeekUserInput(HWND window, UINT kinds, UINT removeFlag) {
    if (kinds == 0)
        return FALSE;
    MSG msg;
    if (kinds == kInputEverything)
        return PeekMessage(&msg, window, 0, 0, removeFlag);
    // In this order, stopping at the first kind that has a message waiting.
    const struct {
        UINT kind;
        UINT first;
        UINT last;
    } ranges[] = {
        {kInputAnyMouse, WM_MOUSEFIRST, WM_MOUSELAST},
        {kInputKeyboard, WM_KEYFIRST, WM_KEYLAST},
        {kInputLeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {kInputAnyButton, WM_LBUTTONDOWN, WM_MOUSELAST},
    };
    for (const auto& range : ranges)
        if ((kinds & range.kind) && PeekMessage(&msg, window, range.first, range.last, removeFlag))
            return TRUE;
    return FALSE;
}

namespace {
std::atomic<uint32_t> gClicks{0};
} // namespace

void NoteClick() { gClicks.fetch_add(1, std::memory_order_relaxed); }

uint32_t ClickCount() { return gClicks.load(std::memory_order_relaxed); }

bool IsClickPending() { return PeekUserInput(nullptr, kInputLeftButton, PM_NOREMOVE) != FALSE; }

void WaitMilliseconds(uint32_t n) {
    // Sleeps rather than spins: under a virtual clock, Sleep moves the clock on, so the wait ends.
    const uint32_t start = timeGetTime();
    for (;;) {
        const int32_t elapsed = int32_t(timeGetTime() - start);
        if (elapsed >= int32_t(n))
            return;
        Sleep(uint32_t(int32_t(n) - elapsed));
    }
}
