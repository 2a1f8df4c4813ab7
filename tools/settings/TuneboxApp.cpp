/*
 * Runs a settings dialog whose four check boxes mirror registry values under one key. InitInstance
 * drives a fixed order: ReadSettings fills the flags in mDialog, DoModal copies them to the boxes
 * on WM_INITDIALOG and back on OK, and WriteSettings stores them only after IDOK. A set flag means
 * the feature is disabled, so a checked box is stored as "Off", or as the mere presence of the
 * AutoPlay value. Registry failures go through FatalError, whose exception unwinds to
 * InitInstance.
 */
#include "tools/settings/TuneboxApp.h"

#include "platform/base/Resources.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr const char* kMakerKey = "Software\\Corvane";
constexpr size_t kValueBuffer = 20;

// strlen leaves out the terminating zero, so "On" is stored as 2 bytes and "Off" as 3; readers
// must supply their own terminator.
bool WriteText(HKEY key, const char* name, const char* text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text))) ==
           ERROR_SUCCESS;
}

} // namespace

// The handler captures this, which stays valid because the call returns only after the dialog has
// ended.
INT_PTR CTuneboxDlg::DoModal() {
    return DialogBoxParam(
        nullptr, IDD_TUNEBOX_DIALOG, nullptr,
        [this](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { return DialogProc(dialog, message, wParam, lParam); },
        0);
}

BOOL CTuneboxDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
        // before comparing. Returning FALSE for other commands, such as Close, leaves them to the
        // default handling.
        if ((wParam & 0xFFF0) != IDM_ABOUTBOX)
            return FALSE;
        OnSysCommand(dialog, static_cast<UINT>(wParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The boxes are read before EndDialog, while the controls still exist; Cancel skips
            // this and leaves the flags as they were read.
            DoDataExchange(dialog, true);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void CTuneboxDlg::DoDataExchange(HWND dialog, bool save) {
    // One table serves both directions, so a new check box needs a single row here to be both
    // shown and saved.
    const struct {
        int id;
        BOOL* flag;
    } boxes[] = {
        {IDC_DISABLE_AUTOPLAY, &m_bDisableAutoPlay},
        {IDC_DISABLE_AUTORESIZE, &m_bDisableAutoResize},
        {IDC_DISABLE_WING, &m_bDisableWinG},
        {IDC_DISABLE_DIRECTSOUND, &m_bDisableDirectSound},
    };
    for (const auto& box : boxes) {
        if (save)
            *box.flag = IsDlgButtonChecked(dialog, box.id) == BST_CHECKED;
        else
            CheckDlgButton(dialog, box.id, *box.flag ? BST_CHECKED : BST_UNCHECKED);
    }
}

BOOL CTuneboxDlg::OnInitDialog(HWND dialog) {
    DoDataExchange(dialog, false);
    // Centred on the screen (the template asks for it; the dialog has no owner).
    RECT window{};
    GetWindowRect(dialog, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Half the space left over goes on each side: a 300-pixel-wide dialog on an 800-pixel-wide
    // screen gets x = (800 - 300) / 2 = 250.
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // The About command joins the system menu, when the program has its text.
    std::string about;
    if (platform::FindResourceString(IDS_ABOUTBOX, &about) && !about.empty()) {
        if (HMENU system = GetSystemMenu(dialog, FALSE)) {
            AppendMenu(system, MF_SEPARATOR, 0, nullptr);
            AppendMenu(system, MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }
    return TRUE;
}

void CTuneboxDlg::OnSysCommand(HWND dialog, UINT id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX)
        RunTuneboxAboutDialog(dialog);
}

INT_PTR RunTuneboxAboutDialog(HWND owner) {
    return DialogBoxParam(
        nullptr, IDD_ABOUTBOX, owner,
        [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) {
                RECT box{};
                RECT owner{};
                GetWindowRect(dialog, &box);
                HWND parent = GetParent(dialog);
                if (parent)
                    GetWindowRect(parent, &owner);
                else
                    owner = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
                // Unlike the main dialog, this adds the owner's origin: an owner spanning 100 to
                // 500 and a box 200 wide give x = 100 + (400 - 200) / 2 = 200.
                SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - (box.right - box.left)) / 2,
                             owner.top + (owner.bottom - owner.top - (box.bottom - box.top)) / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
                return TRUE;
            }
            if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        },
        0);
}

CTuneboxApp::CTuneboxApp() : mResources(platform::ParseResourceScript(TuneboxResources(), "Tunebox.resources")) {
    // The previous set is kept so that the destructor can put it back; mResources must stay alive
    // while it is registered.
    mPreviousResources = platform::SetProgramResources(&mResources);
}

// The destructor body runs before the members are destroyed, so the registered pointer is replaced
// before mResources goes away.
CTuneboxApp::~CTuneboxApp() { platform::SetProgramResources(mPreviousResources); }

BOOL CTuneboxApp::InitInstance() {
    try {
        // All four parameters have the same type, so the compiler won't notice a swapped pair; the
        // order here must match ReadSettings and WriteSettings.
        ReadSettings(&mDialog.m_bDisableAutoResize, &mDialog.m_bDisableWinG, &mDialog.m_bDisableAutoPlay,
                     &mDialog.m_bDisableDirectSound);
        if (mDialog.DoModal() == IDOK)
            WriteSettings(mDialog.m_bDisableAutoResize, mDialog.m_bDisableWinG, mDialog.m_bDisableAutoPlay,
                          mDialog.m_bDisableDirectSound);
    } catch (const Fatal&) {
        // The box was shown; the run ends.
    }
    return FALSE;
}

void CTuneboxApp::ReadSettings(BOOL* autoResize, BOOL* winG, BOOL* disableAutoPlay, BOOL* directSound) {
    HKEY key = nullptr;
    // Creates the key on a first run, which is why WriteSettings can simply open it later.
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        FatalError("Failed to open/create HKLM\\Software\\Corvane key.");
    ReadOnOffValue(key, "AutoResize", autoResize);
    ReadOnOffValue(key, "WinG", winG);
    ReadOnOffValue(key, "DirectSound", directSound);
    // No data buffer is passed because only the existence of the value matters, whatever it
    // contains.
    DWORD size = 0;
    *disableAutoPlay = RegQueryValueEx(key, "Disable AutoPlay", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
}

void CTuneboxApp::ReadOnOffValue(HKEY key, const char* name, BOOL* off) {
    // The extra byte stays zero, so even a value filling all 20 bytes ends in a terminator for the
    // comparison below. Only the first three letters count: "off by default" sets the flag, "Of"
    // does not.
    char buffer[kValueBuffer + 1] = {};
    DWORD size = kValueBuffer;
    // A value that is missing or does not fit the buffer becomes "On", on the registry too.
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, "On");
        if (!WriteText(key, name, "On")) {
            // FatalError throws, so the caller never reaches its own RegCloseKey; the key has to
            // be closed here first.
            RegCloseKey(key);
            FatalError(std::string("Failed when creating ") + name + " value.");
        }
    }
    *off = strncasecmp(buffer, "Off", 3) == 0;
}

void CTuneboxApp::WriteSettings(BOOL autoResize, BOOL winG, BOOL disableAutoPlay, BOOL directSound) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        FatalError("Failed to open HKLM\\Software\\Corvane key for write.");
    const struct {
        const char* name;
        BOOL off;
    } switches[] = {{"AutoResize", autoResize}, {"WinG", winG}, {"DirectSound", directSound}};
    for (const auto& value : switches) {
        if (!WriteText(key, value.name, value.off ? "Off" : "On")) {
            RegCloseKey(key);
            FatalError(std::string("Failed to write ") + value.name + " value.");
        }
    }
    // This switch is stored by presence, not by text: an empty value turns it on, and deleting the
    // value turns it off.
    if (disableAutoPlay) {
        if (RegSetValueEx(key, "Disable AutoPlay", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 0) != ERROR_SUCCESS) {
            RegCloseKey(key);
            FatalError("Failed to write Disable AutoPlay value.");
        }
    } else {
        RegDeleteValue(key, "Disable AutoPlay");
    }
    RegCloseKey(key);
}

void CTuneboxApp::FatalError(const std::string& text) {
    MessageBeep(MB_ICONHAND);
    MessageBox(nullptr, text.c_str(), "Error...", MB_ICONHAND);
    // Thrown only after the user has dismissed the box. Callers must release an open key
    // beforehand, since nothing on the way to the catch in InitInstance closes it.
    throw Fatal{};
}
