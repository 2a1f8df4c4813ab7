/*
 * Checks a store that keeps text and number settings by section and key, in the registry, in a
 * private INI file or in the application's profile file. Sections and most keys are given as
 * string ids, which a loader turns into names, and the application names are static, so they are
 * set before each test. Values go in through the store and come back through it, and are also
 * looked up with plain registry or profile calls to prove where they landed. The other way round,
 * raw data is planted in the registry to see how reads treat values that the store would not write
 * itself.
 */
#include "engine/stage/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"

namespace {

// kUnknownSection is left out of the loader's table on purpose; it stands for an id without a
// string.
enum : uint32_t { kSpecial = 100, kGeneral = 101, kUnknownSection = 199, kResourcePath = 200, kName = 201 };

class SettingsStoreTest : public ::testing::Test {
protected:
    // The names are static and outlive a store, and one test below changes them, so each test
    // starts by setting them again.
    void SetUp() override { TSettingsStore::SetApplicationNames("Corvane", "Tessary"); }
    // An id missing from the table gives false and leaves the text alone. The store must take that
    // as "no such name" and not go on with an empty one.
    ScopedStringLoader mStrings{[](uint32_t id, std::string& text) {
        static const std::map<uint32_t, std::string> table = {
            {kSpecial, "Special"}, {kGeneral, "General"}, {kResourcePath, "Resource Path"}, {kName, "Name"}};
        const auto it = table.find(id);
        if (it == table.end())
            return false;
        text = it->second;
        return true;
    }};
    // Stores raw data under HKLM\Software\Corvane\Tessary\<section>.
    void Store(const char* section, const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        const std::string path = std::string("Software\\Corvane\\Tessary\\") + section;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
        // The size is taken from the caller and not measured, so that text without its terminator,
        // numbers of two bytes and empty values can be planted.
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Opens the key and doesn't create it, since a check that created the path would make its own
    // answer true the next time.
    bool KeyExists(HKEY root, const char* path) {
        HKEY key = nullptr;
        if (RegOpenKey(root, path, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Belongs to the fixture, so each test gets its own. The checks that a key does not exist
    // depend on nothing being left over from another test.
    platform::ScopedTestMachine machine;
};

TEST_F(SettingsStoreTest, RegistryRoundTripsUnderTheApplicationsKey) {
    TSettingsStore store;
    EXPECT_EQ(store.GetKind(), TSettingsStore::kRegistry);
    EXPECT_EQ(store.GetRoot(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(store.GetString(kGeneral, kName, "nobody"), "nobody");
    EXPECT_EQ(store.WriteString(kGeneral, kName, "Ann"), 1);
    // A key can be given as text as well as by id. The negative number shows that the sign
    // survives storage as an unsigned DWORD.
    EXPECT_EQ(store.WriteInt(kSpecial, "Skip Splash Screen", -7), 1);
    EXPECT_EQ(store.GetString(kGeneral, kName, ""), "Ann");
    EXPECT_EQ(store.GetInt(kSpecial, "Skip Splash Screen", 0), -7);
    EXPECT_EQ(store.GetInt(kSpecial, "Missing", 31), 31);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\Special", &key), ERROR_SUCCESS);
    // The size goes in as the room available, 4 bytes, and comes out as the bytes read.
    DWORD type = 0, value = 0, size = 4;
    ASSERT_EQ(RegQueryValueEx(key, "Skip Splash Screen", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(int32_t(value), -7);
    RegCloseKey(key);

    // A second store (another program) sees the same values.
    TSettingsStore other(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(other.GetString(kGeneral, kName, ""), "Ann");

    EXPECT_EQ(store.WriteString(kGeneral, kName, nullptr), 1) << "a null value removes the key";
    EXPECT_EQ(store.GetString(kGeneral, kName, "gone"), "gone");
    // Id 0 stands for "no key" and widens the deletion to the whole section; the section beside it
    // must stay.
    EXPECT_EQ(store.WriteString(kGeneral, 0, nullptr), 1) << "no key removes the section";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\General"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\Special"));
}

TEST_F(SettingsStoreTest, IntReadsTakeOnlyFourByteDwords) {
    const DWORD number = 1234;
    const uint16_t shortNumber = 99;
    // Type and size have to fit together: "short dword" has the right type with 2 bytes, "binary
    // of 4 bytes" the right size with the wrong type, and both give the default. Text is not
    // converted to a number either. The default is -1, which none of the stored values could be
    // mistaken for.
    const struct {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;
        int32_t expected;
    } cases[] = {
        {"dword", REG_DWORD, &number, 4, 1234},
        {"short binary", REG_BINARY, &shortNumber, 2, -1},
        {"short dword", REG_DWORD, &shortNumber, 2, -1},
        {"text of 3 bytes", REG_SZ, "12", 3, -1},
        {"text of 8 bytes", REG_SZ, "1234567", 8, -1},
        {"binary of 4 bytes", REG_BINARY, &number, 4, -1},
        {"empty", REG_DWORD, nullptr, 0, -1},
    };
    TSettingsStore store;
    for (const auto& c : cases) {
        Store("Special", c.name, c.type, c.data, c.size);
        EXPECT_EQ(store.GetInt(kSpecial, c.name, -1), c.expected) << c.name;
    }
}

TEST_F(SettingsStoreTest, StringReadsAreWholeAndTerminated) {
    TSettingsStore store;
    const std::string longPath(3000, 'p');
    ASSERT_EQ(store.WriteString(kSpecial, kResourcePath, longPath.c_str()), 1);
    EXPECT_EQ(store.GetString(kSpecial, kResourcePath, ""), longPath) << "no fixed buffer cuts it";

    // Setup programs store strings without their terminator.
    Store("Special", "Resource Path", REG_SZ, "D:\\DATA", 7);
    // The text has 7 characters and 7 bytes were stored, so there is no zero at the end and the
    // read has to add it.
    EXPECT_EQ(store.GetString(kSpecial, kResourcePath, ""), "D:\\DATA");
    Store("Special", "Resource Path", REG_SZ, "AB\0CD", 5);
    // Of the 5 bytes stored, reading stops at the first zero, as for any C string.
    EXPECT_EQ(store.GetString(kSpecial, kResourcePath, ""), "AB");
    const DWORD number = 5;
    Store("Special", "Resource Path", REG_DWORD, &number, 4);
    EXPECT_EQ(store.GetString(kSpecial, kResourcePath, "dflt"), "dflt") << "a number is not text";
    Store("Special", "Resource Path", REG_SZ, nullptr, 0);
    // A text value that exists but holds no bytes is an empty string; the default is only for a
    // value that is missing or not text.
    EXPECT_EQ(store.GetString(kSpecial, kResourcePath, "dflt"), "");
}

TEST_F(SettingsStoreTest, UnknownIdsGiveTheDefaultWithoutTouchingTheStore) {
    TSettingsStore store;
    EXPECT_EQ(store.GetString(kUnknownSection, kName, "d"), "d");
    EXPECT_EQ(store.GetString(kGeneral, 999, "d"), "d");
    EXPECT_EQ(store.GetInt(kUnknownSection, "x", 4), 4);
    EXPECT_EQ(store.WriteString(kUnknownSection, kName, "v"), 0);
    EXPECT_EQ(store.WriteInt(kUnknownSection, "x", 1), 0);
    // The ids are looked up before a key is opened, so a failed lookup leaves not even the upper
    // part of the path behind.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane"));
}

TEST_F(SettingsStoreTest, InitChoosesTheKind) {
    // The root given to the constructor decides the kind: the current user gives the application
    // profile, while a store made without a root uses the local machine's registry.
    TSettingsStore store(HKEY_CURRENT_USER);
    EXPECT_EQ(store.GetKind(), TSettingsStore::kApplicationProfile);
    // The root can overrule the kind asked for: 1 with the current user becomes 0, but 1 with a
    // null root stays 1 and gets the local machine. Kind 2 keeps its number and its root.
    const struct {
        int32_t kind;
        HKEY root;
        int32_t expected;
        HKEY expectedRoot;
    } cases[] = {
        {1, HKEY_CURRENT_USER, 0, HKEY_CURRENT_USER},
        {2, HKEY_CURRENT_USER, 2, HKEY_CURRENT_USER},
        {1, nullptr, 1, HKEY_LOCAL_MACHINE},
        {0, HKEY_LOCAL_MACHINE, 0, HKEY_LOCAL_MACHINE},
    };
    for (const auto& c : cases) {
        // Read first, so that IsRead being false afterwards shows that Init has cleared the mark.
        store.Read();
        EXPECT_TRUE(store.Init(c.kind, c.root, "C:\\TSQ\\TSQ.INI"));
        EXPECT_EQ(store.GetKind(), c.expected);
        EXPECT_EQ(store.GetRoot(), c.expectedRoot);
        EXPECT_STREQ(store.GetIniPath(), "C:\\TSQ\\TSQ.INI");
        EXPECT_FALSE(store.IsRead());
    }
    // 3 characters for the drive and 257 more make 260. MAX_PATH is also 260 but includes the
    // terminator, so 259 is the longest path that fits.
    const std::string tooLong = "C:\\" + std::string(257, 'x'); // 260 characters
    EXPECT_FALSE(store.Init(2, nullptr, tooLong.c_str()));
    EXPECT_STREQ(store.GetIniPath(), "") << "refused, not cut";
    // A null path is no error: it is accepted and kept as an empty one.
    EXPECT_TRUE(store.Init(2, nullptr, nullptr));
    EXPECT_STREQ(store.GetIniPath(), "");
}

TEST_F(SettingsStoreTest, ApplicationProfileKindUsesTheCurrentUser) {
    TSettingsStore store(HKEY_CURRENT_USER);
    EXPECT_EQ(store.WriteInt(kGeneral, "Volume", 80), 1);
    EXPECT_EQ(store.GetInt(kGeneral, "Volume", 0), 80);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Corvane\\Tessary\\General"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\General"));
}

TEST_F(SettingsStoreTest, PrivateIniFileKind) {
    // Writing a private INI file creates the file but not its folder, so the folder has to come
    // first.
    CreateDirectory("C:\\TSQ", nullptr);
    TSettingsStore store;
    store.Init(TSettingsStore::kPrivateIni, nullptr, "C:\\TSQ\\TSQ.INI");
    const std::string longValue(700, 'L');
    EXPECT_EQ(store.WriteString(kGeneral, kName, longValue.c_str()), 1);
    EXPECT_EQ(store.WriteInt(kSpecial, "Force Wave Device ID", -1), 1);
    EXPECT_EQ(store.GetString(kGeneral, kName, ""), longValue) << "long INI values are not cut";
    EXPECT_EQ(store.GetInt(kSpecial, "Force Wave Device ID", 5), -1);
    // Read straight from the file: numbers are kept there as decimal text, and GetInt has to
    // convert them back.
    EXPECT_EQ(platform::ReadProfileString("Special", "Force Wave Device ID", "", "C:\\TSQ\\TSQ.INI"), "-1");
    EXPECT_EQ(store.WriteString(kGeneral, 0, nullptr), 1);
    EXPECT_EQ(store.GetString(kGeneral, kName, "none"), "none");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane")) << "the INI kind leaves the registry alone";

    // HasValue does not look at the kind: it asks the registry.
    EXPECT_EQ(store.HasValue("Special", "Force Wave Device ID"), 0);
    Store("Special", "Force Wave Device ID", REG_DWORD, "\x01\x00\x00\x00", 4);
    EXPECT_EQ(store.HasValue("Special", "Force Wave Device ID"), 1);
}

TEST_F(SettingsStoreTest, WithoutARegistryKeyTheProfileFileStandsIn) {
    // With the first name empty there is no registry key to build, and the second name serves as
    // the profile's file name. It has no folder, so the file lands in the Windows directory.
    TSettingsStore::SetApplicationNames("", "TSQ.INI");
    TSettingsStore store;
    EXPECT_EQ(store.WriteString(kGeneral, kName, "Bo"), 1);
    EXPECT_EQ(store.WriteInt(kGeneral, "Level", 3), 1);
    EXPECT_TRUE(platform::FileExists("C:\\WINDOWS\\TSQ.INI"));
    EXPECT_EQ(store.GetString(kGeneral, kName, ""), "Bo");
    EXPECT_EQ(store.GetInt(kGeneral, "Level", 0), 3);
    EXPECT_EQ(store.HasValue("General", "Level"), 1);
    WritePrivateProfileString("General", "Blank", "", "TSQ.INI");
    EXPECT_EQ(store.HasValue("General", "Blank"), 0) << "an empty value counts as absent";
    EXPECT_EQ(store.OpenAppKey(), nullptr);
    // Takes the file name away too, although the file and its value still exist; with nowhere to
    // look, the answer is that the value is absent.
    TSettingsStore::SetApplicationNames("", "");
    EXPECT_EQ(store.HasValue("General", "Level"), 0) << "no profile name: nothing to ask";
}

TEST_F(SettingsStoreTest, PresenceTestCreatesThePathAndSharedValuesAreReadFromTheAppKey) {
    TSettingsStore store;
    // Asking for a value is not free of effects in the registry: it creates the section's key if
    // that is missing, unlike the reads and writes with unknown ids above.
    EXPECT_EQ(store.HasValue("1.0", "AutoResize"), 0);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary\\1.0")) << "created on the way";

    // The caller owns the returned key and has to close it. The value is read from the application
    // key itself, not from a section under it, and a missing one gives the default.
    HKEY app = store.OpenAppKey();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(TSettingsStore::ReadRegistryString(app, "DirectSound", "On"), "On");
    // 3 bytes are "Off" without its terminator, so this way of reading also has to end the text
    // itself.
    ASSERT_EQ(RegSetValueEx(app, "DirectSound", 0, REG_SZ, reinterpret_cast<const BYTE*>("Off"), 3), ERROR_SUCCESS);
    EXPECT_EQ(TSettingsStore::ReadRegistryString(app, "DirectSound", "On"), "Off");
    RegCloseKey(app);
}

} // namespace
