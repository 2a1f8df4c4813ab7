#include "setup/installer/InstallPaths.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/Registry.h"

#include <cstring>

namespace {

// The keys a function opened, closed on every way out.
class KeyCloser {
public:
    ~KeyCloser() {
        for (HKEY key : mKeys)
            RegCloseKey(key);
    }
    HKEY Keep(HKEY key) {
        mKeys.push_back(key);
        return key;
    }

private:
    std::vector<HKEY> mKeys;
};

// A text value of at most 260 bytes. The setup programs store texts without their terminator, so
// the buffer has a spare byte for the one added here.
bool ReadText(HKEY key, const char* name, std::string* text) {
    char buffer[261];
    DWORD size = 260;
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    buffer[size] = '\0';
    *text = buffer;
    return true;
}

uint32_t ReadLE32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteLE32(BYTE* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(value >> (8 * i));
}

// Windows' program-files folder.
bool ReadProgramFilesDir(std::string* folder) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return false;
    bool read = ReadText(key, "ProgramFilesDir", folder);
    RegCloseKey(key);
    return read;
}

} // namespace

std::string CSetstoneApp::ProgramFilesDir() const {
    std::string folder;
    if (!ReadProgramFilesDir(&folder) || folder.empty())
        folder = "C:\\Program Files";
    while (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

int CSetstoneApp::CheckInstalled() {
    KeyCloser keys;
    mInstallPathFound = false;
    mAutoplayDisabled = false;
    std::string programFiles;
    HKEY maker = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kMakerKey.c_str(), 0, KEY_ALL_ACCESS, &maker) != ERROR_SUCCESS) {
        if (ReadProgramFilesDir(&programFiles))
            mInstallDir = programFiles + "\\" + kMakerName;
        return 0;
    }
    keys.Keep(maker);
    std::string home;
    if (ReadText(maker, "Default Home", &home))
        mInstallDir = home;
    else if (ReadProgramFilesDir(&programFiles))
        mInstallDir = programFiles + "\\" + kMakerName;

    HKEY product = nullptr;
    if (RegOpenKeyEx(maker, (mProductName + "\\" + mProductVersion).c_str(), 0, KEY_ALL_ACCESS, &product) != ERROR_SUCCESS &&
        RegOpenKeyEx(maker, mProductName.c_str(), 0, KEY_ALL_ACCESS, &product) != ERROR_SUCCESS)
        return 0;
    keys.Keep(product);
    std::string path;
    if (!ReadText(product, "Install Path", &path))
        return 0;
    mInstalledProgramPath = path;
    mInstallPathFound = true;

    // The program file first: a product whose file is gone is installed again, whatever AutoPlay's
    // switch says; the switch only matters for an installed product.
    if (GetFileAttributes(mInstalledProgramPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    BYTE flag[4];
    DWORD size = sizeof flag;
    HKEY temp = nullptr;
    if (RegQueryValueEx(maker, "Disable Autoplay", nullptr, nullptr, flag, &size) == ERROR_SUCCESS) {
        mAutoplayDisabled = true;
    } else if (RegOpenKeyEx(maker, "Temp Disable Autoplay", 0, KEY_ALL_ACCESS, &temp) == ERROR_SUCCESS) {
        RegCloseKey(temp);
        mAutoplayDisabled = true;
    }
    return 1;
}

namespace {

// HKEY_LOCAL_MACHINE\Software\<key>; a key given with its own leading backslash keeps it once.
std::string SoftwareKeyPath(const char* key) {
    std::string path = "Software";
    if (key && *key) {
        if (key[0] != '\\')
            path += '\\';
        path += key;
    }
    return path;
}

} // namespace

void CSetstoneApp::WriteRegistryValue(const char* key, const char* name, DWORD type, const BYTE* bytes, DWORD count) {
    const std::string path = SoftwareKeyPath(key);
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle,
                       nullptr) != ERROR_SUCCESS)
        FatalExit(LoadText(IDS_KEY_FAILED, path));
    if (name && bytes && RegSetValueEx(handle, name, 0, type, bytes, count) != ERROR_SUCCESS) {
        RegCloseKey(handle);
        FatalExit(LoadText(IDS_VALUE_FAILED, path));
    }
    RegCloseKey(handle);
}

void CSetstoneApp::WriteRegistryString(const char* key, const char* name, const char* value) {
    WriteRegistryValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       value ? static_cast<DWORD>(std::strlen(value)) : 0);
}

void CSetstoneApp::WriteRegistryBinary(const char* key, const char* name, const void* bytes, DWORD count) {
    // A binary value of no bytes is still written (bytes may be null then).
    static const BYTE kNothing = 0;
    WriteRegistryValue(key, name, REG_BINARY, bytes ? static_cast<const BYTE*>(bytes) : &kNothing, bytes ? count : 0);
}

void CSetstoneApp::RaiseCount(const std::string& keyPath, const char* name) { ChangeCount(keyPath, name, true); }

uint32_t CSetstoneApp::LowerCount(const std::string& keyPath, const char* name) { return ChangeCount(keyPath, name, false); }

uint32_t CSetstoneApp::ChangeCount(const std::string& keyPath, const char* name, bool raise) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        FatalExit(LoadText(IDS_KEY_FAILED, keyPath));
    BYTE data[260] = {};
    DWORD size = sizeof data;
    DWORD type = REG_BINARY;
    uint32_t count = raise ? 1 : 0;
    if (RegQueryValueEx(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS) {
        // A value shorter than a count is padded with zero bytes. The count stops at its ends
        // rather than wrapping: a full count stays full, and an empty one stays empty, since the
        // largest number would keep a shared file and the uninstaller for ever. The value keeps
        // the type it was written with.
        if (size < 4)
            size = 4;
        count = ReadLE32(data);
        if (raise && count != 0xFFFFFFFFu)
            ++count;
        else if (!raise && count != 0)
            --count;
    } else {
        size = 4;
        type = REG_BINARY;
    }
    WriteLE32(data, count);
    if (RegSetValueEx(key, name, 0, type, data, size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        FatalExit(LoadText(IDS_VALUE_FAILED, keyPath));
    }
    RegCloseKey(key);
    return count;
}
