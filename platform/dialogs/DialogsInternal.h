#pragma once
// What the dialog manager and the controls of this folder share.
#include "platform/dialogs/Dialogs.h"

#include <string>

namespace platform {

// Registers the control classes (Button, Static, Edit, ListBox, ComboBox, ScrollBar) unless they
// exist.
void RegisterDialogControlClasses();
// Forgets every control's state.
void ResetDialogControls();
void ResetEditControls();
void ResetListControls();
void ResetScrollBarControls();
void RegisterEditClass();
void RegisterListClasses();
void RegisterScrollBarClass();

// Drawing helpers of the 3-D look.
void Fill(HDC dc, RECT r, COLORREF colour);
// A one-pixel outline: topLeft along the top and left edge, bottomRight along the others.
void Edge(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight);
RECT Inset(RECT r, int by);
// The focus rectangle: every other pixel of the outline.
void FocusRect(HDC dc, RECT r);
// The sunken two-pixel border of an edit, list or combo box.
void SunkenBorder(HDC dc, RECT r);
// The text without its mnemonic marks ("&&" stays one '&').
std::string Plain(const std::string& text);
// The mnemonic letter of a text (upper case), or 0.
char MnemonicOf(const std::string& text);
// A raised push-button face with an arrow pointing left, right, up or down (0..3) in its middle.
void ArrowButton(HDC dc, RECT r, int direction, bool pushed, bool enabled);
// Sends WM_COMMAND with the notification code to the control's parent.
void Notify(HWND control, WORD code);
// The pixel width of text[0, count) in the font (the DC's font when null).
int TextWidth(HDC dc, HFONT font, const std::string& text, size_t count);
// Drops the dialog's system menu down at a point of its client area; (0, 0) stands for the left
// end of the caption (the menu then opens below it).
void OpenDialogSystemMenu(HWND dialog, POINT client);

} // namespace platform
