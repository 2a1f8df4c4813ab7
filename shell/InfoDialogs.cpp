/*
 * Fills and runs two modal dialogs, one with scrolling credits over an owner-drawn logo and one
 * with figures about the machine. The run functions at the end build each dialog on the stack and
 * return when it closes. For the system figures, an exchange towards the controls first recomputes
 * the text lines and the drive list, then copies the lines out, so opening and refreshing take the
 * same path. The memory and drive lines share one formatter and one rounding rule.
 */
#include "shell/InfoDialogs.h"

#include <cctype>
#include <cstdio>

#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/SystemProbes.h"
#include "platform/dialogs/Dialogs.h"
#include "shell/Application.h"

namespace {

// The text is cut at 95 characters plus the terminator, since snprintf never writes beyond the
// size it is given. The format must take two doubles and then an int, in that order.
std::string Format(const char* format, double first, double second, int percent) {
    char text[96];
    std::snprintf(text, sizeof text, format, first, second, percent);
    return text;
}

constexpr double kBytesPerMB = 1048576.0;

// 100 - MulDiv(available / 1024, 100, total / 1024), with MulDiv's rounding half away from zero.
int UsedPercent(uint64_t availableBytes, uint64_t totalBytes) {
    const uint64_t total = totalBytes / 1024;
    // Tested after the division, so a total of 1 to 1023 bytes also counts as nothing and cannot
    // become a zero divisor below.
    if (total == 0)
        return 0;
    const uint64_t available = availableBytes / 1024;
    // available * 100 stays far below 2^64 for any memory or disk of this world (< 2^57 KB).
    const uint64_t share = (available * 100 + total / 2) / total;
    // With 3 KB free of 8 KB, the share is (300 + 4) / 8 = 38, so 62 is returned. The half added
    // before dividing rounds 37.5 up instead of cutting it to 37.
    return 100 - static_cast<int>(share);
}

} // namespace

// --- About -----------------------------------------------------------------------------------------

CAboutDlg::CAboutDlg(HWND parent) : CWDialog(kAboutDialog, parent) {}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kCmdSystemInformation) {
        // Without an application object the command is dropped, but it still counts as handled and
        // does not reach the base dialog.
        if (CWApp* app = GameApp())
            app->OnCommand(kCmdSystemInformation);
        return TRUE;
    }
    return CWDialog::OnCommand(wParam, lParam);
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: mCredits.Run(kCreditsResource, GetDlgItem(kAboutCreditsArea)); return 0;
    case WM_DRAWITEM:
        // Drawing requests for other controls, or without a structure, go on to the base class.
        if (wParam == static_cast<WPARAM>(kAboutLogo) && lParam) {
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return CWDialog::WindowProc(message, wParam, lParam);
}

void CAboutDlg::OnDrawItem(const DRAWITEMSTRUCT& item) {
    // The button draws nothing itself: the face first, so a logo smaller than the area sits on it.
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(item.hDC, &item.rcItem, face);
    DeleteObject(face);
    HBITMAP logo = LoadBitmapResource(kAboutLogoBitmap);
    if (!logo)
        return;
    BITMAP info{};
    if (GetObject(logo, sizeof info, &info)) {
        const RECT& r = item.rcItem;
        // In an area from 0 to 200, a logo 120 wide starts at (0 + 200 - 120) / 2 = 40. Adding
        // both edges keeps this right for an area that does not start at 0.
        const TPoint at((r.left + r.right - info.bmWidth) / 2, (r.top + r.bottom - info.bmHeight) / 2);
        CDC dc;
        dc.Attach(item.hDC);
        BlitBitmap(dc, at, logo, SRCCOPY, nullptr);
        dc.Detach(); // the DC belongs to the control
    }
    // The bitmap was loaded for this one drawing, so it is released here even when GetObject
    // failed and nothing was drawn.
    DeleteObject(logo);
}

// --- System Information --------------------------------------------------------------------------

std::string FormatMemoryLine(uint64_t availableBytes, uint64_t totalBytes) {
    return Format("%.1f / %.1f MB (%d%% used)", static_cast<double>(availableBytes) / kBytesPerMB,
                  static_cast<double>(totalBytes) / kBytesPerMB, UsedPercent(availableBytes, totalBytes));
}

std::string DescribeDriveLine(char letter) {
    UINT type = 0;
    // This call also fills in the drive type, so it has to come before the test below.
    std::string line = std::string(1, letter) + ": <" + DescribeDriveType(letter, &type) + ">";
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    const bool measurable = type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK;
    // The type is tested first, so removable and CD drives are not asked for their space and show
    // only their type.
    if (measurable && GetDriveSpace64(letter, &freeBytes, &totalBytes))
        line += " " + FormatMemoryLine(freeBytes, totalBytes);
    return line;
}

CSystemInfoDlg::CSystemInfoDlg(HWND parent) : CWDialog(kSystemInfoDialog, parent) {}

BOOL CSystemInfoDlg::OnInitDialog() {
    // FillDrives does nothing until the list box is attached, so this comes before the base class
    // initialises the dialog.
    mDrives.SubclassDlgItem(kSystemInfoDrives, this);
    return CWDialog::OnInitDialog();
}

void CSystemInfoDlg::ComputeLines() {
    uint64_t total = 0, available = 0, totalPhysical = 0, availablePhysical = 0, totalPageFile = 0, availablePageFile = 0;
    DWORD load = 0;
    GetMemoryFigures64(&total, &available, &load, &totalPhysical, &availablePhysical, &totalPageFile, &availablePageFile);
    const int bits = platform::DisplayBitsPerPixel();
    // 8 bits give 256 and 24 bits give 16777216. A negative depth or one of 64 and more gives 0,
    // because such a shift is undefined.
    const uint64_t colours = bits >= 0 && bits < 64 ? uint64_t(1) << bits : 0;

    mLines[0] = "Intel " + DescribeCpu();
    mLines[1] = DescribeWindowsVersion();
    mLines[2] = DescribeWin32sVersion();
    mLines[3] = FormatMemoryLine(availablePhysical, totalPhysical);
    mLines[4] = FormatMemoryLine(availablePageFile, totalPageFile);
    mLines[5] = FormatMemoryLine(available, total);
    mLines[6] = std::to_string(load) + "%";
    mLines[7] = DescribeScreenSize() + " pixels";
    mLines[8] = std::to_string(colours);
    mLines[9] = DescribeWaveDriver() + (IsDirectSoundPresent() ? " (DS)" : "");
    mLines[10] = DescribeVideoForWindows();
    FillDrives();
}

void CSystemInfoDlg::FillDrives() {
    if (!mDrives.m_hWnd)
        return;
    // Emptied first, or each refresh would add the drives a second time.
    mDrives.ResetContent();
    char folder[260] = {};
    GetCurrentDirectory(sizeof folder, folder);
    // If the folder cannot be read, the zeroed buffer leaves a null character here. It matches no
    // drive letter, so the first item is selected instead.
    const char current = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
    std::string letters;
    ListDriveLetters(letters, 0, 0);
    int currentItem = -1;
    for (char letter : letters) {
        const int item = mDrives.AddString(DescribeDriveLine(letter).c_str());
        if (item < 0)
            break; // the box is full
        if (letter == current)
            currentItem = item;
    }
    if (currentItem >= 0)
        mDrives.SetCurSel(currentItem);
    else if (mDrives.GetCount() > 0)
        mDrives.SetCurSel(0);
}

void CSystemInfoDlg::DoDataExchange(CDataExchange* dx) {
    if (!dx->m_bSaveAndValidate)
        ComputeLines();
    for (size_t i = 0; i < kSystemInfoFieldCount; ++i)
        DDX_Text(dx, kSystemInfoFields[i], mLines[i]);
}

BOOL CSystemInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kSystemInfoRefresh && HIWORD(wParam) == BN_CLICKED) {
        // FALSE sends data towards the controls, which makes DoDataExchange compute every line
        // again before showing it.
        UpdateData(FALSE);
        return TRUE;
    }
    return CWDialog::OnCommand(wParam, lParam);
}

void RunAboutDialog(HWND owner) {
    CAboutDlg dialog(owner);
    dialog.DoModal();
}

void RunSystemInfoDialog(HWND owner) {
    CSystemInfoDlg dialog(owner);
    dialog.DoModal();
}
