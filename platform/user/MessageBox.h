#pragma once
// The system message box: a caption, a text and one to three buttons, shown modally over the
// owner window. The SDL backend draws it in the program's window and waits for a click (or
// Return/Escape); the headless backend records the call and returns the next answer the test
// scripted (platform/backends/headless/HeadlessBackend.h), failing loudly when none was.

#include "platform/base/WinTypes.h"

// Buttons (low nibble).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button.
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement (accepted; the box is always modal to the program).
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the box and returns the button chosen (an ID* value). Escape or the window manager's
// close picks Cancel when the box has one, OK for MB_OK, and does nothing otherwise. While the box
// is up it is the active window (its owner gets WM_ACTIVATE(WA_INACTIVE) and is disabled), and
// posted messages, timers and paints of the program keep being dispatched; the user's input goes
// only to the box. text may hold '\n'. Returns 0 when the box could not be shown.
// When the desktop session ends while the box is up (platform/user/Input.h), the box closes with
// the answer that changes nothing (MessageBoxSessionEndAnswer) and the session's end goes on at the
// program's next GetMessage; a box asked for while that end still waits is not shown and gives the
// same answer at once. So a program without a message loop runs to its end by its own ways.
int MessageBox(HWND owner, const char* text, const char* caption, UINT flags);

namespace platform {
// The buttons of a box type, left to right, as ID* answers; the answer Escape gives (0: none);
// the button that Return presses.
int MessageBoxButtons(UINT flags, int out[3]);
int MessageBoxCancelAnswer(UINT flags);
int MessageBoxDefaultAnswer(UINT flags);
// The answer when the session ends: Cancel when the box has it, else OK, No or Abort.
int MessageBoxSessionEndAnswer(UINT flags);
} // namespace platform
