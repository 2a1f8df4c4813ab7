// The installer's destination, progress and final dialogs.
#include "setup/installer/InstallerDialogs.h"

#include "setup/installer/InstallPaths.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/user/Backend.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cctype>

namespace {

// OnInitDialog of the final dialog measures this sentence in the dialog's font; its width and
// height size the item texts, so the layout follows the font in use.
constexpr const char* kReferenceText = "The ReadMe file contains late-breaking information that may not";
// One less than kMaxPathChars: OnOK's buffer adds a byte for the terminator, and CheckFolder cuts
// longer text to this length.
constexpr size_t kMaxTyped = 259;
constexpr WORD kDoubleClicked = 5; // BN_DOUBLECLICKED

// The path as the system reads it (see the contract), the drive letter kept as typed; false when the
// machine refuses it. `path` is a valid path (CDestinationDlg::IsValidPath) without a trailing
// backslash; a drive alone stays a drive alone.
bool MakePlain(std::string* path) {
    // The result is assigned only at the end, so a refused path leaves the caller's text
    // unchanged.
    try {
        // A bare "C:" means the drive's current folder to Windows, so it is asked for as "C:\".
        // The root comes back three characters long and is cut to "C:" again, because the callers
        // append "\" and a name themselves.
        std::string plain = platform::CurrentMachine().FullPath(path->size() == 2 ? *path + "\\" : *path);
        if (plain.size() == 3)
            plain.pop_back();
        plain[0] = (*path)[0];
        *path = plain;
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// Text of nothing but white space gives an empty string. The casts matter: isspace is undefined
// for negative char values, which accented letters can be.
std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// Centres over the visible owner, otherwise over the desktop; 640 by 480 stands in if the
// desktop's rectangle can't be read. A window 300 wide in an area from 0 to 640 gets its left edge
// at 170.
void CenterWindow(HWND hwnd) {
    RECT area = {0, 0, 640, 480};
    GetWindowRect(GetDesktopWindow(), &area);
    if (HWND owner = GetWindow(hwnd, GW_OWNER); owner && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    RECT r;
    GetWindowRect(hwnd, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// --- Destination ---------------------------------------------------------------------------------

void CDestinationDlg::SetInfo(const std::string& title, const std::string& productName, const std::string& version,
                              const std::string& productFolder, const std::string& programName, const std::string& defaultFolder,
                              int32_t size) {
    // These must be set before DoModal, since OnInitDialog fills the controls from them and
    // CheckFolder builds its questions and the program's path from them.
    mTitle = title;
    mProductName = productName;
    mVersion = version;
    mProductFolder = productFolder;
    mProgramName = programName;
    mDefaultFolder = defaultFolder;
    mSize = size;
}

// IDOK comes back only after CheckFolder has accepted a folder and stored it in mFolder.
INT_PTR CDestinationDlg::DoModal() {
    const INT_PTR result = DialogBoxParam(
        nullptr, IDD_DESTINATION, mParent, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return DialogProc(h, m, w, l); }, 0);
    mHwnd = nullptr;
    return result;
}

BOOL CDestinationDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        mHwnd = hwnd;
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOK();
        else if (LOWORD(wParam) == IDCANCEL)
            EndDialog(hwnd, IDCANCEL);
        return TRUE;
    case WM_QUERYNEWPALETTE:
        if (!mPalette)
            return FALSE;
        // Selected as a foreground palette here, because the dialog is about to become active;
        // RealizeBackgroundPalette reads mPalette unchecked, hence the test before each call.
        RealizeBackgroundPalette(false);
        return TRUE;
    case WM_PALETTECHANGED:
        if (!mPalette)
            return FALSE;
        // wParam is the window that caused the change. Answering the dialog's own change would
        // realize the palette again and set off the same message without end.
        if (reinterpret_cast<HWND>(wParam) != hwnd)
            RealizeBackgroundPalette(true);
        return TRUE;
    case WM_NCDESTROY: mHwnd = nullptr; return FALSE;
    default: return FALSE;
    }
}

void CDestinationDlg::OnInitDialog() {
    SetWindowText(mHwnd, mTitle.c_str());
    SetDlgItemText(mHwnd, IDC_FOLDER, mDefaultFolder.c_str());
    const std::string notInstalled = mProductName +
                                     " has not been installed on your system.  It will be put in a directory named '" +
                                     mProductFolder + "' under the following path:";
    SetDlgItemText(mHwnd, IDC_NOT_INSTALLED, notInstalled.c_str());
    CenterWindow(mHwnd);
}

// Closes the dialog only for an accepted folder. Without a folder field the default folder is
// checked instead of typed text.
void CDestinationDlg::OnOK() {
    std::string typed = mDefaultFolder;
    if (GetDlgItem(mHwnd, IDC_FOLDER)) {
        char buffer[kMaxTyped + 1] = {};
        GetDlgItemText(mHwnd, IDC_FOLDER, buffer, sizeof buffer);
        typed = buffer;
    }
    if (CheckFolder(typed)) {
        EndDialog(mHwnd, IDOK);
        return;
    }
    // A refused folder is what the user corrects next, whichever button sent it.
    if (HWND field = GetDlgItem(mHwnd, IDC_FOLDER)) {
        SetFocus(field);
        // Selects the whole text, so that typing replaces it.
        SendMessage(field, EM_SETSEL, 0, -1);
    }
}

int CDestinationDlg::Box(UINT textId, UINT captionId, UINT flags, const std::string& arg1, const std::string& arg2) {
    const std::string text = CSetstoneApp::LoadText(textId, arg1, arg2);
    const std::string caption = CSetstoneApp::LoadText(captionId);
    return MessageBox(mHwnd, text.c_str(), caption.c_str(), flags);
}

// Checks from the cheapest to the most binding: form, drive type, path lengths, free space, an
// existing program, and last the folder itself. Only that last step writes to the disk, so a
// refusal before it leaves no new folder behind. mFolder is set only on success.
bool CDestinationDlg::CheckFolder(const std::string& typedText) {
    std::string path = Trim(typedText.substr(0, kMaxTyped));
    // "C:\" becomes "C:", which still passes IsValidPath and lets the later steps append "\"
    // without doubling it.
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    // The order matters: MakePlain indexes the text and relies on the form IsValidPath has
    // established.
    if (!IsValidPath(path) || !MakePlain(&path)) {
        MessageBeep(MB_ICONEXCLAMATION);
        Box(IDS_COLON_TAIL, IDS_PROBLEM, MB_ICONEXCLAMATION);
        return false;
    }
    const std::string root = std::string(1, path[0]) + ":\\";
    const UINT type = GetDriveType(root.c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOTE) {
        MessageBeep(MB_ICONEXCLAMATION);
        Box(IDS_BAD_DRIVE, IDS_PROBLEM, MB_ICONEXCLAMATION, mProductName, root);
        return false;
    }
    if (!RoomForFiles(path))
        return false;
    // An unknown size (negative) asks nothing; the free space is counted in 64 bits.
    uint64_t freeBytes = 0;
    // The sign is tested before the cast, which would turn a negative size into a huge one. When
    // the free space can't be read the question is skipped, and the user may also go on despite a
    // shortage.
    if (mSize >= 0 && GetDiskFreeSpaceEx(root.c_str(), &freeBytes, nullptr, nullptr) &&
        static_cast<uint64_t>(mSize) > freeBytes) {
        const std::string text =
            CSetstoneApp::LoadText(IDS_SPACE_NEEDED, mProductName, AddThousandsSeparators(std::to_string(mSize))) +
            CSetstoneApp::LoadText(IDS_SPACE_FREE, AddThousandsSeparators(std::to_string(freeBytes)), root.substr(0, 2));
        const std::string caption = CSetstoneApp::LoadText(IDS_PLEASE_VERIFY);
        if (MessageBox(mHwnd, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
    }
    const std::string program = path + "\\" + mProductFolder + "\\" + mProgramName + ".exe";
    if (platform::FileExists(program)) {
        MessageBeep(MB_ICONEXCLAMATION);
        if (Box(IDS_ALREADY_INSTALLED, IDS_PROBLEM, MB_YESNO | MB_ICONEXCLAMATION, mProductName, path) != IDYES)
            return false;
    }
    // Declining to create the folder returns to the dialog rather than ending it, as OnOK closes
    // only on true.
    if (!CSetstoneApp::FolderExists(path.c_str())) {
        if (Box(IDS_CREATE_PATH, IDS_PLEASE_VERIFY, MB_OKCANCEL | MB_ICONEXCLAMATION, path) != IDOK) {
            mFolder.clear();
            return false;
        }
        if (!CSetstoneApp::MakeFolderPath(path.c_str())) {
            MessageBeep(MB_ICONEXCLAMATION);
            Box(IDS_CANNOT_CREATE_PATH, IDS_PROBLEM, MB_ICONEXCLAMATION, path);
            mFolder.clear();
            return false;
        }
    }
    mFolder = path;
    return true;
}

// Tests the folder against every file to be installed: the longest resulting path must fit the
// system's limit, and no existing file may stand where a folder is needed. The entries of
// mInstalledFiles are appended to the path as they are, so they bring their own leading backslash.
bool CDestinationDlg::RoomForFiles(const std::string& path) {
    size_t longest = 0;
    for (const std::string& file : mInstalledFiles)
        longest = std::max(longest, file.size());
    // With a longest entry of 40 characters, a folder of 219 gives 259 and passes; one of 220
    // gives 260 and is refused, and the message names 219 as the room.
    if (path.size() + longest >= kMaxPathChars) {
        // Sizes are unsigned, so an entry that alone fills the limit must give 0 here instead of
        // wrapping to a huge number.
        const size_t room = longest < kMaxPathChars - 1 ? kMaxPathChars - 1 - longest : 0;
        MessageBeep(MB_ICONEXCLAMATION);
        Box(IDS_PATH_TOO_LONG_FOR_FILES, IDS_PROBLEM, MB_ICONEXCLAMATION, path, std::to_string(room));
        return false;
    }
    // The search starts at 1 to skip the leading backslash: "\App\data\x.dat" adds "\App" and
    // "\App\data" below the path. Repeated folders are merely tested again.
    std::vector<std::string> folders = {path};
    for (const std::string& file : mInstalledFiles)
        for (size_t slash = file.find('\\', 1); slash != std::string::npos; slash = file.find('\\', slash + 1))
            folders.push_back(path + file.substr(0, slash));
    for (const std::string& folder : folders) {
        const DWORD attributes = GetFileAttributes(folder.c_str());
        // A folder that does not exist yet is fine; only an existing entry that isn't a directory
        // blocks the installation.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            MessageBeep(MB_ICONEXCLAMATION);
            Box(IDS_FILE_IN_PLACE_OF_FOLDER, IDS_PROBLEM, MB_ICONEXCLAMATION, folder);
            return false;
        }
    }
    return true;
}

// Accepts "C:" and "C:\...". "C:name" is refused because it depends on the drive's current folder,
// and "\\server\share" because its second character is no colon.
bool CDestinationDlg::IsValidPath(const std::string& text) {
    if (text.size() < 2 || text.find_first_of("*?<>\"|") != std::string::npos || text[1] != ':')
        return false;
    return text.size() == 2 || text[2] == '\\';
}

// The first group takes the one to three digits left over, the rest go in threes: "1234567" has 7
// digits, so "1" is followed by ",234" and ",567". A sign would count as a digit; CheckFolder
// passes only non-negative numbers.
std::string CDestinationDlg::AddThousandsSeparators(const std::string& number) {
    if (number.size() <= 3)
        return number;
    std::string out;
    const size_t head = number.size() % 3 == 0 ? 3 : number.size() % 3;
    out = number.substr(0, head);
    for (size_t i = head; i < number.size(); i += 3)
        out += "," + number.substr(i, 3);
    return out;
}

UINT CDestinationDlg::RealizeBackgroundPalette(bool asBackground) {
    HDC dc = GetDC(mHwnd);
    HPALETTE previous = SelectPalette(dc, *mPalette, asBackground);
    const UINT changed = RealizePalette(dc);
    // The earlier palette goes back into the device context before it is released.
    SelectPalette(dc, previous, TRUE);
    RealizePalette(dc);
    ReleaseDC(mHwnd, dc);
    // A background change can alter the colours on screen even when no entry was remapped for this
    // window, so it repaints regardless.
    if (changed > 0 || asBackground)
        InvalidateRect(mHwnd, nullptr, TRUE);
    return changed;
}

// --- Progress ------------------------------------------------------------------------------------

CProgressDlg::CProgressDlg(HWND parent) {
    // The dialog is modeless, and its procedure holds this object's address, so the object must
    // stay in place while the window lives. WM_NCDESTROY clears mHwnd, which keeps the other
    // methods off a destroyed window.
    mHwnd = CreateDialogParam(
        nullptr, IDD_PROGRESS, parent,
        [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> BOOL {
            switch (message) {
            case WM_INITDIALOG: CenterWindow(hwnd); return TRUE;
            case WM_CHAR: return TRUE; // typed keys are swallowed
            case WM_NCDESTROY: mHwnd = nullptr; return FALSE;
            default: return FALSE;
            }
        },
        0);
}

CProgressDlg::~CProgressDlg() {
    if (mHwnd && IsWindow(mHwnd))
        DestroyWindow(mHwnd);
}

void CProgressDlg::SetText(const std::string& caption) {
    mCaption = caption;
    if (mHwnd)
        SetWindowText(mHwnd, caption.c_str());
}

// Sets the status line, then handles every waiting message so the window stays responsive between
// the installation's steps. Handlers can therefore run inside this call.
void CProgressDlg::SetStatus(const std::string& text) {
    if (!mHwnd)
        return;
    SetDlgItemText(mHwnd, IDC_STATUS, text.c_str());
    MSG msg;
    // Peeking without removing ensures that GetMessage finds a message and never blocks the
    // installation.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // The loop must end after posting the quit again, or it would fetch the same quit for
            // ever.
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop that owns the quit
            break;
        }
        // mHwnd is tested on each round because a message dispatched earlier may have destroyed
        // the dialog.
        if (!mHwnd || !IsDialogMessage(mHwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The steps run between two calls without a message loop of their own, so what the pump painted
    // (the new status above all) is shown now, not when the next dialog's loop first presents.
    platform::PresentScreen();
}

// --- Final ---------------------------------------------------------------------------------------

CFinalDlg::~CFinalDlg() {
    // WM_NCDESTROY empties this list, so windows are destroyed here only if the dialog did not go
    // through it.
    for (HWND text : mStatics)
        if (text && IsWindow(text))
            DestroyWindow(text);
}

void CFinalDlg::SetText(const std::string& caption, const std::string& finalText) {
    mCaption = caption;
    mFinalText = finalText;
}

// Items beyond kMaxItems are dropped silently. The order of the calls counts: the item added last
// gets the larger default button.
void CFinalDlg::AddItem(const std::string& text, const std::string& buttonCaption, const std::string& commandLine, bool close) {
    if (mCount >= kMaxItems)
        return;
    const size_t at = static_cast<size_t>(mCount);
    mTexts[at] = text;
    mCaptions[at] = buttonCaption;
    mCommandLines[at] = commandLine;
    mCloses[at] = close;
    ++mCount;
}

// Starts the item's command without waiting for it to finish. A closing item ends the dialog with
// IDCANCEL, the same result as the exit button, so DoModal's caller can't tell them apart.
void CFinalDlg::RunItem(int index) {
    if (index < 0 || index >= mCount)
        return;
    const size_t at = static_cast<size_t>(index);
    WinExec(mCommandLines[at].c_str(), SW_SHOWMAXIMIZED);
    if (mCloses[at] && mHwnd)
        EndDialog(mHwnd, IDCANCEL);
}

INT_PTR CFinalDlg::DoModal() {
    const INT_PTR result = DialogBoxParam(
        nullptr, IDD_FINAL, mParent, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return DialogProc(h, m, w, l); }, 0);
    mHwnd = nullptr;
    return result;
}

BOOL CFinalDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        mHwnd = hwnd;
        OnInitDialog();
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // An item's index is its button's id minus IDC_FIRST_ITEM, and the upper bound follows the
        // number of items added.
        if (id >= IDC_FIRST_ITEM && id < IDC_FIRST_ITEM + mCount && (code == BN_CLICKED || code == kDoubleClicked)) {
            RunItem(id - IDC_FIRST_ITEM);
            return TRUE;
        }
        if (id == IDCANCEL && (code == BN_CLICKED || code == kDoubleClicked)) {
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NCDESTROY:
        mHwnd = nullptr;
        // The child windows are already gone at this point; forgetting their handles keeps the
        // destructor from destroying a window that has since been given the same handle.
        mStatics = {};
        return FALSE;
    default: return FALSE;
    }
}

// Builds the dialog downwards from the dividing line: a row for each item but the last, the larger
// last row, then the exit button and the window's new height.
void CFinalDlg::OnInitDialog() {
    SetColorProvider(GetSysColor);
    SetButtonOption(1);
    SetImageFolder(mPictureFolder);
    SetWindowText(mHwnd, mCaption.c_str());
    SetDlgItemText(mHwnd, IDC_FINAL_TEXT, mFinalText.c_str());

    HFONT font = reinterpret_cast<HFONT>(SendMessage(mHwnd, WM_GETFONT, 0, 0));
    SIZE reference = {0, 0};
    HDC dc = GetDC(mHwnd);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32(dc, kReferenceText, static_cast<int>(std::char_traits<char>::length(kReferenceText)), &reference);
    // The font belongs to the dialog, so the context gets its old one back before release.
    if (oldFont)
        SelectObject(dc, oldFont);
    ReleaseDC(mHwnd, dc);
    const int W = reference.cx;
    const int H = reference.cy;

    // The dividing line's place in the dialog's window rectangle gives the start.
    RECT window;
    GetWindowRect(mHwnd, &window);
    RECT line = {0, 0, 0, 0};
    if (HWND divider = GetDlgItem(mHwnd, IDC_DIVIDER))
        GetWindowRect(divider, &line);
    const int x = 10;
    int y = line.bottom - window.top - 2;

    RECT exitRect = {0, 0, 0, 0};
    HWND exitButton = GetDlgItem(mHwnd, IDCANCEL);
    if (exitButton) {
        GetWindowRect(exitButton, &exitRect);
        // Made relative to the dialog's window, like y. Without an exit button the rectangle stays
        // zero, and the width taken off the last text is then 0.
        OffsetRect(&exitRect, -window.left, -window.top);
    }
    const int exitWidth = exitRect.right - exitRect.left;
    const int exitHeight = exitRect.bottom - exitRect.top;

    auto makeText = [&](int index, const RECT& r) {
        // All texts share the first button's id. A static control without SS_NOTIFY reports no
        // clicks, so this does not run the first item.
        HWND text = CreateWindowEx(0, "Static", mTexts[static_cast<size_t>(index)].c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, mHwnd, IDC_FIRST_ITEM, nullptr);
        if (text && font)
            SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        mStatics[static_cast<size_t>(index)] = text;
    };
    std::array<HWND, kMaxItems> buttons = {};
    auto makeButton = [&](int index, DWORD style, const RECT& r) {
        auto* button = new CBmpBtn(new CBtnImageDIB(true), true);
        // Create decides what happens to the object: on success only its window handle is kept
        // here, on failure it is deleted and its slot stays null, which the tab order code below
        // skips.
        if (button->Create(mCaptions[static_cast<size_t>(index)], style, r, mHwnd, IDC_FIRST_ITEM + index))
            buttons[static_cast<size_t>(index)] = button->GetSafeHwnd();
        else
            delete button;
    };
    // A row is 60 high, a 52 button and a gap of 8. With none or one item the loop does not run.
    for (int i = 0; i + 1 < mCount; ++i) {
        makeButton(i, WS_VISIBLE | WS_BORDER | WS_TABSTOP, RECT{x, y, x + 52, y + 52});
        makeText(i, RECT{x + 68, y + 6, x + W + 63, y + 3 * H});
        y += 60;
    }
    y += 8;
    if (mCount > 0) {
        const int last = mCount - 1;
        makeButton(last, WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{x, y, x + 60, y + 60});
        // Narrower than the other texts by the exit button's width and 9 more: with W 400 and an
        // exit button 75 wide it gets 311, the others 395.
        makeText(last, RECT{x + 74, y + 6, x + W + 60 - exitWidth, y + 3 * H});
    }
    // The item buttons go first in the tab order (the dialog's first controls are the lowest here):
    // the second-last down to the first, then the last, each placed first.
    for (int i = mCount - 2; i >= 0; --i)
        if (buttons[static_cast<size_t>(i)])
            SetWindowPos(buttons[static_cast<size_t>(i)], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (mCount > 0 && buttons[static_cast<size_t>(mCount - 1)])
        SetWindowPos(buttons[static_cast<size_t>(mCount - 1)], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // From here y is the window's height. With three items starting at 100, the rows lie at 100
    // and 160 and the last button at 228 to 288; y becomes 326, and an exit button 23 high spans
    // 269 to 292.
    y += 98;
    if (exitButton)
        SetWindowPos(exitButton, nullptr, exitRect.left, y - exitHeight - 34, exitWidth, exitHeight, SWP_NOZORDER);
    SetWindowPos(mHwnd, nullptr, window.left, window.top, window.right - window.left, y, SWP_NOZORDER);
    // Has to follow the resize, since it centres by the window's current size.
    CenterWindow(mHwnd);
}
