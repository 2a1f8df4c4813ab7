#include "platform/testing/DialogDriver.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/user/Input.h"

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
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    InputMouseMove(x, y);
    InputMouseButton(MouseButton::Left, true, x, y);
    InputMouseButton(MouseButton::Left, false, x, y);
}

void PressKey(int vk, bool shift) {
    if (shift)
        InputKey(VK_SHIFT, true);
    InputKey(vk, true);
    InputKey(vk, false);
    if (shift)
        InputKey(VK_SHIFT, false);
}

DialogScript::DialogScript() {
    mPrevious = SetDialogOpenedHook([this](HWND dialog, UINT templateId) { OnOpened(dialog, templateId); });
}

DialogScript::~DialogScript() { SetDialogOpenedHook(std::move(mPrevious)); }

DialogScript& DialogScript::Then(UINT templateId, Step step) {
    mSteps.emplace_back(templateId, std::move(step));
    return *this;
}

void DialogScript::OnOpened(HWND dialog, UINT templateId) {
    mOpened.push_back(templateId);
    if (mSteps.empty())
        throw HeadlessScriptError("dialog " + std::to_string(templateId) + " opened with no step scripted");
    auto [expected, step] = std::move(mSteps.front());
    mSteps.pop_front();
    if (expected != templateId)
        throw HeadlessScriptError("dialog " + std::to_string(templateId) + " opened where dialog " + std::to_string(expected) +
                                  " was expected");
    if (step)
        step(dialog);
}

} // namespace platform
