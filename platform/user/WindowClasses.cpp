// Window classes: registered by name, compared without regard to case.

#include "platform/user/WindowSystemInternal.h"

using namespace platform::user;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || wc->lpszClassName.empty())
        return 0;
    auto& classes = S().classes;
    // Only the key is lowered; the stored class keeps its name as given.
    std::string key = Lower(wc->lpszClassName);
    if (classes.count(key))
        return 0;
    classes[key] = *wc;
    // Counted after the insertion, so the first class gets 0xC001 and 0 stays free to mean
    // failure.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL GetClassInfo(const char* className, WNDCLASS* out) {
    if (!className)
        return FALSE;
    auto& classes = S().classes;
    auto it = classes.find(Lower(className));
    if (it == classes.end())
        return FALSE;
    // A null out just asks whether the class exists.
    if (out)
        *out = it->second;
    return TRUE;
}
