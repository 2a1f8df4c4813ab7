/*
 * Drives dialogs from tests by queuing mouse and key input and by reading controls through window
 * messages. The input functions return before the program has reacted, so a message loop, or
 * ServeDialogInput, must run before a test looks at the result. DialogScript hooks the opening of
 * dialogs and runs the queued steps in order, which lets a test act inside a modal loop it does
 * not control. Anything that does not match the test's expectation is thrown as
 * HeadlessScriptError.
 */
#include "platform/testing/DialogDriver.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/user/Input.h"

#include <algorithm>
#include <cctype>

namespace platform {

HWND RequireDialog(UINT templateId) {
    HWND dialog = FindOpenDialog(templateId);
    if (!dialog)
        throw HeadlessScriptError("no dialog " + std::to_string(templateId) + " is open");
    return dialog;
}

std::string DlgItemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        throw HeadlessScriptError("the dialog has no control " + std::to_string(id));
    return GetWindowTextString(control);
}

void ClickDlgItem(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    RECT r;
    if (!control || !GetWindowRect(control, &r))
        throw HeadlessScriptError("the dialog has no control " + std::to_string(id));
    // The window rectangle is in screen coordinates, which the input calls below take as well.
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    InputMouseMove(x, y);
    InputMouseButton(MouseButton::Left, true, x, y);
    InputMouseButton(MouseButton::Left, false, x, y);
}

// Shift goes down before the key and up after it, so both key events happen while it is held.
void PressKey(int vk, bool shift) {
    if (shift)
        InputKey(VK_SHIFT, true);
    InputKey(vk, true);
    InputKey(vk, false);
    if (shift)
        InputKey(VK_SHIFT, false);
}

void PressAltKey(int vk) {
    InputKey(VK_MENU, true);
    InputKey(vk, true);
    InputKey(vk, false);
    InputKey(VK_MENU, false);
}

// Walks the bytes, pressing keys for ASCII and passing each run of bytes from 0x80 up as one
// piece, so no UTF-8 character is split. For the bytes 61 C3 A9 it presses the key for 'a', then
// hands over C3 A9 together. A throw partway leaves the earlier characters queued.
void TypeText(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const char ch = text[at];
        if (static_cast<unsigned char>(ch) >= 0x80) {
            size_t end = at + 1; // the run of characters beyond ASCII
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
                ++end;
            InputText(text.substr(at, end - at));
            at = end;
            continue;
        }
        int vk = 0;
        bool shift = false;
        if (!KeyOfCharacter(ch, &vk, &shift))
            throw HeadlessScriptError(std::string("cannot type '") + ch + "'");
        PressKey(vk, shift);
        ++at;
    }
}

void ServeDialogInput(HWND dialog) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message the dialog takes as navigation is already handled and must not be dispatched a
        // second time.
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

namespace {

HWND RequireControl(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        throw HeadlessScriptError("the dialog has no control " + std::to_string(id));
    return control;
}

// A control of another class is treated as a list box by the callers, which then send it LB_
// messages.
bool IsCombo(HWND control) {
    char name[32];
    GetClassName(control, name, sizeof name);
    return std::string(name) == "ComboBox";
}

} // namespace

std::vector<std::string> ListItemTexts(HWND dialog, int id) {
    HWND control = RequireControl(dialog, id);
    const bool combo = IsCombo(control);
    const int n = static_cast<int>(SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i) {
        const LRESULT length = SendMessage(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // The message writes a terminating zero too, so the buffer is one longer than the text and
        // is cut back afterwards. An error length of -1 counts as 0.
        std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendMessage(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
        items.push_back(text);
    }
    return items;
}

std::string SelectedItemText(HWND dialog, int id) {
    HWND control = RequireControl(dialog, id);
    const LRESULT selected = SendMessage(control, IsCombo(control) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    const std::vector<std::string> items = ListItemTexts(dialog, id);
    return selected >= 0 && selected < static_cast<LRESULT>(items.size()) ? items[static_cast<size_t>(selected)] : "";
}

// Finds the first item with the text, then reaches it by input rather than by setting the
// selection. The list is read at once but the presses are queued, so the items must not change
// before they are served.
void SelectListItem(HWND dialog, int id, const std::string& text, bool doubleClick) {
    HWND control = RequireControl(dialog, id);
    const std::vector<std::string> items = ListItemTexts(dialog, id);
    const auto found = std::find(items.begin(), items.end(), text);
    if (found == items.end())
        throw HeadlessScriptError("control " + std::to_string(id) + " has no item \"" + text + "\"");
    const int index = static_cast<int>(found - items.begin());
    if (IsCombo(control)) {
        SetFocus(control);
        // The presses have not taken effect yet, so the position is counted here instead of read
        // back: from item 1 to item 4 makes three Down presses.
        int at = static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0));
        if (at < 0) {
            // With no selection there is nothing to count from, so Home goes first to reach item
            // 0.
            PressKey(VK_HOME);
            at = 0;
        }
        for (; at < index; ++at)
            PressKey(VK_DOWN);
        for (; at > index; --at)
            PressKey(VK_UP);
        return;
    }
    const int top = static_cast<int>(SendMessage(control, LB_GETTOPINDEX, 0, 0));
    RECT item;
    SendMessage(control, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    RECT client;
    GetClientRect(control, &client);
    // A click must land inside the client area, so an item that is not fully visible is scrolled
    // to the top. Its rectangle is then read again because scrolling moved it.
    if (item.top < 0 || item.bottom > client.bottom || index < top) {
        SendMessage(control, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessage(control, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    POINT p = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    // Item rectangles are relative to the list box, while mouse input takes screen positions.
    ClientToScreen(control, &p);
    InputMouseMove(p.x, p.y);
    InputMouseButton(MouseButton::Left, true, p.x, p.y);
    InputMouseButton(MouseButton::Left, false, p.x, p.y);
    if (doubleClick) {
        InputMouseButton(MouseButton::Left, true, p.x, p.y);
        InputMouseButton(MouseButton::Left, false, p.x, p.y);
    }
}

DialogScript::DialogScript() {
    // The hook holds this object's address, so the script must stay in place until the destructor
    // puts the previous hook back. Nested scripts have to be destroyed in reverse order of
    // creation. The previous hook is kept but not called meanwhile.
    mPrevious = SetDialogOpenedHook([this](HWND dialog, UINT templateId) { OnOpened(dialog, templateId); });
}

DialogScript::~DialogScript() { SetDialogOpenedHook(std::move(mPrevious)); }

DialogScript& DialogScript::Then(UINT templateId, Step step) {
    mSteps.emplace_back(templateId, std::move(step));
    return *this;
}

void DialogScript::OnOpened(HWND dialog, UINT templateId) {
    // Recorded before the checks, so a dialog that was not expected also appears in Opened.
    mOpened.push_back(templateId);
    if (mSteps.empty())
        throw HeadlessScriptError("dialog " + std::to_string(templateId) + " opened with no step scripted");
    // The step is moved out and removed before it runs, so if it opens another dialog, that one
    // meets the following step and not this one again.
    auto [expected, step] = std::move(mSteps.front());
    mSteps.pop_front();
    if (expected != templateId)
        throw HeadlessScriptError("dialog " + std::to_string(templateId) + " opened where dialog " + std::to_string(expected) +
                                  " was expected");
    // An empty step is allowed and checks just that the right dialog opened.
    if (step)
        step(dialog);
}

} // namespace platform
