#pragma once
// The two information dialogs of the Help menus (the game window's and the Adult Options
// dialog's): About and System Information.
// - About shows the program's icon, the logo (bitmap 1079, drawn centred in the owner-drawn logo
//   button) and the support lines. A click on the dialog outside its buttons scrolls the credits
//   text (the data resource "CREDITS") through the hidden credits area over the logo until the
//   text has gone or a mouse button or key is pressed. Command 5006 goes to the application.
// - System Information shows what a support call asks for: the processor, the system's version,
//   the memory figures, the display, the drives and the media drivers; Refresh reads them again.
//   A memory total of 0 (no page file) reads 0 % used, never a division by zero; the colour count
//   is 2 to the power of the bits per pixel, computed in 64 bits.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/stage/Splash.h"
#include "shell/UserDialogs.h"

inline constexpr UINT kAboutDialog = 1002;
inline constexpr int kAboutLogo = 8054;
inline constexpr int kAboutCreditsArea = 8035;
inline constexpr int32_t kAboutLogoBitmap = 1079;
inline constexpr uint32_t kAboutCreditsStepDelay = 25;
inline constexpr char kCreditsResource[] = "CREDITS";

inline constexpr UINT kSystemInfoDialog = 1015;
inline constexpr int kSystemInfoRefresh = 8048;
inline constexpr int kSystemInfoDrives = 8047;

// The text fields of System Information in the order their strings are kept.
inline constexpr int kSystemInfoFields[] = {8042, 8043, 8044, 8036, 8037, 8038, 8039, 8040, 8041, 8045, 8046};
inline constexpr size_t kSystemInfoFieldCount = sizeof kSystemInfoFields / sizeof kSystemInfoFields[0];

class CAboutDlg : public CWDialog {
public:
    explicit CAboutDlg(HWND parent = nullptr);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const TCreditsScroller& Credits() const { return mCredits; }

private:
    void OnDrawItem(const DRAWITEMSTRUCT& item);

    TCreditsScroller mCredits{kAboutCreditsStepDelay};
};

// "%.1f / %.1f MB (%d%% used)" with the available and total bytes in MB; the used percentage is
// 100 less the available share of the total, rounded (kilobytes; a total below 1 KB: 0 % used).
std::string FormatMemoryLine(uint64_t availableBytes, uint64_t totalBytes);
// One line of the drives box: "X: <type>", and for fixed, network and RAM drives whose space can
// be read, the free and total space as in FormatMemoryLine.
std::string DescribeDriveLine(char letter);

class CSystemInfoDlg : public CWDialog {
public:
    explicit CSystemInfoDlg(HWND parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Filling the controls computes every line first; saving takes nothing back.
    void DoDataExchange(CDataExchange* dx) override;

    // The field texts in the order of kSystemInfoFields.
    const std::string& Line(size_t index) const { return mLines[index]; }

private:
    void ComputeLines();
    void FillDrives();

    std::string mLines[kSystemInfoFieldCount];
    CComboBox mDrives;
};

// Run the dialogs modally over the owner (null: the main window).
void RunAboutDialog(HWND owner = nullptr);
void RunSystemInfoDialog(HWND owner = nullptr);
