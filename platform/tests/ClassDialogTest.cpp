/*
 * Runs dialogs built on CDialog through their whole life in a headless session, from a resource
 * template to the destroyed window. A scripted callback, queued before DoModal because that call
 * blocks, acts as the user while the dialog is open. Data passes from the fields of PersonDialog
 * to the controls when the dialog starts, and back only when OK is accepted. The fixture installs
 * the template for the length of one test, and the modeless test pumps the messages itself.
 */
#include "platform/classlib/Dialog.h"

#include "platform/base/Resources.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/HeadlessSession.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The control numbers here are the ones used in DoDataExchange and the scripts, so the two must
// change together. Button 22 carries the group style bit 0x00020000 and Button 23 does not, which
// makes the two radio buttons one group: index 0 is Boy, index 1 is Girl.
constexpr const char* kTemplates = R"(DIALOG 400
  RECT 10 10 200 120
  STYLE 0x90C80000
  CAPTION "Person"
  CONTROL Static -1 "&Name:" 0x50000000 6 6 30 8
  CONTROL Edit 20 "" 0x50810080 40 4 80 12
  CONTROL Button 21 "&Grown-up" 0x50010003 6 20 60 10
  CONTROL Button 22 "Boy" 0x50030009 6 32 60 10
  CONTROL Button 23 "Girl" 0x50000009 6 44 60 10
  CONTROL ListBox 24 "" 0x50A10003 80 20 60 40
  CONTROL ComboBox 25 "" 0x50210103 80 64 60 50
  CONTROL ScrollBar 26 "" 0x50010000 6 80 100 10
  CONTROL Button 1 "OK" 0x50030001 140 100 50 14
  CONTROL Button 2 "Cancel" 0x50010000 80 100 50 14
END
)";

// A dialog whose public fields double as its exchange data and as counters, so that a test can set
// them before the dialog runs and read them afterwards.
class PersonDialog : public CDialog {
public:
    explicit PersonDialog(HWND owner = nullptr) : CDialog(400, owner) {}

    // The lists are filled before the base method runs, because that is where the fields are moved
    // into the controls: selecting "gu" or index 1 needs the entries to be there already.
    BOOL OnInitDialog() override {
        CListBox list;
        list.SubclassDlgItem(24, m_hWnd);
        for (const char* name : {"Sam", "Guest", "Ann"})
            list.AddString(name);
        // The wrapper is a local object, so it lets go of the list box before it goes out of
        // scope; the control itself lives on with the dialog.
        list.UnsubclassWindow();
        for (const char* drive : {"C: <Fixed>", "D: <CD-ROM>"})
            SendDlgItemMessage(m_hWnd, 25, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive));
        ++initCount;
        return CDialog::OnInitDialog();
    }
    // One routine serves both directions, and the exchange object decides which. A new field needs
    // just one line here, with the number of its control in the template.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, 20, name);
        DDX_Check(dx, 21, grownUp);
        DDX_Radio(dx, 22, kind);
        DDX_LBString(dx, 24, listed);
        DDX_CBIndex(dx, 25, drive);
    }
    // Refuses an empty name, keeping the dialog open.
    void OnOK() override {
        // Reads the control and not the field: name still holds the old value until CDialog::OnOK
        // moves the data back.
        if (GetDlgItemText(20).empty()) {
            ++refusals;
            return;
        }
        CDialog::OnOK();
    }

    std::string name = "Tom";
    int grownUp = 1;
    int kind = 1;
    // Matches an entry by its beginning, ignoring case, so it selects "Guest". After OK the field
    // holds the full text of the selected entry.
    std::string listed = "gu";
    int drive = 1;
    int initCount = 0;
    int refusals = 0;
};

class ClassDialog : public testing::Test {
protected:
    // Handles what is queued, as the dialog's loop would.
    static void Serve(HWND dialog) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    // Keeps the set that was installed before, so TearDown can put it back. Only a pointer is
    // handed over; TearDown runs before the members are destroyed, so the pointer is withdrawn
    // while resources still exists.
    void SetUp() override { installed = platform::SetProgramResources(&resources); }
    void TearDown() override { platform::SetProgramResources(installed); }

    // Declared first, so the session exists before the other members and outlasts them.
    platform::HeadlessSession session;
    platform::ResourceSet resources = platform::ParseResourceScript(kTemplates, "classdialog.resources");
    const platform::ResourceSet* installed = nullptr;
};

TEST_F(ClassDialog, DoModalFillsTheControlsAndOkTakesThemBack) {
    PersonDialog dialog;
    platform::DialogScript script;
    script.Then(400, [&](HWND d) {
        EXPECT_EQ(dialog.m_hWnd, d);
        EXPECT_EQ(CWnd::FromHandlePermanent(d), &dialog);
        EXPECT_EQ(platform::DlgItemText(d, 20), "Tom");
        EXPECT_EQ(IsDlgButtonChecked(d, 21), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 22), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 23), BST_CHECKED);
        EXPECT_EQ(platform::SelectedItemText(d, 24), "Guest");
        EXPECT_EQ(platform::SelectedItemText(d, 25), "D: <CD-ROM>");
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 20)); // the first tab stop, its text selected
        // Typing replaces the selected "Tom", so the field ends as "Ada" and not as "TomAda".
        platform::TypeText("Ada");
        platform::PressKey(VK_TAB);    // to the check box
        Serve(d);                      // keys go where the focus is when they are pressed
        platform::PressKey(VK_SPACE);  // unchecked
        platform::ClickDlgItem(d, 22); // Boy
        platform::SelectListItem(d, 24, "Ann");
        platform::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.name, "Ada");
    EXPECT_EQ(dialog.grownUp, 0);
    EXPECT_EQ(dialog.kind, 0);
    EXPECT_EQ(dialog.listed, "Ann");
    // The script never touched the combo box, so the initial index makes the round trip unchanged.
    EXPECT_EQ(dialog.drive, 1);
    EXPECT_EQ(dialog.m_hWnd, nullptr); // let go when the window went
}

TEST_F(ClassDialog, CancelKeepsTheFieldsAndARefusedOkKeepsTheDialogOpen) {
    PersonDialog dialog;
    // Starts the edit control empty, so that the first click on OK is refused.
    dialog.name = "";
    platform::DialogScript script;
    script.Then(400, [&](HWND d) {
        platform::ClickDlgItem(d, IDOK); // refused: the name is empty
        platform::TypeText("Bo");
        platform::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.refusals, 1);
    // The edit control held "Bo" when the dialog closed, yet the field keeps its old value.
    EXPECT_EQ(dialog.name, ""); // Cancel takes nothing back
    EXPECT_EQ(platform::FindOpenDialog(400), nullptr);
}

TEST_F(ClassDialog, ExceptionOfAHandlerLeavesDoModalWithTheOwnerEnabled) {
    struct Failing : PersonDialog {
        using PersonDialog::PersonDialog;
        // Escape reaches this handler inside the modal loop, so the exception has to pass through
        // DoModal, which must still enable the owner and destroy the window on its way out.
        void OnCancel() override { throw CNotSupportedException(); }
    };
    WNDCLASS wc;
    wc.lpszClassName = "GameWindow";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND owner = CreateWindow("GameWindow", "Game", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
    Failing dialog(owner);
    platform::DialogScript script;
    script.Then(400, [](HWND) { platform::PressKey(VK_ESCAPE); });
    EXPECT_THROW(dialog.DoModal(), CNotSupportedException);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(platform::FindOpenDialog(400), nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(ClassDialog, ControlTakenOverSeesItsMessagesFirstAndKeepsItsRange) {
    // Handles the right arrow itself, moving the position from 7 to 8, and hands other messages to
    // the base. Returning early keeps the control from sending WM_HSCROLL to its parent.
    struct Slider : CScrollBar {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_RIGHT)) {
                SetScrollPos(GetScrollPos() + 1);
                return 0; // swallowed: the control reports nothing
            }
            return CScrollBar::WindowProc(message, wParam, lParam);
        }
        // Counts the final call made when the window is destroyed; the test expects exactly one.
        void PostNcDestroy() override { ++gone; }
        int gone = 0;
    };
    struct Owner : PersonDialog {
        BOOL OnInitDialog() override {
            PersonDialog::OnInitDialog();
            EXPECT_TRUE(slider.SubclassDlgItem(26, this));
            EXPECT_FALSE(other.SubclassDlgItem(26, this)); // one object per window
            // The template has no control 99, so there is no window to take over.
            EXPECT_FALSE(other.SubclassDlgItem(99, this));
            slider.SetScrollRange(0, 20);
            slider.SetScrollPos(7);
            CenterWindow();
            return TRUE;
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_HSCROLL)
                ++scrollReports;
            return PersonDialog::WindowProc(message, wParam, lParam);
        }
        // Members, not locals, because the slider must stay attached for as long as the dialog's
        // window exists.
        Slider slider;
        CScrollBar other;
        int scrollReports = 0;
    };
    Owner dialog;
    platform::DialogScript script;
    script.Then(400, [&](HWND d) {
        RECT r;
        GetWindowRect(d, &r);
        // With no owner CenterWindow uses the screen, and 320 is the middle of a width of 640.
        EXPECT_EQ((r.left + r.right) / 2, 320); // centred on the screen: no owner
        SetFocus(GetDlgItem(d, 26));
        platform::PressKey(VK_RIGHT);
        platform::PressKey(VK_LEFT); // not taken over: the control reports it
        platform::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.scrollReports, 2); // SB_LINELEFT and SB_ENDSCROLL
    EXPECT_EQ(dialog.slider.gone, 1);
    EXPECT_EQ(dialog.slider.m_hWnd, nullptr);
}

TEST_F(ClassDialog, ModelessDialogRunsInTheProgramsLoop) {
    PersonDialog dialog;
    ASSERT_TRUE(dialog.Create(400));
    EXPECT_FALSE(dialog.Create(400)); // one window per object
    // DoModal refuses with -1 while the object already has a window, and likewise for template 555
    // below, which does not exist.
    EXPECT_EQ(dialog.DoModal(), -1);
    HWND d = dialog.m_hWnd;
    ASSERT_NE(d, nullptr);
    platform::TypeText("Eve");
    // Only queued at this point: the field changes when Serve handles the key and OnOK runs.
    platform::PressKey(VK_RETURN);
    Serve(d);
    EXPECT_EQ(dialog.name, "Eve");
    EXPECT_FALSE(IsWindowVisible(d)); // ended: hidden until destroyed
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    PersonDialog missing;
    EXPECT_FALSE(missing.Create(555));
    EXPECT_EQ(missing.DoModal(), -1);
}

} // namespace
