#include "platform/machine/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = platform::MakeHostTempDirectory("registry");
        platform::SetRegistryFolder(folder);
    }
    void TearDown() override {
        platform::SetRegistryFolder("");
        platform::RemoveHostTree(folder);
    }
    HKEY Create(const char* path, DWORD options = REG_OPTION_NON_VOLATILE) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    bool Exists(const char* path) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    std::string folder;
};

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTripThroughTheFile) {
    DWORD disposition = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\Special", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char text[] = "Liberation\tSans 100%\nsecond line";
    const DWORD number = 0xDEADBEEF;
    const BYTE blob[] = {0, 1, 2, 255};
    ASSERT_EQ(RegSetValueEx(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    // A second open reads everything back from the files; names compare without case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\corvane\\TESSARY\\special", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    char read[64] = {};
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(read), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    size = sizeof read;
    ASSERT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(read), &size), ERROR_SUCCESS);
    EXPECT_STREQ(read, text);

    DWORD got = 0;
    size = sizeof got;
    ASSERT_EQ(RegQueryValueEx(key, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, number);

    BYTE blobRead[8] = {};
    size = sizeof blobRead;
    ASSERT_EQ(RegQueryValueEx(key, "Blob", nullptr, &type, blobRead, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(blobRead, blob, 4), 0);

    size = sizeof read;
    ASSERT_EQ(RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(read), &size), ERROR_SUCCESS);
    EXPECT_STREQ(read, "d");
    size = 99;
    ASSERT_EQ(RegQueryValueEx(key, "Empty", nullptr, &type, blobRead, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegSetValueEx(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED)
        << "a key opened for reading refuses writes";
    RegCloseKey(key);

    key = Create("Software\\Corvane\\Tessary\\Special");
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesStoredDirectlyUnderARootKeySurviveTheFile) {
    const DWORD number = 42;
    ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "At the root", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    RegCloseKey(Create("Software\\Corvane")); // another write reads the file and writes it back
    DWORD got = 0, size = sizeof got, type = 0;
    ASSERT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "At the root", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, number);
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubtreeAndStaleHandlesSaySo) {
    HKEY leaf = Create("Software\\Corvane\\Tessary\\General");
    RegCloseKey(Create("Software\\Corvane\\Tessary\\1.0"));
    HKEY app = Create("Software\\Corvane\\Tessary");
    EXPECT_EQ(RegDeleteKey(app, ""), ERROR_INVALID_PARAMETER);
    HKEY corvane = Create("Software\\Corvane");
    EXPECT_EQ(RegDeleteKey(corvane, "tessary"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists("Software\\Corvane\\Tessary\\General"));
    EXPECT_TRUE(Exists("Software\\Corvane"));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(leaf, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueEx(app, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(corvane, "Tessary"), ERROR_FILE_NOT_FOUND);
    for (HKEY k : {leaf, app, corvane})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(leaf), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrderAndPruningStopsAtSoftware) {
    HKEY corvane = Create("Software\\Corvane");
    RegCloseKey(Create("Software\\Corvane\\Beta"));
    RegCloseKey(Create("Software\\Corvane\\Alpha"));
    char name[8];
    ASSERT_EQ(RegEnumKey(corvane, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Beta");
    ASSERT_EQ(RegEnumKey(corvane, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Alpha");
    EXPECT_EQ(RegEnumKey(corvane, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKey(corvane, 0, name, 4), ERROR_MORE_DATA);
    DWORD subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKey(corvane, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 2u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(corvane);

    // The uninstaller's pruning: delete keys without subkeys from the leaf upwards.
    RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Beta");
    std::string path = "Software\\Corvane\\Alpha";
    for (;;) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            break;
        char child[255];
        const LONG rc = RegEnumKey(key, 0, child, sizeof child);
        RegCloseKey(key);
        if (rc != ERROR_NO_MORE_ITEMS || RegDeleteKey(HKEY_LOCAL_MACHINE, path.c_str()) != ERROR_SUCCESS)
            break;
        path.resize(path.rfind('\\'));
    }
    EXPECT_EQ(path, "Software") << "a new machine's Software key has the system's own subkeys";
    EXPECT_FALSE(Exists("Software\\Corvane"));
    EXPECT_TRUE(Exists("Software\\Microsoft\\Windows\\CurrentVersion"));
}

TEST_F(RegistryTest, VolatileKeysLiveInTheirOwnFileUntilTheMachineRestarts) {
    RegCloseKey(Create("Software\\Corvane"));
    HKEY temp = Create("Software\\Corvane\\Temp Disable Autoplay", REG_OPTION_VOLATILE);
    ASSERT_NE(temp, nullptr);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyEx(temp, "Sub", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    RegCloseKey(temp);
    EXPECT_TRUE(Exists("Software\\Corvane\\Temp Disable Autoplay"));

    const auto mainFile = platform::ReadHostFile(folder + "/Registry.dat");
    EXPECT_EQ(std::string(mainFile.begin(), mainFile.end()).find("Temp Disable"), std::string::npos);

    platform::ClearVolatileRegistry();
    EXPECT_FALSE(Exists("Software\\Corvane\\Temp Disable Autoplay"));
    EXPECT_TRUE(Exists("Software\\Corvane"));

    // A volatile file from an earlier boot of the host counts as cleared.
    RegCloseKey(Create("Software\\Corvane\\Temp Disable Autoplay", REG_OPTION_VOLATILE));
    const char stale[] = "TSQVOL 1\tsome-earlier-boot\nK\tHKEY_LOCAL_MACHINE\\Software\\Corvane\\Old\n";
    platform::WriteHostFileAtomic(folder + "/Registry.vol", stale, sizeof stale - 1);
    EXPECT_FALSE(Exists("Software\\Corvane\\Old"));
    EXPECT_FALSE(Exists("Software\\Corvane\\Temp Disable Autoplay"));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndTheRestIsKept) {
    const char text[] = "TSQREG 1\n"
                        "K\tHKEY_LOCAL_MACHINE\\Software\\Good\n"
                        "V\t4\tNumber\t07000000\n"
                        "V\t4\tBadHex\t0Z\n"
                        "garbage line\n"
                        "V\t1\tOrphan\t00\n"
                        "K\tNOT_A_ROOT\\X\n"
                        "K\tHKEY_LOCAL_MACHINE\\Software\\Also\n";
    platform::WriteHostFileAtomic(folder + "/Registry.dat", text, sizeof text - 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Good", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(RegQueryValueEx(key, "BadHex", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, "Orphan", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_TRUE(Exists("Software\\Also"));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue) {
    RegCloseKey(Create("Software\\Race"));
    constexpr int kValues = 25;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int failures = 0;
            for (int i = 0; i < kValues; ++i) {
                HKEY key = nullptr;
                if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Race", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                const std::string name = "p" + std::to_string(c) + "v" + std::to_string(i);
                const DWORD v = DWORD(i);
                failures += RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != 0;
                RegCloseKey(key);
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(values, DWORD(2 * kValues));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kValues; ++i) {
            const std::string name = "p" + std::to_string(c) + "v" + std::to_string(i);
            DWORD v = 99, size = 4;
            ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS)
                << name;
            EXPECT_EQ(v, DWORD(i));
        }
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadHandlesAndArgumentsAreRefused) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(uintptr_t(0x1234567)), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

} // namespace

namespace {

TEST(RegistryMachine, LivesInTheRootOfTheMachineInUse) {
    std::string root;
    {
        platform::ScopedTestMachine machine;
        root = machine.Root();
        EXPECT_EQ(platform::RegistryFolder(), root);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Corvane", &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(platform::HostPathExists(root + "/Registry.dat"));
    }
    platform::ScopedTestMachine fresh;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "Software\\Corvane", &key), ERROR_FILE_NOT_FOUND)
        << "a new machine has a registry of its own";
}

} // namespace
