/*
 * Shows a help file in a modal dialog with a Find box, a topic list and a text pane. WinHelp gets
 * the file, from the built-in text or from disk, and runs a HelpViewer on it. Inside, Proc passes
 * a change of the Find box to Find, which refills the list and stores with each row the topic's
 * index in mFile; ShowSelected goes from the chosen row through that index to the pane. The file
 * belongs to WinHelp and must stay alive until Run returns.
 */
#include "platform/dialogs/HelpViewer.h"

#include "platform/base/DebugPrint.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpTopicText.h"
#include "platform/dialogs/LayerDialogs.h"
#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

namespace help_viewer {

// The viewer's own help: how to use it, whatever file it shows.
constexpr char kHowToUseHelp[] = R"(TSQ-HELP 1
@title How to Use Help
@topic Finding a topic
The list at the left holds the topics of the help file, in the order the file gives them. Click a
topic, or go through the list with the Up and Down keys, and its text appears at the right.

To look for something, type a word or two into the Find box above the list. The list then keeps
only the topics that hold every word you typed, and the first of them is shown. Clear the Find box
to see every topic again.

The Tab key goes from the Find box to the list and on to the topic's text.
@topic Reading a topic
A topic's text is shown at the right, its title at the top. When it is longer than the space it
has, move through it with the scroll bar at its right: click its arrows, click beside the slider,
or drag the slider.

With the text chosen (click it, or press Enter in the list or the Find box), these keys move it:
- Up and Down: one line.
- Page Up and Page Down: one page.
- Home and End: to the beginning and to the end.
@topic Closing Help
Press Escape, or click the close box at the right end of the title bar. The program goes on where
you left it.
)";

// The close box: a small raised button with a cross, drawn in the caption's colours.
void DrawCloseBox(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    platform::Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    // Dark and light edges trade places when pressed, so the box looks sunk, and the shift below
    // moves the cross along by a pixel.
    if (pushed) {
        platform::Edge(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        platform::Edge(dc, platform::Inset(r, 1), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else {
        platform::Edge(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        platform::Edge(dc, platform::Inset(r, 1), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    const int shift = pushed ? 1 : 0;
    // The cross is 8 columns by 7 rows, hence the 4 and 3 taken from the centre.
    const int left = (r.left + r.right) / 2 - 4 + shift;
    const int top = (r.top + r.bottom) / 2 - 3 + shift;
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    // Row 0 fills columns 0-1 and 6-7, row 3 fills 3-4 twice where the strokes cross, and row 6
    // fills 6-7 and 0-1.
    for (int i = 0; i < 7; ++i) { // two strokes, two pixels wide
        platform::Fill(dc, {left + i, top + i, left + i + 2, top + i + 1}, ink);
        platform::Fill(dc, {left + 6 - i, top + i, left + 8 - i, top + i + 1}, ink);
    }
}

// Keeps the state of one viewer window. mText is a member so that it outlives the pane it takes
// over, as Attach requires; the dialog is modal, so it is gone when Run returns.
class HelpViewer {
public:
    explicit HelpViewer(const platform::HelpFile& file) : mFile(file) {}
    HelpViewer(const HelpViewer&) = delete; // the dialog's procedure points at it
    HelpViewer& operator=(const HelpViewer&) = delete;

    // The class is registered first because the dialog template names it, and creating the pane
    // needs it.
    void Run(HWND owner) {
        platform::HelpTopicText::RegisterWindowClass();
        platform::RunLayerDialog(
            platform::kHelpViewerTemplate, owner,
            [this](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { return Proc(dialog, message, wParam, lParam); });
    }

private:
    BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_INITDIALOG: {
            SetWindowText(dialog, mFile.title.c_str());
            PlaceCloseBox(dialog);
            // Find shows a topic, so the pane must be attached before it. With no words it lists
            // the whole file and shows the first topic.
            mText.Attach(GetDlgItem(dialog, platform::kHelpTopicPane));
            Find(dialog, "");
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!item || item->CtlID != static_cast<UINT>(IDCANCEL))
                return FALSE;
            DrawCloseBox(*item);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            // Escape arrives as this command too, so the close box and the key share one way out.
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if (id == IDOK || (id == platform::kHelpTopicList && code == LBN_DBLCLK)) {
                SetFocus(GetDlgItem(dialog, platform::kHelpTopicPane));
                return TRUE;
            }
            if (id == platform::kHelpFindEdit && code == EN_CHANGE) {
                Find(dialog, GetWindowTextString(GetDlgItem(dialog, platform::kHelpFindEdit)));
                return TRUE;
            }
            if (id == platform::kHelpTopicList && code == LBN_SELCHANGE) {
                ShowSelected(dialog);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
        }
    }

    // The close box sits at the right end of the caption bar, which the dialog draws itself.
    static void PlaceCloseBox(HWND dialog) {
        RECT client;
        GetClientRect(dialog, &client);
        constexpr int kWidth = 16;
        constexpr int kHeight = platform::kDialogCaptionHeight - 5;
        MoveWindow(GetDlgItem(dialog, IDCANCEL), client.right - platform::kDialogFrame - 2 - kWidth, platform::kDialogFrame + 2,
                   kWidth, kHeight, FALSE);
    }

    void Find(HWND dialog, const std::string& words) {
        const std::vector<size_t> found = platform::FindHelpTopics(mFile, words);
        SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_RESETCONTENT, 0, 0);
        // After a search the row no longer equals the topic's index: when topics 0, 4 and 7 match,
        // row 1 is topic 4. The index kept as item data bridges that. A negative answer means that
        // the row was not added, so there is nothing to attach it to.
        for (size_t index : found) {
            const LRESULT item = SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_ADDSTRING, 0,
                                                    reinterpret_cast<LPARAM>(mFile.topics[index].title.c_str()));
            if (item >= 0)
                SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_SETITEMDATA, static_cast<WPARAM>(item),
                                   static_cast<LPARAM>(index));
        }
        // The list is empty now, so the pane gets a made-up topic, which Show copies. This cannot
        // happen at opening, as a parsed file has at least one topic and an empty search matches
        // them all.
        if (found.empty()) {
            mText.Show(
                {"No topic found", {{false, "No topic holds every word of \"" + words + "\". Try other words, or fewer."}}});
            return;
        }
        // LB_SETCURSEL does not send LBN_SELCHANGE, so the pane is brought up to date by hand.
        SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_SETCURSEL, 0, 0);
        ShowSelected(dialog);
    }

    void ShowSelected(HWND dialog) {
        const LRESULT item = SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_GETCURSEL, 0, 0);
        // LB_ERR, which is negative, means that no row is chosen; the pane keeps its text.
        if (item < 0)
            return;
        const auto index = static_cast<size_t>(
            SendDlgItemMessage(dialog, platform::kHelpTopicList, LB_GETITEMDATA, static_cast<WPARAM>(item), 0));
        // A failed LB_GETITEMDATA gives LB_ERR, which as a size_t is huge and is stopped here.
        if (index < mFile.topics.size())
            mText.Show(mFile.topics[index]);
    }

    const platform::HelpFile& mFile;
    platform::HelpTopicText mText;
};

// The message for a help file that cannot be shown, by the reader's cause.
std::string CannotShow(const CFileException& e, const std::string& path) {
    // Works from the cause alone; the detail in e.what() goes to the trace in WinHelp, not to the
    // user.
    switch (e.m_cause) {
    case CFileException::fileNotFound:
    case CFileException::badPath: return "The help file " + path + " cannot be found.";
    case CFileException::invalidFile: return "The help file " + path + " is damaged and cannot be shown.";
    default: return "The help file " + path + " cannot be read.";
    }
}

} // namespace help_viewer

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD /*data*/) {
    HWND owner = GetActiveWindow() ? GetActiveWindow() : window;
    platform::HelpFile file;
    switch (command) {
    case HELP_HELPONHELP: {
        // Made into a string first so that the array's closing zero is left out: the parser would
        // refuse it as a control character. The built-in text goes through the same parser as a
        // file, so an edit to it must keep to the format and its limits.
        const std::string text = help_viewer::kHowToUseHelp;
        file = platform::ParseHelpFile(std::vector<uint8_t>(text.begin(), text.end()), "How to Use Help");
        break;
    }
    case HELP_INDEX: {
        const std::string path = helpFile ? helpFile : "";
        if (path.empty())
            return FALSE;
        try {
            file = platform::ReadHelpFile(path);
        } catch (const CFileException& e) {
            platform::DebugPrint("help: %s", e.what());
            MessageBox(owner, help_viewer::CannotShow(e, path).c_str(), platform::kHelpBoxCaption, MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
        }
        break;
    }
    default: return FALSE;
    }
    // Both commands meet here. The file is a local, so it outlives the viewer that refers to it.
    help_viewer::HelpViewer(file).Run(owner);
    return TRUE;
}
