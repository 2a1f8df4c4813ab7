#pragma once
// Tunebox, the settings utility: four switches shared by the maker's products, kept as values of
// HKEY_LOCAL_MACHINE\Software\Corvane, shown once as check boxes and written back on OK.
//
// Contract
// - "AutoResize", "WinG" and "DirectSound" are REG_SZ "On" or "Off" stored without the terminating
//   zero; a value counts as Off when it begins with "Off" in any letter case. A value whose read
//   fails (missing, or longer than the 20 bytes read) is written as "On" when read, also when the
//   dialog is then cancelled; a value of up to 20 bytes is read and kept as it is.
// - "Disable AutoPlay" is a REG_SZ of length 0 whose existence is the switch; OK with the box clear
//   deletes it. The volatile key "Temp Disable Autoplay" is never touched.
// - Cancel writes nothing. Every registry failure is fatal: a beep, an ownerless box captioned
//   "Error..." and the end of the run with exit code 0; values already written stay written.
// - The whole work happens in InitInstance; main thread only.

#include "platform/base/Resources.h"
#include "platform/classlib/WinApp.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/machine/Registry.h"

#include <string>
#include <string_view>

// Template, control and command ids.
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_TUNEBOX_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr int IDC_DISABLE_AUTORESIZE = 1000;
inline constexpr int IDC_DISABLE_WING = 1001;
inline constexpr int IDC_DISABLE_AUTOPLAY = 1002;
inline constexpr int IDC_DISABLE_DIRECTSOUND = 1003;
inline constexpr UINT IDM_ABOUTBOX = 0x0010;
inline constexpr int IDC_ABOUT_VERSION = 1100;
inline constexpr int IDC_ABOUT_ICON = 1101; // shows icon IDR_MAINFRAME

class CTuneboxDlg {
public:
    CTuneboxDlg() = default;
    CTuneboxDlg(const CTuneboxDlg&) = delete; // its window procedure refers to it
    CTuneboxDlg& operator=(const CTuneboxDlg&) = delete;

    // The modal dialog without an owner; IDOK or IDCANCEL (-1 when the template is missing).
    INT_PTR DoModal();
    // The check boxes from the flags (`save` false) or the flags from the boxes (true).
    void DoDataExchange(HWND dialog, bool save);
    BOOL OnInitDialog(HWND dialog);
    // The About command opens the About dialog over this one.
    void OnSysCommand(HWND dialog, UINT id);

    BOOL m_bDisableAutoPlay = FALSE;
    BOOL m_bDisableAutoResize = FALSE;
    BOOL m_bDisableWinG = FALSE;
    BOOL m_bDisableDirectSound = FALSE;

private:
    BOOL DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

// The About dialog: the program's icon, its version and a line on what it does; centred over its
// owner, closed by OK.
INT_PTR RunTuneboxAboutDialog(HWND owner);

class CTuneboxApp : public CWinApp {
public:
    CTuneboxApp();
    ~CTuneboxApp() override;

    // Reads, shows the dialog, writes on OK; FALSE so that the program ends after the dialog.
    BOOL InitInstance() override;
    void ReadSettings(BOOL* autoResize, BOOL* winG, BOOL* disableAutoPlay, BOOL* directSound);
    void ReadOnOffValue(HKEY key, const char* name, BOOL* off);
    void WriteSettings(BOOL autoResize, BOOL winG, BOOL disableAutoPlay, BOOL directSound);
    [[noreturn]] void FatalError(const std::string& text);

    // The dialog of the run (its flags hold what was read, then what was chosen).
    CTuneboxDlg& Dialog() { return mDialog; }

private:
    struct Fatal {};

    platform::ResourceSet mResources;
    const platform::ResourceSet* mPreviousResources = nullptr;
    CTuneboxDlg mDialog;
};

// Tunebox's resource script, compiled in (Tunebox.resources).
std::string_view TuneboxResources();
