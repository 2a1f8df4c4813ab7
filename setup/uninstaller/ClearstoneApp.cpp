#include "setup/uninstaller/ClearstoneApp.h"

#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/user/ExitWindows.h"
#include "platform/user/MessageBox.h"
#include "setup/installer/InstallPaths.h"
#include "setup/installer/Keywords.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneStrings.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Clearstone opens no window: the installer's window calls all do nothing.
class CNoWindows final : public CSetstoneHost {
public:
    bool LoadSplashPicture(CSetstoneApp&) override { return false; }
    void OpenBackgroundWindow(CSetstoneApp&) override {}
    bool RunDestinationDialog(CSetstoneApp&, std::string*) override { return false; }
    void OpenProgressDialog(CSetstoneApp&, const std::string&) override {}
    void SetProgressStatus(const std::string&) override {}
    void FocusProgressDialog() override {}
    void CloseProgressDialog() override {}
    void PumpMessages() override {}
    void RunFinalDialog(CSetstoneApp&, const std::string&, const std::string&, const std::vector<TFinalItem>&) override {}
    void DestroyWindows(CSetstoneApp&) override {}
};

CSetstoneHost& NoWindows() {
    static CNoWindows host; // stateless
    return host;
}

// Whether users other than the owner may write the file or folder on the machine.
bool WritableByOthers(const std::string& windowsPath) {
    try {
        return platform::HostWritableByOthers(platform::CurrentMachine().HostPath(windowsPath));
    } catch (const CFileException&) {
        return false; // a path the machine refuses cannot be opened either
    }
}

} // namespace

CClearstoneApp::CClearstoneApp(std::string commandLine) : CSetstoneApp(NoWindows(), std::move(commandLine)) {
    SetCaptionTail(" Uninstaller");
}

BOOL CClearstoneApp::InitInstance() {
    InitDefaults();
    CWindowsVersion version;
    if (!version.IsWindows95())
        ShowMessage(kMessageError, LoadText(IDS_NOT_WINDOWS_95), MB_ICONHAND);
    else
        RunUninstall();
    CleanUp();
    return FALSE;
}

void CClearstoneApp::RunUninstall() {
    if (!RunScriptPass(0))
        FatalExit(LoadText(IDS_COULD_NOT_OPEN_SCRIPT));
    // The product key and its "Install Path" are enough: a half-removed installation whose program
    // file is gone is still removed.
    CheckInstalled();
    if (!InstallPathFound()) {
        ShowMessage(kMessageError, LoadText(IDS_NOT_INSTALLED, ProductName()), MB_ICONEXCLAMATION);
        return;
    }
    SetInstallDir(InstalledFolder());
    if (ShowMessage(kMessagePlain, LoadText(IDS_CONFIRM_UNINSTALL, ProductName()), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    RunScriptPass(1);
    CloseScript();
    LowerCount(kMakerKey, "Uninstaller Count");
    FinishUninstall();
}

std::string CClearstoneApp::InstalledFolder() const {
    // The product's folder is [InstallDir]\[ProductDir]: its program file's folder ("Install
    // Path"), else the folder of the installed script on the command line. "Default Home" is only
    // where the last product of the maker went.
    std::string folder, name;
    SplitPathName(InstalledProgramPath().c_str(), &folder, &name);
    std::vector<char> line(CommandLine().begin(), CommandLine().end());
    line.push_back('\0');
    TrimQuotes(line.data());
    for (const std::string& productFolder : {folder, std::string(line.data())}) {
        if (productFolder.size() <= 3)
            continue;
        if (ProductDir().empty())
            return productFolder;
        std::string parent, last;
        SplitPathName(productFolder.c_str(), &parent, &last);
        if (!parent.empty() && strcasecmp(last.c_str(), ProductDir().c_str()) == 0)
            return parent;
    }
    // Neither names the product's folder: [InstallDir] is left empty, so every delete through it is
    // refused rather than aimed at another folder.
    return {};
}

BOOL CClearstoneApp::RunScriptPass(int pass) {
    if (pass == 0) {
        const std::string& line = CommandLine();
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        TrimQuotes(text.data());
        // Exactly one quoted folder: a lone quote or a pair of quotes around nothing names no
        // folder, and "\Product.Dat" would be looked for on the current drive.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"' || text[0] == '\0')
            FatalExit(LoadText(IDS_USE_ADD_REMOVE));
        const std::string folder = text.data();
        const std::string script = folder + "\\Product.Dat";
        if (!FileExists(script.c_str()))
            FatalExit(LoadText(IDS_UNABLE_TO_OPEN, script));
        // The script names what is run and deleted: one that another user could have changed is
        // not trusted.
        for (const std::string& path : {script, folder})
            if (WritableByOthers(path))
                FatalExit(LoadText(IDS_SCRIPT_NOT_PRIVATE, path));
        if (!OpenScriptCopy(script))
            return FALSE;
    } else {
        RewindScript();
    }
    char statement[kStatementSize];
    while (ReadStatement(statement, sizeof statement)) {
        if (DispatchStatement(statement, pass) == kKwWelcomeDialog && pass == 0)
            return TRUE;
    }
    return TRUE;
}

int CClearstoneApp::DispatchStatement(char* statement, int pass) {
    const ScriptKeyword* entry = MatchKeyword(statement);
    if (!entry)
        return -1;
    char* value = statement + std::strlen(entry->keyword);
    TrimWhitespace(value);
    ExpandMacros(value, kStatementSize - static_cast<size_t>(value - statement));
    if (pass == 1 || entry->header)
        RunUninstallAction(entry->code, value);
    return entry->code;
}

void CClearstoneApp::RunUninstallAction(int code, char* value) {
    switch (code) {
    case kKwProductName: SetProductName(value); break;
    case kKwProductVersion: SetProductVersion(value); break;
    case kKwProductExe: SetProductExe(value); break;
    case kKwUninstallExe: SetUninstallExe(value); break;
    case kKwProductDir: SetProductDir(value); break;
    case kKwUtilityDir: SetUtilityDir(value); break;
    case kKwProductSize: SetProductSize(value); break;
    case kKwFile: UndoFile(value); break;
    case kKwStartMenuRoot: SetStartMenuFolder(MakerStartMenuGroup() + "\\" + value); break;
    case kKwStartMenu: UndoStartMenu(value); break;
    case kKwRegistryEntryHex: UndoRegistryEntryHex(value); break;
    case kKwRegistryEntry: UndoRegistryEntry(value); break;
    case kKwUninstallRunMsg: DoInstallRunMsg(value); break;
    case kKwUninstallRun: DoInstallRun(value); break;
    case kKwUninstallDelTree: DoInstallDelTree(value); break;
    case kKwUninstallErase: DoInstallErase(value); break;
    case kKwUninstallIniCopy: DoUninstallIniCopy(value); break;
    case kKwUninstallIniEntry: DoUninstallIniEntry(value); break;
    case kKwUninstallKillIniEntry: DoUninstallKillIniEntry(value); break;
    case kKwUninstallRegistryEntry: DoUninstallRegistryEntry(value); break;
    default: break; // the installation's own lines
    }
}

void CClearstoneApp::FinishUninstall() {
    HKEY maker = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kMakerKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &maker, nullptr) == ERROR_SUCCESS) {
        BYTE data[260] = {};
        DWORD size = sizeof data;
        const bool read = RegQueryValueEx(maker, "Uninstaller Count", nullptr, nullptr, data, &size) == ERROR_SUCCESS;
        const uint32_t count = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                               static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        const bool last = read && count == 0 && RegDeleteValue(maker, "Uninstaller Count") == ERROR_SUCCESS;
        RegCloseKey(maker);
        if (last) {
            char self[kMaxPathChars] = {};
            GetModuleFileName(nullptr, self, sizeof self);
            AddWinInitDelete(self);
            // The maker's key goes when no product or setting keeps a subkey in it; HKEY_LOCAL_
            // MACHINE\Software is never considered.
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMakerKey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
                char name[256];
                const LONG first = RegEnumKey(key, 0, name, sizeof name);
                RegCloseKey(key);
                if (first == ERROR_NO_MORE_ITEMS)
                    RegDeleteKey(HKEY_LOCAL_MACHINE, kMakerKey.c_str());
            }
        }
    }
    AskRestartAfterUninstall();
}

void CClearstoneApp::AskRestartAfterUninstall() {
    if (ShowMessage(kMessagePlain, LoadText(IDS_RESTART_AFTER_UNINSTALL), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ShowMessage(kMessagePlain, LoadText(IDS_UNINSTALL_COMPLETE), MB_ICONINFORMATION);
        return;
    }
    RestartWithoutFloppy();
}
