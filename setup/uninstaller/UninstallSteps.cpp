// The undo steps: installed files with their shared counts and emptied folders, Start Menu links,
// registry entries and INI entries.
#include "setup/uninstaller/ClearstoneApp.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"
#include "platform/machine/Registry.h"
#include "platform/machine/ShellLink.h"
#include "platform/user/MessageBox.h"
#include "setup/installer/InstallPaths.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneStrings.h"

#include <cctype>
#include <strings.h>

namespace {

constexpr const char* kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Whether `path` lies strictly inside `folder` (compared without regard to case).
bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == '\\' && SameText(path.substr(0, folder.size()), folder);
}

bool Blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// Whether a key outside the maker's may be deleted when a line leaves it empty: never
// HKEY_LOCAL_MACHINE\Software itself nor a key directly under it (another maker's, the system's
// own), whatever empty names or separators the line's path holds.
bool DeepEnoughToDelete(const std::string& keyPath) {
    int names = 0;
    size_t start = 0;
    while (start <= keyPath.size()) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos)
            end = keyPath.size();
        if (end > start)
            ++names;
        start = end + 1;
    }
    return names >= 3;
}

// INI entries: WIN.INI through the WIN.INI calls (each write flushed), any other file by name.
constexpr const char* kAbsent = "@#default#@";

bool IsWinIni(const std::string& file) { return SameText(file, "WIN.INI"); }

bool ReadIni(const std::string& file, const std::string& section, const std::string& key, std::string* value) {
    char buffer[256] = {};
    if (IsWinIni(file))
        GetProfileString(section.c_str(), key.c_str(), kAbsent, buffer, sizeof buffer);
    else
        GetPrivateProfileString(section.c_str(), key.c_str(), kAbsent, buffer, sizeof buffer, file.c_str());
    *value = buffer;
    return *value != kAbsent;
}

void WriteIni(const std::string& file, const char* section, const char* key, const char* value) {
    if (IsWinIni(file)) {
        WriteProfileString(section, key, value);
        WriteProfileString(nullptr, nullptr, nullptr);
    } else {
        WritePrivateProfileString(section, key, value, file.c_str());
    }
}

} // namespace

TScriptKeyPath ScriptKeyPath(const std::string& key) {
    TScriptKeyPath result;
    result.path = "Software";
    if (!key.empty()) {
        if (key.front() != '\\')
            result.path += '\\';
        result.path += key;
    }
    // Inside the maker's key when the path is Software\Corvane or below it, with no empty name on
    // the way (an empty name is no key the installer made).
    const bool underMaker = SameText(result.path, kMakerKey) || Inside(result.path, kMakerKey);
    result.insideMaker = underMaker && result.path.find("\\\\") == std::string::npos && result.path.back() != '\\';
    return result;
}

void CClearstoneApp::UndoFile(char* value) {
    std::string rest;
    std::vector<std::string> fields = CutFields(value, 2, &rest);
    UninstallFile(Trimmed(fields[1]), Upper(Trimmed(rest)));
}

void CClearstoneApp::UninstallFile(const std::string& path, const std::string& flags) {
    if (path.empty() || !FileExists(path.c_str()))
        return;
    // The file is deleted and its folders pruned only on a full path: a destination whose macro
    // came out empty ("\TSQ.EXE") is not looked for on whatever drive is current.
    if (!DeleteAllowed(path, CDeleteGuard::Path(path)))
        return;
    std::string folder, name;
    SplitPathName(path.c_str(), &folder, &name);
    if (flags.find('D') != std::string::npos) {
        const uint32_t count = LowerCount(kSharedDlls, path.c_str());
        if (count == 0) {
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
                RegDeleteValue(key, path.c_str());
                RegCloseKey(key);
            }
        }
        if (count > 0)
            return; // other products still use it
        if (ShowMessage(kMessageWarning, LoadText(IDS_SHARED_FILE_UNUSED, name), MB_YESNO) != IDYES)
            return;
    }
    char self[kMaxPathChars] = {};
    GetModuleFileName(nullptr, self, sizeof self);
    if (!SameText(path, self) && FileExists(path.c_str())) {
        // A file Windows holds open goes at the next start.
        if (!ClearFileAttributes(path.c_str()) || !DeleteFile(path.c_str()))
            AddWinInitDelete(path.c_str());
    }
    PruneEmptyFolders(folder);
}

bool CClearstoneApp::IsSystemFolder(const std::string& folder) const { return IsProtectedFolder(folder); }

void CClearstoneApp::PruneEmptyFolders(std::string folder) {
    // Windows' own folders stay however empty the last file leaves them.
    while (folder.size() > 3 && !IsSystemFolder(folder)) {
        if (!IsEmptyFolder(folder))
            return;
        if (!RemoveDirectory(folder.c_str()))
            ShowMessage(kMessageWarning, LoadText(IDS_CANNOT_REMOVE_FOLDER, folder), MB_ICONEXCLAMATION);
        const size_t slash = folder.rfind('\\');
        if (slash == std::string::npos)
            return;
        folder.erase(slash);
    }
}

void CClearstoneApp::UndoStartMenu(char* value) {
    std::vector<std::string> fields = CutFields(value, 5);
    const std::string linkName = Trimmed(fields[2]);
    if (linkName.empty())
        return; // no link of this line was ever made
    RemoveShortcut(StartMenuFolder() + "\\" + linkName + ".lnk");
}

void CClearstoneApp::RemoveShortcut(const std::string& linkFile) {
    const std::string programs = WindowsDir() + "\\Start Menu\\Programs";
    std::string link = linkFile;
    if (!link.empty() && link.front() == '\\')
        link = MakerStartMenuGroup() + "\\" + ProductDir() + link;
    if (!FileExists(link.c_str()))
        return;
    // Only a link inside the Start Menu's Programs folder that passes the delete guard is removed.
    if (!DeleteAllowed(link, CDeleteGuard::StartMenuLink(link, programs)))
        return;
    if (!platform::DeleteShellLink(link)) {
        ShowMessage(kMessageError, LoadText(IDS_CANNOT_DELETE_SHORTCUT, link), 0);
        return;
    }
    // The product's and the maker's folders go while empty; the Start Menu's own folders stay.
    std::string folder = link;
    for (size_t slash = folder.rfind('\\'); slash != std::string::npos; slash = folder.rfind('\\')) {
        folder.erase(slash);
        if (!Inside(folder, programs) || !RemoveDirectory(folder.c_str()))
            return;
    }
}

void CClearstoneApp::UndoRegistryEntry(char* value) {
    std::vector<std::string> fields = CutFields(value, 3);
    DeleteEmptyRegistryKeys(Trimmed(fields[0]), Trimmed(fields[1]));
}

void CClearstoneApp::UndoRegistryEntryHex(char* value) {
    std::vector<std::string> fields = CutFields(value, 3);
    DeleteEmptyRegistryKeys(Trimmed(fields[0]), Trimmed(fields[1]));
}

void CClearstoneApp::DoUninstallRegistryEntry(char* value) {
    std::vector<std::string> fields = CutFields(value, 1);
    DeleteEmptyRegistryKeys(Trimmed(fields[0]), std::string());
}

void CClearstoneApp::DeleteEmptyRegistryKeys(const std::string& key, const std::string& name) {
    const TScriptKeyPath target = ScriptKeyPath(key);
    if (!target.insideMaker) {
        // Another maker's or Windows' key: only what this line made goes.
        HKEY handle = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, target.path.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
            return;
        if (!name.empty())
            RegDeleteValue(handle, name.c_str());
        DWORD subKeys = 1;
        DWORD values = 1;
        const bool empty = RegQueryInfoKey(handle, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                           nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                           subKeys == 0 && values == 0;
        RegCloseKey(handle);
        if (empty && DeepEnoughToDelete(target.path))
            RegDeleteKey(HKEY_LOCAL_MACHINE, target.path.c_str());
        return;
    }
    std::string path = target.path;
    while (SameText(path, kMakerKey) || Inside(path, kMakerKey)) {
        HKEY handle = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
            return;
        char subKey[256];
        const LONG first = RegEnumKey(handle, 0, subKey, sizeof subKey);
        RegCloseKey(handle);
        if (first != ERROR_NO_MORE_ITEMS)
            return;
        if (RegDeleteKey(HKEY_LOCAL_MACHINE, path.c_str()) != ERROR_SUCCESS)
            return;
        path.erase(path.rfind('\\'));
    }
}

void CClearstoneApp::DoUninstallIniCopy(char* value) {
    std::vector<std::string> fields = CutFields(value, 6);
    for (std::string& field : fields)
        field = Trimmed(field);
    for (const std::string& field : fields)
        if (field.empty())
            return; // every file, section and key is needed
    std::string text;
    if (ReadIni(fields[3], fields[4], fields[5], &text))
        WriteIni(fields[0], fields[1].c_str(), fields[2].c_str(), text.c_str());
}

void CClearstoneApp::DoUninstallKillIniEntry(char* value) {
    std::vector<std::string> fields = CutFields(value, 4);
    for (std::string& field : fields)
        field = Trimmed(field);
    // Without a text to look for, every entry would match.
    for (const std::string& field : fields)
        if (field.empty())
            return;
    std::string entry;
    if (!ReadIni(fields[0], fields[1], fields[2], &entry))
        return;
    if (Upper(entry).find(Upper(fields[3])) != std::string::npos)
        WriteIni(fields[0], fields[1].c_str(), fields[2].c_str(), nullptr);
}

void CClearstoneApp::DoUninstallIniEntry(char* value) {
    // The fields as split, blanks included.
    std::vector<std::string> fields = CutFields(value, 4);
    // Without a file or a section the profile calls would flush or address nothing of this line.
    if (Blank(fields[0]) || Blank(fields[1]))
        return;
    const char* key = fields[2].empty() ? nullptr : fields[2].c_str();
    const char* text = key && !fields[3].empty() ? fields[3].c_str() : nullptr;
    WriteIni(fields[0], fields[1].c_str(), key, text);
}
