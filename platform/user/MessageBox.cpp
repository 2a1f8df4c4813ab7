#include "platform/user/MessageBox.h"

#include "platform/user/Backend.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"

namespace platform {

int MessageBoxButtons(UINT flags, int out[3]) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK: out[0] = IDOK; return 1;
    case MB_OKCANCEL:
        out[0] = IDOK;
        out[1] = IDCANCEL;
        return 2;
    case MB_ABORTRETRYIGNORE:
        out[0] = IDABORT;
        out[1] = IDRETRY;
        out[2] = IDIGNORE;
        return 3;
    case MB_YESNOCANCEL:
        out[0] = IDYES;
        out[1] = IDNO;
        out[2] = IDCANCEL;
        return 3;
    case MB_YESNO:
        out[0] = IDYES;
        out[1] = IDNO;
        return 2;
    case MB_RETRYCANCEL:
        out[0] = IDRETRY;
        out[1] = IDCANCEL;
        return 2;
    default: return 0;
    }
}

int MessageBoxCancelAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return 0; // Yes/No and Abort/Retry/Ignore must be answered with a button
    }
}

int MessageBoxSessionEndAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return MessageBoxCancelAnswer(flags);
    }
}

int MessageBoxDefaultAnswer(UINT flags) {
    int buttons[3] = {};
    int count = MessageBoxButtons(flags, buttons);
    if (count == 0)
        return 0;
    int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
    return buttons[index < count ? index : 0];
}

} // namespace platform

namespace {

constexpr const char* kBoxClass = "#32770";

// The box as a window of its own, so activation moves to it and back as the programs expect; it
// stays hidden because the backend draws the box itself.
class ModalBoxWindow {
public:
    explicit ModalBoxWindow(HWND owner, const char* caption) {
        WNDCLASS wc;
        if (!GetClassInfo(kBoxClass, &wc)) {
            wc.lpszClassName = kBoxClass;
            wc.lpfnWndProc = DefWindowProc;
            RegisterClass(&wc);
        }
        HWND root = owner;
        while (root && (GetWindowStyle(root) & WS_CHILD))
            root = GetParent(root);
        mOwner = IsWindow(root) ? root : nullptr;
        mFocus = GetFocus();
        mBox = CreateWindowEx(WS_EX_TOPMOST, kBoxClass, caption, WS_POPUP, 0, 0, 0, 0, mOwner, 0, nullptr);
        if (mOwner)
            mOwnerWasDisabled = EnableWindow(mOwner, FALSE) != FALSE;
        SetActiveWindow(mBox);
    }
    ~ModalBoxWindow() {
        if (mOwner && !mOwnerWasDisabled && IsWindow(mOwner))
            EnableWindow(mOwner, TRUE);
        DestroyWindow(mBox);
        // The control that had the focus before the box gets it back, as the user left it.
        if (mFocus && IsWindow(mFocus))
            SetFocus(mFocus);
    }
    ModalBoxWindow(const ModalBoxWindow&) = delete; // undoes its own changes once
    ModalBoxWindow& operator=(const ModalBoxWindow&) = delete;
    HWND Box() const { return mBox; }

private:
    HWND mOwner = nullptr;
    HWND mBox = nullptr;
    HWND mFocus = nullptr;
    bool mOwnerWasDisabled = false;
};

} // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    int buttons[3];
    if (platform::MessageBoxButtons(flags, buttons) == 0)
        return 0;
    if (platform::SessionEndRequested())
        return platform::MessageBoxSessionEndAnswer(flags); // nobody is there to answer
    const char* title = caption ? caption : "Error";
    ModalBoxWindow box(owner, title);
    return platform::CurrentBackend().ShowMessageBox(owner, text ? text : "", title, flags);
}
