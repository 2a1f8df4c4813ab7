/*
 * Works out from a box's flags which buttons it has and which answer stands for cancel or default,
 * and hands the box itself to the current backend. MessageBoxButtons is the base: the default
 * answer and the check for a known type both rest on its count, where 0 means an unknown type.
 */
#include "platform/MessageBox.h"

#include "platform/Backend.h"

namespace platform {

int MessageBoxButtons(UINT flags, int out[3]) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK: out[0] = IDOK; return 1;
    case MB_OKCANCEL: out[0] = IDOK; out[1] = IDCANCEL; return 2;
    case MB_ABORTRETRYIGNORE: out[0] = IDABORT; out[1] = IDRETRY; out[2] = IDIGNORE; return 3;
    case MB_YESNOCANCEL: out[0] = IDYES; out[1] = IDNO; out[2] = IDCANCEL; return 3;
    case MB_YESNO: out[0] = IDYES; out[1] = IDNO; return 2;
    case MB_RETRYCANCEL: out[0] = IDRETRY; out[1] = IDCANCEL; return 2;
    default: return 0;
    }
}

int MessageBoxCancelAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

int MessageBoxDefaultAnswer(UINT flags) {
    int buttons[3] = {};
    int count = MessageBoxButtons(flags, buttons);
    if (count == 0)
        return 0;
    int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
    // MB_YESNO with MB_DEFBUTTON2 gives index 1, so IDNO. MB_DEFBUTTON3 on the same box gives
    // index 2, past its two buttons, and falls back to IDYES.
    return buttons[index < count ? index : 0];
}

} // namespace platform

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    int buttons[3];
    if (platform::MessageBoxButtons(flags, buttons) == 0)
        return 0;
    return platform::CurrentBackend().ShowMessageBox(owner, text ? text : "", caption ? caption : "Error", flags);
}
