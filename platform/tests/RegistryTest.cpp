/*
 * Drives the registry calls against files in a host folder and checks both what the calls return
 * and what lies on the disk. Lasting keys are kept in Registry.dat, volatile ones in Registry.vol,
 * and Registry.lock guards the writing. Many tests write through one handle, close it and open the
 * key again, so that the answer has to come from the stored state. Others put damaged, unreadable
 * or linked files in the folder first, then check that good data is kept and that the problem is
 * reported through a damage sink.
 */
#include "platform/machine/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/Machine.h"

namespace {

// Gives each test an empty registry by pointing the registry at a new temporary folder. The
// setting is shared by the whole process, so tests using this fixture cannot run side by side in
// one process.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = platform::MakeHostTempDirectory("registry");
        platform::SetRegistryFolder(folder);
    }
    void TearDown() override {
        // The registry is turned away from the folder before the folder is deleted, so it is not
        // left pointing at a path that has gone.
        platform::SetRegistryFolder("");
        platform::RemoveHostTree(folder);
    }
    // Opens the key if it is already there and makes it, with any missing parents, if not. The
    // caller owns the handle and must close it; on failure the test is marked as failed and the
    // result is null.
    HKEY Create(const char* path, DWORD options = REG_OPTION_NON_VOLATILE) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // Opens for reading only and closes the handle at once, so asking neither creates the key nor
    // keeps it open.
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
    // The tab and the line break are what part fields and lines in the registry file, so this text
    // comes back whole only if they are written in some other form.
    const char text[] = "Liberation\tSans 100%\nsecond line";
    const DWORD number = 0xDEADBEEF;
    const BYTE blob[] = {0, 1, 2, 255};
    // The size counts the closing NUL, and the same count comes back from the size query below.
    ASSERT_EQ(RegSetValueEx(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // A null name means the key's default value, which is read back below under the name "".
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    // A second open reads everything back from the files; names compare without case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\corvane\\TESSARY\\special", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no data buffer the call succeeds and gives just the type and size, which lets a caller
    // find out how much room to make.
    ASSERT_EQ(RegQueryValueEx(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    char read[64] = {};
    // Four bytes are too few, so the call fails but puts the full size needed into the same
    // variable.
    size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(read), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    // The size goes in as the room available and comes out as the bytes used, so it has to be set
    // again before each read.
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
    // The starting 99 shows that the call itself wrote the 0, and did not just leave the variable
    // alone.
    size = 99;
    ASSERT_EQ(RegQueryValueEx(key, "Empty", nullptr, &type, blobRead, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegSetValueEx(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_ACCESS_DENIED)
        << "a key opened for reading refuses writes";
    RegCloseKey(key);

    // The key exists by now, so this opens it again, this time with the right to write that the
    // deletions need.
    key = Create("Software\\Corvane\\Tessary\\Special");
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesStoredDirectlyUnderARootKeySurviveTheFile) {
    const DWORD number = 42;
    // A root key works as a handle without being opened. Its values have no subkey path to be
    // stored under, so they check that a root alone is kept as a key in the file.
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
    // This handle and the one to its parent stay open while the tree above them is deleted, which
    // is what makes them stale.
    HKEY leaf = Create("Software\\Corvane\\Tessary\\General");
    RegCloseKey(Create("Software\\Corvane\\Tessary\\1.0"));
    HKEY app = Create("Software\\Corvane\\Tessary");
    // An empty name would mean the handle's own key, and that is refused.
    EXPECT_EQ(RegDeleteKey(app, ""), ERROR_INVALID_PARAMETER);
    HKEY corvane = Create("Software\\Corvane");
    // Removes the key with General and 1.0 below it, and matches the name without case.
    EXPECT_EQ(RegDeleteKey(corvane, "tessary"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists("Software\\Corvane\\Tessary\\General"));
    EXPECT_TRUE(Exists("Software\\Corvane"));
    DWORD size = 0;
    // The handle is still a known one, but its key has gone, so the error is "key deleted" and not
    // "invalid handle".
    EXPECT_EQ(RegQueryValueEx(leaf, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueEx(app, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(corvane, "Tessary"), ERROR_FILE_NOT_FOUND);
    // Stale handles must still be closed and close normally. Only after that does the handle
    // itself become invalid, as the second close of leaf shows.
    for (HKEY k : {leaf, app, corvane})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(leaf), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrderAndPruningStopsAtSoftware) {
    HKEY corvane = Create("Software\\Corvane");
    RegCloseKey(Create("Software\\Corvane\\Beta"));
    RegCloseKey(Create("Software\\Corvane\\Alpha"));
    char name[8];
    // Beta was made first and so has index 0; sorting by name would put Alpha there.
    ASSERT_EQ(RegEnumKey(corvane, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Beta");
    ASSERT_EQ(RegEnumKey(corvane, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Alpha");
    EXPECT_EQ(RegEnumKey(corvane, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // "Beta" needs 5 bytes with its NUL, so 4 are too few.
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
    // Follows the path upwards: Alpha is empty and goes, then Corvane, empty now that Beta and
    // Alpha are gone, and then Software is found to have subkeys and ends the loop.
    for (;;) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            break;
        char child[255];
        const LONG rc = RegEnumKey(key, 0, child, sizeof child);
        RegCloseKey(key);
        // RegDeleteKey takes a whole subtree, so this check for subkeys is what keeps the loop
        // from deleting a key that is still in use. Only "no more items" at index 0 means the key
        // is empty.
        if (rc != ERROR_NO_MORE_ITEMS || RegDeleteKey(HKEY_LOCAL_MACHINE, path.c_str()) != ERROR_SUCCESS)
            break;
        // Cuts off the last name, so Software\Corvane\Alpha becomes Software\Corvane. A path
        // without a backslash must not reach this line; Software, the last one tried, leaves the
        // loop above.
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
    // A lasting key under a volatile one would lose its parent at the next restart, so making it
    // is refused.
    EXPECT_EQ(RegCreateKeyEx(temp, "Sub", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    RegCloseKey(temp);
    EXPECT_TRUE(Exists("Software\\Corvane\\Temp Disable Autoplay"));

    // Reads the file itself, because the registry calls show both kinds of key together and could
    // not tell which file holds one.
    const auto mainFile = platform::ReadHostFile(folder + "/Registry.dat");
    EXPECT_EQ(std::string(mainFile.begin(), mainFile.end()).find("Temp Disable"), std::string::npos);

    // Does what a restart of the machine does to the registry: the volatile key goes and its
    // lasting parent stays.
    platform::ClearVolatileRegistry();
    EXPECT_FALSE(Exists("Software\\Corvane\\Temp Disable Autoplay"));
    EXPECT_TRUE(Exists("Software\\Corvane"));

    // A volatile file from an earlier boot of the host counts as cleared.
    RegCloseKey(Create("Software\\Corvane\\Temp Disable Autoplay", REG_OPTION_VOLATILE));
    // The first line names the boot the file belongs to. This name is not the present boot, so the
    // key listed below it must not appear.
    const char stale[] = "TSQVOL 1\tsome-earlier-boot\nK\tHKEY_LOCAL_MACHINE\\Software\\Corvane\\Old\n";
    platform::WriteHostFileAtomic(folder + "/Registry.vol", stale, sizeof stale - 1);
    EXPECT_FALSE(Exists("Software\\Corvane\\Old"));
    // This key was in the volatile file that has just been replaced, so it is gone as well.
    EXPECT_FALSE(Exists("Software\\Corvane\\Temp Disable Autoplay"));
}

std::string RegFileText(const std::string& path) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Creates the key when it is missing, so it can be used to start a write to any path. False means
// that either the key or the value was refused.
bool RegSetNumber(const char* path, const char* name, DWORD number) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Passes the registry's own error code on, so a test can tell a missing value from another
// failure. When the key does not open, the number is left as it was.
LONG RegNumber(const char* path, const char* name, DWORD* number) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD size = 4;
    rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(number), &size);
    RegCloseKey(key);
    return rc;
}

// A damaged registry file loses only its bad lines; each is reported with the file and its line,
// and the file's bytes are kept beside it before the registry is written again.
TEST_F(RegistryTest, DamagedLinesLoseOnlyThemselvesAndTheFileIsKept) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> badLines;
    } cases[] = {
        {"bad lines among good ones",
         "TSQREG 1\n"
         "K\tHKEY_LOCAL_MACHINE\\Software\\Good\n"
         "V\t4\tNumber\t07000000\n"
         "V\t4\tBadHex\t0Z\n"
         "garbage line\n"
         "V\t4\tAfter\t08000000\n"
         "K\tNOT_A_ROOT\\X\n"
         "V\t4\tLost\t09000000\n"
         "K\tHKEY_LOCAL_MACHINE\\Software\\Also\n",
         {4, 5, 7, 8}},
        {"a byte-order mark and CR LF line ends",
         "\xEF\xBB\xBFTSQREG 1\r\nK\tHKEY_LOCAL_MACHINE\\Software\\Good\r\nV\t4\tNumber\t07000000\r\n"
         "V\t4\tAfter\t08000000\r\nK\tHKEY_LOCAL_MACHINE\\Software\\Also\r\n",
         {}},
        {"a damaged first line",
         "TSQREG 9\nK\tHKEY_LOCAL_MACHINE\\Software\\Good\nV\t4\tNumber\t07000000\nV\t4\tAfter\t08000000\n"
         "K\tHKEY_LOCAL_MACHINE\\Software\\Also\n",
         {1}},
        {"a key line as the first line",
         "K\tHKEY_LOCAL_MACHINE\\Software\\Good\nV\t4\tNumber\t07000000\nV\t4\tAfter\t08000000\n"
         "K\tHKEY_LOCAL_MACHINE\\Software\\Also\n",
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears out the kept copy from the case before, which could otherwise pass for one made
        // by this case.
        platform::RemoveHostTree(folder);
        platform::MakeHostDirectories(folder);
        const std::string file = folder + "/Registry.dat";
        platform::WriteHostFileAtomic(file, c.text.data(), c.text.size());
        std::string reports;
        // The sink adds to the string declared just above it, so the string has to outlive the
        // sink.
        platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });

        DWORD number = 0;
        EXPECT_EQ(RegNumber("Software\\Good", "Number", &number), ERROR_SUCCESS);
        EXPECT_EQ(number, 7u);
        EXPECT_EQ(RegNumber("Software\\Good", "After", &number), ERROR_SUCCESS) << "a bad line loses only itself";
        EXPECT_EQ(number, 8u);
        EXPECT_TRUE(Exists("Software\\Also"));
        // A value with bad data is treated as missing and not given back half read.
        EXPECT_EQ(RegNumber("Software\\Good", "BadHex", &number), ERROR_FILE_NOT_FOUND);
        // Reading changes nothing on the disk.
        EXPECT_EQ(RegFileText(file), c.text);

        // The first write is what replaces the damaged file, so the copy must be made by then. The
        // read after it checks that the good lines were carried over into the new file.
        ASSERT_TRUE(RegSetNumber("Software\\New", "Set", 1));
        EXPECT_EQ(RegNumber("Software\\Good", "After", &number), ERROR_SUCCESS);
        for (int line : c.badLines)
            EXPECT_NE(reports.find(file + " line " + std::to_string(line) + ": "), std::string::npos) << reports;
        // A byte-order mark or CR LF line ends are no damage: nothing is reported and no copy is
        // made.
        if (c.badLines.empty()) {
            EXPECT_EQ(reports, "");
            EXPECT_FALSE(platform::HostPathExists(file + ".damaged"));
        } else {
            ASSERT_TRUE(platform::HostPathExists(file + ".damaged")) << reports;
            EXPECT_EQ(RegFileText(file + ".damaged"), c.text) << "the original bytes are still on disk";
            EXPECT_NE(reports.find("kept as " + file + ".damaged"), std::string::npos) << reports;
        }
    }
}

// A registry file that cannot be read is never replaced: writes fail and it stays as it is.
TEST_F(RegistryTest, AnUnreadableRegistryIsNeverOverwritten) {
    RegCloseKey(Create("Software\\Before"));
    const std::string file = folder + "/Registry.dat";
    // Kept to compare with later, and also used as the content of the file placed inside the
    // blocking folder.
    const std::string saved = RegFileText(file);
    std::string reports;
    platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
    // A folder where the file should be: the same as a file without read permission, for any user.
    ASSERT_EQ(std::rename(file.c_str(), (folder + "/saved").c_str()), 0);
    platform::MakeHostDirectories(file);
    // Shows whether the folder was emptied or replaced: the bytes inside must be the same after
    // the refused writes.
    platform::WriteHostFileAtomic(file + "/inside", saved.data(), saved.size());
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\After", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_FALSE(RegSetNumber("Software", "Number", 1));
    EXPECT_TRUE(platform::HostIsDirectory(file));
    EXPECT_EQ(RegFileText(file + "/inside"), saved);
    EXPECT_NE(reports.find(file + ": cannot be read"), std::string::npos) << reports;
    // The root user can read a file whatever its mode, so taking the permissions away proves
    // something only for other users.
    if (::geteuid() != 0) {
        // The folder has to go first, because a file cannot be renamed over a folder.
        platform::RemoveHostTree(file);
        ASSERT_EQ(std::rename((folder + "/saved").c_str(), file.c_str()), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0), 0);
        EXPECT_FALSE(RegSetNumber("Software", "Number", 1));
        // The permissions come back before the comparison, which needs to read the file.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(RegFileText(file), saved);
    }
}

// Links planted at the registry's temporary and lock paths: the link's target is never touched.
TEST_F(RegistryTest, LinksAtTheTemporaryAndLockPathsAreNeverFollowed) {
    RegCloseKey(Create("Software\\Before"));
    const std::string victim = folder + "/victim.txt";
    const std::string text = "someone else's file\n";
    // A link at a temporary path does not stop the write, but a link at the lock path does,
    // because without the lock the registry must not be changed.
    struct Case {
        const char* name;
        bool writes; // whether the registry is still written
    } cases[] = {
        {"Registry.dat.tmp", true},
        {"Registry.vol.tmp", true},
        {"Registry.lock", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each round, so a change made in one round cannot be mistaken for
        // another's.
        platform::WriteHostFileAtomic(victim, text.data(), text.size());
        const std::string link = folder + "/" + c.name;
        // An earlier write may have left a real file at this path, and the link can be made only
        // where nothing exists.
        platform::RemoveHostFile(link);
        ASSERT_TRUE(platform::MakeHostSymbolicLink(victim, link));
        std::string reports;
        platform::ScopedDamageSink sink([&](const std::string& report) { reports += report; });
        // The file's name serves as the value's name, so each round looks for a value that no
        // other round has written.
        EXPECT_EQ(RegSetNumber("Software\\Before", c.name, 5), c.writes);
        EXPECT_EQ(RegFileText(victim), text);
        DWORD number = 0;
        EXPECT_EQ(RegNumber("Software\\Before", c.name, &number), c.writes ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (!c.writes) {
            EXPECT_NE(reports.find(link), std::string::npos) << "the refusal names the lock file";
        }
        // The link is taken away before the next round; left at the lock path, it would also make
        // the last write below fail.
        platform::RemoveHostFile(link);
    }
    EXPECT_TRUE(RegSetNumber("Software\\Before", "AfterTheLink", 6)) << "a plain lock file again";
}

// Two processes each add 25 values to the same key. If one read the file, and then wrote it back
// after the other had written, the other's value would be lost, so the total shows whether reading
// and writing happen under one lock.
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
                // The names do not overlap, for example p0v3 and p1v3, so a missing name is a lost
                // write and never one value replacing another.
                const std::string name = "p" + std::to_string(c) + "v" + std::to_string(i);
                const DWORD v = DWORD(i);
                failures += RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != 0;
                RegCloseKey(key);
            }
            // Ends the child at once, without returning into GoogleTest or running TearDown, which
            // would delete the folder that the other process is still using.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must have ended before the values are counted. A child that was killed
        // counts as a failure too.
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
            // The children write 0 to 24, so a 99 left here would show that the query did not fill
            // in the number.
            DWORD v = 99, size = 4;
            ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS)
                << name;
            EXPECT_EQ(v, DWORD(i));
        }
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadHandlesAndArgumentsAreRefused) {
    HKEY key = nullptr;
    // A made-up handle is checked against the handles in use and refused, and is not followed as a
    // pointer.
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(uintptr_t(0x1234567)), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // Root keys are never opened, so closing one has nothing to release and still succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

} // namespace

namespace {

// Checks that the registry follows the machine in use without being told a folder. The first
// machine ends with the inner block, and a second one must not see its key.
TEST(RegistryMachine, LivesInTheRootOfTheMachineInUse) {
    std::string root;
    {
        platform::ScopedTestMachine machine;
        // Copied to the outer string, so the path is compared and used as plain text and does not
        // depend on the machine object.
        root = machine.Root();
        EXPECT_EQ(platform::RegistryFolder(), root);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Corvane", &key), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(platform::HostPathExists(root + "/Registry.dat"));
    }
    // Made only after the first machine has ended, so a key found here would have to come from
    // state left behind in the process or on the disk.
    platform::ScopedTestMachine fresh;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "Software\\Corvane", &key), ERROR_FILE_NOT_FOUND)
        << "a new machine has a registry of its own";
}

} // namespace
