#include "platform/dialogs/Dialogs.h"

#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/WindowDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kTemplates = R"(DIALOG 200
  RECT 0 0 160 90
  STYLE 0x90C80800
  CAPTION "Owner drawn"
  CONTROL Button 10 "Logo" 0x5001000B 6 6 60 30
  CONTROL Button 11 "Plain" 0x50010000 80 6 50 14
  CONTROL Button 1 "OK" 0x50010001 80 24 50 14
END
)";

class DialogControls : public testing::Test {
protected:
    void SetUp() override { installed = platform::SetProgramResources(&resources); }
    void TearDown() override { platform::SetProgramResources(installed); }

    // A program's loop for a modeless dialog.
    static void Pump(HWND dialog) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    platform::HeadlessSession session;
    platform::ResourceSet resources = platform::ParseResourceScript(kTemplates, "controls.resources");
    const platform::ResourceSet* installed = nullptr;
    std::vector<int> commands;
};

struct DrawCall {
    UINT id, action, state;
    RECT rect;
};

TEST_F(DialogControls, OwnerDrawnButtonAsksItsParentToDrawEachStateChange) {
    std::vector<DrawCall> draws;
    HWND dialog = CreateDialog(nullptr, 200, nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(item->CtlType, ODT_BUTTON);
            EXPECT_EQ(item->CtlID, wParam);
            EXPECT_EQ(item->hwndItem, GetDlgItem(GetParent(item->hwndItem), 10));
            draws.push_back({item->CtlID, item->itemAction, item->itemState, item->rcItem});
            // Red when pushed, green otherwise.
            HBRUSH brush = CreateSolidBrush(item->itemState & ODS_SELECTED ? RGB(255, 0, 0) : RGB(0, 255, 0));
            FillRect(item->hDC, &item->rcItem, brush);
            DeleteObject(brush);
            return TRUE;
        }
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return message == WM_COMMAND || message == WM_INITDIALOG;
    });
    HWND logo = GetDlgItem(dialog, 10);
    EXPECT_EQ(GetFocus(), logo); // the first tab stop
    session.DispatchPending();
    ASSERT_FALSE(draws.empty());
    const DrawCall whole = draws.back();
    EXPECT_EQ(whole.action, ODA_DRAWENTIRE);
    EXPECT_EQ(whole.state, ODS_FOCUS);
    RECT client;
    GetClientRect(logo, &client);
    EXPECT_EQ(whole.rect.right, client.right);
    EXPECT_EQ(whole.rect.bottom, client.bottom);
    auto colourAt = [&](int x, int y) {
        HDC dc = GetDC(logo);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(logo, dc);
        return c;
    };
    EXPECT_EQ(colourAt(client.right / 2, client.bottom / 2), RGB(0, 255, 0));
    // The button paints nothing of its own: not even its corners.
    EXPECT_EQ(colourAt(0, 0), RGB(0, 255, 0));

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<UINT, UINT>> draws; // action, state
        std::vector<int> commands;
        COLORREF centre;
    } steps[] = {
        {"losing the focus", [&] { SetFocus(GetDlgItem(dialog, 11)); }, {{ODA_FOCUS, 0}}, {}, RGB(0, 255, 0)},
        {"a press takes the focus and pushes it",
         [&] {
             RECT r;
             GetWindowRect(logo, &r);
             session.MoveMouse(r.left + 4, r.top + 4);
             session.Press(r.left + 4, r.top + 4);
         },
         {{ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}},
         {},
         RGB(255, 0, 0)},
        {"releasing over it clicks",
         [&] {
             RECT r;
             GetWindowRect(logo, &r);
             session.Release(r.left + 4, r.top + 4);
         },
         {{ODA_SELECT, ODS_FOCUS}},
         {10},
         RGB(0, 255, 0)},
        {"Enter on the focused owner-drawn button presses it", [&] { platform::PressKey(VK_RETURN); }, {}, {10}, RGB(0, 255, 0)},
        {"Space pushes and releases it",
         [&] { platform::PressKey(VK_SPACE); },
         {{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}},
         {10},
         RGB(0, 255, 0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        draws.clear();
        commands.clear();
        step.act();
        Pump(dialog);
        std::vector<std::pair<UINT, UINT>> seen;
        for (const DrawCall& d : draws)
            seen.emplace_back(d.action, d.state);
        EXPECT_EQ(seen, step.draws);
        EXPECT_EQ(commands, step.commands);
        EXPECT_EQ(colourAt(client.right / 2, client.bottom / 2), step.centre);
    }

    draws.clear();
    EnableWindow(logo, FALSE);
    Pump(dialog);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().action, ODA_DRAWENTIRE);
    EXPECT_EQ(draws.back().state, ODS_DISABLED);
    EXPECT_EQ(SendMessage(logo, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

} // namespace
