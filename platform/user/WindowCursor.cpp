// The cursor shown over the windows and its display count.

#include "platform/user/WindowSystemInternal.h"

#include "platform/user/Backend.h"
#include "platform/user/Cursor.h"

using namespace platform::user;

namespace {
constexpr UINT kFirstSystemCursor = 32512;
constexpr UINT kLastSystemCursor = 32700;

// The system cursor id a cursor handle stands for (0 for null or a cursor made elsewhere).
UINT CursorId(HCURSOR cursor) {
    auto value = reinterpret_cast<uintptr_t>(cursor);
    // A system cursor's handle is its id cast to a pointer by LoadCursor, so the range check alone
    // tells it from other handles.
    return value >= kFirstSystemCursor && value <= kLastSystemCursor ? static_cast<UINT>(value) : 0;
}

void ShowCursorShape() {
    // Without a backend the cursor and count are still kept in the state; only the display is
    // skipped.
    if (!platform::HasBackend())
        return;
    State& s = S();
    // A negative count leaves image null and then sends shape 0, so one path hides both kinds of
    // cursor.
    const platform::CursorImage* image = s.showCount >= 0 ? platform::CursorImageOf(s.cursor) : nullptr;
    if (image)
        platform::CurrentBackend().SetCursorImage(*image);
    else
        platform::CurrentBackend().SetCursorShape(s.showCount >= 0 ? CursorId(s.cursor) : 0);
}
} // namespace

HCURSOR LoadCursor(void* instance, UINT cursorId) {
    if (!instance && cursorId >= kFirstSystemCursor && cursorId <= kLastSystemCursor)
        return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursorId));
    // With an instance any id is looked up as a program resource; without one, ids from 32001 to
    // 32511 give null.
    if (instance || cursorId < 32001)
        return platform::CursorResource(cursorId);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    if (old != cursor)
        ShowCursorShape();
    return old;
}

HCURSOR GetCursor() { return S().cursor; }

int ShowCursor(BOOL show) {
    State& s = S();
    bool wasShown = s.showCount >= 0;
    s.showCount += show ? 1 : -1;
    // Only crossing between 0 and -1 reaches the backend: hiding twice from 0 gives -1, then -2,
    // and the second call changes nothing on screen.
    if (wasShown != (s.showCount >= 0))
        ShowCursorShape();
    return s.showCount;
}
