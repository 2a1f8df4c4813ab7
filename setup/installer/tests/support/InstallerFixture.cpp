/*
 * Prepares the machine that the installer tests run on and carries out their file, registry and
 * run helpers. The constructor puts in the disc and sets the installer's path; tests then lay out
 * files and keys, run the installer and look at what it left. Each run gets a new application
 * object on the same host and machine, so results of one run are there for the next.
 */
#include "setup/installer/tests/support/InstallerFixture.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

InstallerTest::InstallerTest() {
    machine.MountFolder('D', DRIVE_CDROM, "disc", {}, {}, "TESSARY");
    platform::ScopedDiscPressing pressing;
    EXPECT_TRUE(CreateDirectory("D:\\Crvsetup", nullptr));
    machine->SetModuleFileName("D:\\Crvsetup\\Setstone.exe");
}

void InstallerTest::WriteFile(const std::string& path, const std::string& text) {
    platform::ScopedDiscPressing pressing; // the disc's files are laid out before the run reads them
    std::string folder = path.substr(0, path.rfind('\\'));
    // Starts after the drive's root and makes one folder level at a time: D:\A\B\x.txt makes D:\A,
    // then D:\A\B. A folder that already exists just makes the call fail, which is ignored. The
    // path must be a full one with its drive letter.
    for (size_t i = 3; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '\\')
            CreateDirectory(folder.substr(0, i).c_str(), nullptr);
    platform::SafeSaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::unique_ptr<CSetstoneApp> InstallerTest::MakeApp(const std::string& commandLine) {
    return std::make_unique<CSetstoneApp>(host, commandLine);
}

// The application object is destroyed as soon as Run returns, so checks made after this call see
// the state after its destructor too.
int InstallerTest::RunSetstone(const std::string& commandLine) { return MakeApp(commandLine)->Run(); }

void InstallerTest::MakeKey(const std::string& key, DWORD options) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void InstallerTest::SetValue(const std::string& key, const char* name, DWORD type, const std::vector<uint8_t>& data,
                             DWORD options) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(handle, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(handle);
}

void InstallerTest::SetText(const std::string& key, const char* name, const std::string& text) {
    // Stores the characters alone, without a terminating null.
    SetValue(key, name, REG_SZ, std::vector<uint8_t>(text.begin(), text.end()));
}

bool InstallerTest::ReadValue(const std::string& key, const char* name, DWORD* type, std::vector<uint8_t>* data) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query gets only the size, so the buffer can be made to fit before the second fills
    // it. A missing value leaves data untouched.
    bool ok = RegQueryValueEx(handle, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data->resize(size);
        ok = RegQueryValueEx(handle, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(handle);
    return ok;
}

bool InstallerTest::KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

bool InstallerTest::ScriptCopyLeft() {
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile("C:\\WINDOWS\\TEMP\\PDT*.TMP", &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}
