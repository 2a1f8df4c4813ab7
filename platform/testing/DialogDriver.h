#pragma once
// Driving dialogs from a headless test: find the open dialog by its template id, read its
// controls, click them and press keys as a user would (the input is served by whatever loop runs:
// the dialog's modal loop or HeadlessSession::DispatchPending), and script the steps to take as
// the program's dialogs open inside its loops.
#include "platform/dialogs/Dialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The open dialog made from the template; throws HeadlessScriptError when there is none.
HWND RequireDialog(UINT templateId);
// The control's text; throws HeadlessScriptError when the dialog has no such control.
std::string DlgItemText(HWND dialog, int id);
// A left click at the control's centre (mouse move, press, release), queued as input.
void ClickDlgItem(HWND dialog, int id);
// The key pressed and released, with Shift held around it when asked; queued as input.
void PressKey(int vk, bool shift = false);

// Alt held around the key (a mnemonic); queued as input.
void PressAltKey(int vk);
// Types the text (UTF-8, as a person types it on the host) into the focus: printable ASCII as key
// presses of a US keyboard (Shift for capitals and the shifted punctuation), every other character
// as the host's input method hands it over (InputText). ASCII control characters throw
// HeadlessScriptError.
void TypeText(const std::string& text);
// Serves the input queued so far at once, as the dialog's own loop would: its keys through
// IsDialogMessage (Tab, Enter, Escape), everything else dispatched. For a test's step that acts on a
// dialog and looks at the outcome before the dialog's loop runs again.
void ServeDialogInput(HWND dialog);
// The items of a list box or combo box, and the selected item's text ("" when none); throw
// HeadlessScriptError when the dialog has no such control.
std::vector<std::string> ListItemTexts(HWND dialog, int id);
std::string SelectedItemText(HWND dialog, int id);
// Selects the item with exactly that text as a user does: in a list box a click on it (scrolled
// into view first; a double click when asked), in a combo box the arrow keys from the selection
// (each step notifies). Throws HeadlessScriptError when there is no such item.
void SelectListItem(HWND dialog, int id, const std::string& text, bool doubleClick = false);

// Steps taken as dialogs open (through SetDialogOpenedHook, restored on destruction): each dialog
// that opens takes the next step, which must be for its template, else HeadlessScriptError is
// thrown out of the call that opened it, as it is for a dialog opening with no step left.
class DialogScript {
public:
    using Step = std::function<void(HWND dialog)>;
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete; // restores the previous hook once
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& Then(UINT templateId, Step step);
    size_t StepsLeft() const { return mSteps.size(); }
    const std::vector<UINT>& Opened() const { return mOpened; } // template ids in opening order

private:
    void OnOpened(HWND dialog, UINT templateId);
    std::deque<std::pair<UINT, Step>> mSteps;
    std::vector<UINT> mOpened;
    DialogOpenedHook mPrevious;
};

} // namespace platform
