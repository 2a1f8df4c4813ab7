// The user roster on a scratch machine: the user folders and their files, names and their order,
// adding, renaming and removing, signing in with and without the Choose User hook, the
// preferences database, and the child desktop's children in Nooktop mode.

#include <gtest/gtest.h>

#include "framework/CurrentUser.h"
#include "framework/Database.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Profile.h"
#include "shell/ChildDesktop.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"
#include "support/NooktopFixtures.h"
#include "support/ShellFixture.h"

namespace {

// Gives each test its own settings and the means to plant user folders before the roster is made.
// The order matters: CreateUserRoster reads the folders at once, so users planted later stay
// unknown until LoadUsers or a new roster.
class UserRosterTest : public ShellTest {
protected:
    UserRosterTest() {
        settings.Reset();
        settings.Read();
    }
    // The roster's database closes while the machine still stands.
    ~UserRosterTest() override { DeleteUserRoster(); }
    // Maps a path on the scratch machine to the real file behind it, for damage the machine's own
    // file calls would not do, such as links or files of odd content.
    std::string Host(const std::string& path) { return machine->HostPath(path); }
    // A user folder with its user file naming the user.
    void PlantUser(const std::string& folder, const std::string& name) {
        // A failing ASSERT leaves this helper but not the test that called it, so look for this
        // failure first when a later check on a planted user fails as well.
        ASSERT_TRUE(CreateFolderTree(folder));
        ASSERT_TRUE(WritePrivateProfileString("UserInfo", "Name", name.c_str(), (folder + "\\TSQKID.INI").c_str()));
    }
    std::string StoredName(const std::string& folder) {
        return platform::ReadProfileString("UserInfo", "Name", "<none>", folder + "\\TSQKID.INI");
    }
    TUserRoster& Create() { return *CreateUserRoster(kPrefsCreator, kPrefsType, settings); }
    // For names known to be in the roster: FindUser gives -1 for others, and Entry would receive
    // that as a position.
    std::string FolderOf(TUserRoster& roster, const std::string& name) {
        return roster.Entry(roster.FindUser(name)).folder.Str();
    }

    // The roster is given this object and sign-in changes it. The destructor above deletes the
    // roster in its body, before the members go, so the settings outlast it.
    TProgramSettings settings;
};

// Making the roster and signing in are two stages. The first finds the users, adds a guest if
// there is none and publishes the roster through gUserRoster and CurrentUser(). The second gives
// it a current folder and marks it as signed in.
TEST_F(UserRosterTest, FirstStartMakesKid00000ForTheGuestAndSignsNobodyInYet) {
    TUserRoster& roster = Create();
    EXPECT_EQ(gUserRoster, &roster);
    EXPECT_EQ(CurrentUser(), &roster);
    EXPECT_EQ(roster.Names(), std::vector<std::string>{"Guest"});
    EXPECT_EQ(FolderOf(roster, "Guest"), "C:\\TSQ\\Kid00000");
    EXPECT_EQ(StoredName("C:\\TSQ\\Kid00000"), "Guest");
    EXPECT_FALSE(roster.IsNooktopMode());
    EXPECT_TRUE(roster.MayAdd());
    EXPECT_FALSE(roster.IsSignedIn()) << "signed in only once SignIn has run";
    // The way other code gets at the preferences stays closed until somebody has signed in.
    EXPECT_EQ(SignedInUserPrefs(), nullptr);

    roster.SignIn();
    EXPECT_TRUE(roster.IsSignedIn());
    EXPECT_EQ(roster.GetCurrentUserName(), "Guest");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\TSQ\\Kid00000");

    // Deleting the roster clears both global ways to it, so no caller is left with a pointer to a
    // roster that is gone.
    DeleteUserRoster();
    EXPECT_EQ(gUserRoster, nullptr);
    EXPECT_EQ(CurrentUser(), nullptr);
}

TEST_F(UserRosterTest, UnknownCurrentUserBecomesTheGuestAndALongOneIsCut) {
    PlantUser("C:\\TSQ\\Kid00000", "Guest");
    PlantUser("C:\\TSQ\\Kid00001", "Abcdefghijklmnopqrst");
    // Nobody is called Bob, so the name is replaced when the roster is made, in the settings too,
    // and not first at sign-in.
    settings.SetCurrentUser("Bob");
    {
        // The reference lives in a block of its own, because the Create further down makes another
        // roster in its place.
        TUserRoster& roster = Create();
        EXPECT_EQ(settings.GetCurrentUser(), "Guest");
        EXPECT_EQ(roster.GetCurrentUserName(), "Guest");
        EXPECT_EQ(roster.Count(), 2);
    }
    // The name has 25 letters. Cut to 20 it ends in "t" and equals the name stored in Kid00001, so
    // it is recognised and doesn't fall back to the guest.
    settings.SetCurrentUser("Abcdefghijklmnopqrstuvwxy");
    TUserRoster& roster = Create();
    EXPECT_EQ(settings.GetCurrentUser(), "Abcdefghijklmnopqrst");
    roster.SignIn();
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\TSQ\\Kid00001");
}

// Numbers 0 and 2 are taken, so the gap at 1 is filled before 3 is used.
TEST_F(UserRosterTest, NewUserTakesTheFirstFreeFolderNumber) {
    PlantUser("C:\\TSQ\\Kid00000", "Guest");
    PlantUser("C:\\TSQ\\Kid00002", "Ann");
    TUserRoster& roster = Create();
    const int32_t position = roster.AddUser("Bob");
    EXPECT_EQ(roster.Entry(position).name, "Bob");
    EXPECT_EQ(roster.Entry(position).folder.Str(), "C:\\TSQ\\Kid00001");
    EXPECT_EQ(StoredName("C:\\TSQ\\Kid00001"), "Bob");
    // A name already there answers its position and makes nothing.
    EXPECT_EQ(roster.AddUser("Ann"), roster.FindUser("Ann"));
    // 00003 would be the next free number, so its absence shows that adding Ann a second time made
    // no folder.
    EXPECT_FALSE(FolderExists("C:\\TSQ\\Kid00003"));
}

// The cut comes before the comparison. Were it the other way round, the second long name would
// count as new and then be stored under a name already in use.
TEST_F(UserRosterTest, NamesAreCutToTwentyBeforeTheyAreCompared) {
    TUserRoster& roster = Create();
    const int32_t position = roster.AddUser("Abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(roster.Entry(position).name, "Abcdefghijklmnopqrst");
    EXPECT_EQ(StoredName(roster.Entry(position).folder.Str()), "Abcdefghijklmnopqrst");
    // Another long name with the same first 20 characters is the same user.
    EXPECT_EQ(roster.AddUser("Abcdefghijklmnopqrst-other"), position);
    // The guest and the one long name.
    EXPECT_EQ(roster.Count(), 2);
    // A user file that stores a longer name is read cut.
    PlantUser("C:\\TSQ\\Kid00009", "Zyxwvutsrqponmlkjihgfedcba");
    // The file was planted after the roster had been made, so the folders have to be read again.
    roster.LoadUsers();
    EXPECT_NE(roster.FindUser("Zyxwvutsrqponmlkjihg"), -1);
}

TEST_F(UserRosterTest, NamesDifferingInCaseAreTwoUsersInByteOrder) {
    PlantUser("C:\\TSQ\\Kid00000", "tom");
    PlantUser("C:\\TSQ\\Kid00001", "Tom");
    PlantUser("C:\\TSQ\\Kid00002", "adam");
    PlantUser("C:\\TSQ\\Kid00003", "Zed");
    TUserRoster& roster = Create();
    // Byte order puts capitals before small letters, so Zed comes before adam. No folder names a
    // Guest here, and the roster adds him itself.
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Guest", "Tom", "Zed", "adam", "tom"}));
    // Names are compared with their case, so "TOM" is free although both Tom and tom are there.
    EXPECT_TRUE(roster.IsNameFree("TOM"));
    EXPECT_FALSE(roster.IsNameFree("tom"));
    EXPECT_EQ(FolderOf(roster, "tom"), "C:\\TSQ\\Kid00000");
    EXPECT_EQ(FolderOf(roster, "Tom"), "C:\\TSQ\\Kid00001");
}

// User files are looked for in subfolders too. Kid00000\Old comes before Kid00001 in path order,
// so Ann belongs to the deeper folder, and the other one is passed over but not deleted.
TEST_F(UserRosterTest, UserFilesAtAnyDepthCountAndTheFirstFolderOfANameWins) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    PlantUser("C:\\TSQ\\Kid00000\\Old", "Ann"); // earlier in path order, one level down
    PlantUser("C:\\TSQ\\Saves\\Kids\\Kid7", "Cy");
    ASSERT_TRUE(CreateFolderTree("C:\\TSQ\\Kid00005"));
    ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "1", "C:\\TSQ\\Kid00005\\TSQKID.INI")); // no Name
    // The current folder is set to a place outside the scan, so that a scan which changed it and
    // didn't put it back would show up below.
    ASSERT_TRUE(SetCurrentDirectory("C:\\WINDOWS"));
    TUserRoster& roster = Create();
    EXPECT_EQ(FolderOf(roster, "Ann"), "C:\\TSQ\\Kid00000\\Old");
    EXPECT_EQ(FolderOf(roster, "Cy"), "C:\\TSQ\\Saves\\Kids\\Kid7");
    EXPECT_EQ(FolderOf(roster, "C"), "C:\\TSQ\\Kid00005") << "a user file without a name names \"C\"";
    EXPECT_TRUE(FolderExists("C:\\TSQ\\Kid00001")) << "the second folder of a name is kept";
    char current[260] = {};
    GetCurrentDirectory(sizeof current, current);
    EXPECT_STREQ(current, "C:\\WINDOWS") << "the scan leaves the current folder alone";
}

TEST_F(UserRosterTest, ScanFollowsNoLinksAndStopsAtItsDepth) {
    PlantUser("C:\\Outside", "Eve");
    ASSERT_TRUE(CreateFolderTree("C:\\TSQ"));
    ASSERT_TRUE(platform::MakeHostSymbolicLink(Host("C:\\Outside"), Host("C:\\TSQ\\Linked")));
    // This link leads back to the folder that holds it. A scan that followed links would go round
    // in it and find the same users again under longer and longer paths.
    ASSERT_TRUE(platform::MakeHostSymbolicLink(Host("C:\\TSQ"), Host("C:\\TSQ\\Loop")));
    std::string deep = "C:\\TSQ";
    // Builds a path of exactly kMaxUserScanDepth levels below the data folder. The user in it must
    // still be found, and the one a single level deeper must not.
    for (int level = 1; level <= kMaxUserScanDepth; ++level)
        deep += "\\D" + std::to_string(level);
    PlantUser(deep, "Deepest");
    PlantUser(deep + "\\Deeper", "TooDeep");
    TUserRoster& roster = Create();
    EXPECT_EQ(roster.FindUser("Eve"), -1);
    EXPECT_NE(roster.FindUser("Deepest"), -1);
    EXPECT_EQ(roster.FindUser("TooDeep"), -1);
}

// RemoveUser deletes a folder from disk, so it has to look at the folder as it is now and not
// trust what the scan saw. The roster is made first and the disk changed afterwards.
TEST_F(UserRosterTest, RemovalDeletesOnlyAUserFolderInsideTheDataFolder) {
    PlantUser("C:\\TSQ\\Kid00000", "Guest");
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    PlantUser("C:\\TSQ\\Kid00003", "Swapped");
    PlantUser("C:\\TSQ\\Kid00004", "Gone");
    ASSERT_TRUE(WritePrivateProfileString("UserInfo", "Name", "Root", "C:\\TSQ\\TSQKID.INI"));
    TUserRoster& roster = Create();
    // Root's folder is the data folder itself. Deleting it would take the other users' folders
    // along.
    ASSERT_EQ(FolderOf(roster, "Root"), "C:\\TSQ");
    // After the scan the folder is replaced by a link to a user folder elsewhere.
    PlantUser("C:\\Outside", "Swapped");
    platform::RemoveHostTree(Host("C:\\TSQ\\Kid00003"));
    ASSERT_TRUE(platform::MakeHostSymbolicLink(Host("C:\\Outside"), Host("C:\\TSQ\\Kid00003")));
    // A user whose file went away meanwhile.
    ASSERT_TRUE(DeleteDiskFile("C:\\TSQ\\Kid00004\\TSQKID.INI"));

    // In the refused rows keptFolder is what must survive. For Swapped that is the folder the link
    // leads to, not the link. Null marks the one removal that goes through.
    struct Case {
        const char* name;
        bool removed;
        const char* keptFolder;
    };
    const Case cases[] = {
        {"Root", false, "C:\\TSQ"},
        {"Swapped", false, "C:\\Outside"},
        {"Gone", false, "C:\\TSQ\\Kid00004"},
        {"Ann", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t position = roster.FindUser(c.name);
        ASSERT_NE(position, -1);
        // Copied before the removal, because the entry it comes from is gone after a successful
        // one.
        const std::string folder = roster.Entry(position).folder.Str();
        EXPECT_EQ(roster.RemoveUser(position), c.removed);
        // The list follows the disk: a refused removal also keeps the entry, so no folder is left
        // behind without its user.
        EXPECT_EQ(roster.FindUser(c.name) == -1, c.removed);
        if (c.keptFolder)
            EXPECT_TRUE(FolderExists(c.keptFolder));
        else
            EXPECT_FALSE(FolderExists(folder));
    }
    EXPECT_TRUE(DiskFileExists("C:\\Outside\\TSQKID.INI"));
    EXPECT_TRUE(DiskFileExists("C:\\TSQ\\Kid00000\\TSQKID.INI"));
    // Count() is one past the last position, and -1 is what FindUser gives for an unknown name.
    // Both are turned down without an exception.
    EXPECT_FALSE(roster.RemoveUser(roster.Count()));
    EXPECT_FALSE(roster.RemoveUser(-1));
}

TEST_F(UserRosterTest, RemovingTheSignedInUserClosesThePreferencesAndSignsNobodyIn) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    settings.SetCurrentUser("Ann");
    TUserRoster& roster = Create();
    roster.SignIn();
    TDatabase* prefs = roster.GetCurrentUserPrefs();
    ASSERT_NE(prefs, nullptr);
    // Leaves an unsaved change in the open database. If that were written out after the folder is
    // deleted, the file and its folder could come back.
    prefs->AddRecordWithData('MOVL', 1, "abcd", 4);
    ASSERT_TRUE(roster.RemoveUser(roster.FindUser("Ann")));
    EXPECT_FALSE(roster.IsSignedIn());
    EXPECT_EQ(roster.GetCurrentUserName(), "");
    EXPECT_EQ(roster.GetCurrentUserPrefs(), nullptr);
    // Deleting the roster is the last moment at which a forgotten database could be written, so
    // the folder is checked after it.
    DeleteUserRoster();
    EXPECT_FALSE(FolderExists("C:\\TSQ\\Kid00001")) << "nothing of the database comes back";
}

// Renaming changes the name in the list and in the user file, while the folder keeps its number.
// If the renamed user is the current one, the current name changes with it.
TEST_F(UserRosterTest, RenameKeepsTheFolderAndFollowsTheCurrentUser) {
    PlantUser("C:\\TSQ\\Kid00000", "Guest");
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    settings.SetCurrentUser("Ann");
    TUserRoster& roster = Create();
    roster.SignIn();

    // Not the current user: the current name stays.
    int32_t position = roster.RenameUser(roster.FindUser("Guest"), "Visitor");
    EXPECT_EQ(roster.Entry(position).name, "Visitor");
    EXPECT_EQ(roster.Entry(position).folder.Str(), "C:\\TSQ\\Kid00000");
    EXPECT_EQ(StoredName("C:\\TSQ\\Kid00000"), "Visitor");
    EXPECT_EQ(roster.GetCurrentUserName(), "Ann");

    // The current user: the name follows, cut to 20.
    position = roster.RenameUser(roster.FindUser("Ann"), "Annabelle-Longfellow-Smith");
    // "Annabelle" has 9 characters, the hyphen 1 and "Longfellow" 10, which makes 20, so "-Smith"
    // falls away.
    EXPECT_EQ(roster.GetCurrentUserName(), "Annabelle-Longfellow");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\TSQ\\Kid00001");
    EXPECT_EQ(StoredName("C:\\TSQ\\Kid00001"), "Annabelle-Longfellow");

    // A name another user has is refused.
    EXPECT_EQ(roster.RenameUser(position, "Visitor"), -1);
    EXPECT_EQ(roster.FindUser("Annabelle-Longfellow"), position);
}

// A rename that can't be written to the user file must not show in the list either. Otherwise the
// user would have the new name until the next start and then the old one again.
TEST_F(UserRosterTest, UnwritableFilesAreErrorsAndChangeNoEntry) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    TUserRoster& roster = Create();
    ASSERT_TRUE(SetFileAttributes("C:\\TSQ\\Kid00001\\TSQKID.INI", FILE_ATTRIBUTE_READONLY));
    // A try block rather than EXPECT_THROW, so that the cause can be checked as well. ADD_FAILURE
    // is reached when nothing was thrown.
    try {
        roster.RenameUser(roster.FindUser("Ann"), "Bea");
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    }
    EXPECT_NE(roster.FindUser("Ann"), -1);
    EXPECT_EQ(roster.FindUser("Bea"), -1);
    EXPECT_EQ(StoredName("C:\\TSQ\\Kid00001"), "Ann");
}

TEST_F(UserRosterTest, DataFolderThatCannotHoldFoldersAddsNobody) {
    // The program's folder is a file here, so no user folder can be made in it.
    machine->SetModuleFileName("C:\\Blocked\\TSQ.EXE");
    platform::WriteHostFileAtomic(Host("C:\\Blocked"), std::vector<uint8_t>{1});
    TUserRoster& roster = Create(); // the guest then has no folder; the start goes on
    EXPECT_EQ(roster.Count(), 0);
    // The guest has no entry, yet he remains the current user by name, so the start can go on.
    EXPECT_EQ(roster.GetCurrentUserName(), "Guest");
    try {
        roster.AddUser("Ann");
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    }
    EXPECT_EQ(roster.Count(), 0);
    // Sign-in without a folder doesn't throw. Callers get an empty folder and null preferences and
    // have to be ready for both.
    roster.SignIn();
    EXPECT_EQ(roster.GetCurrentUserFolder(), "");
    EXPECT_EQ(roster.GetCurrentUserPrefs(), nullptr);
}

// The hook is given the last user's name as a suggestion and the roster to choose from. The name
// it returns becomes the current user and is kept in the settings for the next start.
TEST_F(UserRosterTest, SignInAsksTheHookWithTheLastUserAndKeepsItsChoice) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    PlantUser("C:\\TSQ\\Kid00002", "Bea");
    settings.SetCurrentUser("Ann");
    TUserRoster& roster = Create();
    // Filled by the hook and checked after it is gone, so they are declared outside its block.
    std::string offered;
    std::vector<std::string> listed;
    {
        ScopedChooseUserHook hook([&](TUserRoster& asked, const std::string& initial) {
            offered = initial;
            listed = asked.Names();
            return std::string("Bea");
        });
        roster.SignIn();
    }
    EXPECT_EQ(offered, "Ann");
    EXPECT_EQ(listed, (std::vector<std::string>{"Ann", "Bea", "Guest"}));
    EXPECT_TRUE(roster.IsSignedIn());
    EXPECT_EQ(roster.GetCurrentUserName(), "Bea");
    EXPECT_EQ(settings.GetCurrentUser(), "Bea");

    // An empty name from the hook means that nobody was chosen. It also ends Bea's sign-in from
    // before.
    ScopedChooseUserHook nobody([](TUserRoster&, const std::string&) { return std::string(); });
    roster.SignIn();
    EXPECT_FALSE(roster.IsSignedIn());
}

// Without a hook nobody can be asked, so sign-in has to find a user by itself. Ann is gone, and
// the guest takes her place although his folder was deleted as well.
TEST_F(UserRosterTest, SignInWithoutTheHookTakesTheGuestWhenTheLastUserIsGone) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    settings.SetCurrentUser("Ann");
    TUserRoster& roster = Create();
    ASSERT_TRUE(roster.RemoveUser(roster.FindUser("Ann")));
    platform::RemoveHostTree(Host("C:\\TSQ\\Kid00000")); // the guest is made again at sign-in
    roster.SignIn();
    EXPECT_EQ(roster.GetCurrentUserName(), "Guest");
    EXPECT_EQ(settings.GetCurrentUser(), "Guest");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\TSQ\\Kid00000");
}

// The database is opened when it is first asked for and then kept, so repeated calls give the same
// pointer. After a sign-in as somebody else the pointer has to be fetched again.
TEST_F(UserRosterTest, PreferencesAreCachedPerFolderAndReplacedOnlyWhenDamaged) {
    PlantUser("C:\\TSQ\\Kid00001", "Ann");
    PlantUser("C:\\TSQ\\Kid00002", "Bea");
    settings.SetCurrentUser("Ann");
    TUserRoster& roster = Create();
    roster.SignIn();
    TDatabase* first = roster.GetCurrentUserPrefs();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(roster.GetCurrentUserPrefs(), first);
    EXPECT_EQ(SignedInUserPrefs(), first);
    EXPECT_TRUE(DiskFileExists("C:\\TSQ\\Kid00001\\Prefs.dat"));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // As long as a new database file, so it is turned down for its format and not for its length,
    // which the row before covers.
    std::vector<uint8_t> badFormat(kDatabaseNewFileSize, 0);
    badFormat[8] = 7; // format word A
    const Case damaged[] = {{"short", {1, 2, 3}}, {"bad format", badFormat}};
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.what);
        platform::WriteHostFileAtomic(Host("C:\\TSQ\\Kid00002\\Prefs.dat"), c.bytes);
        {
            ScopedChooseUserHook bea([](TUserRoster&, const std::string&) { return std::string("Bea"); });
            // The hook is the test's way of switching users. It is confined to a block so that the
            // next one can be set after it has gone.
            roster.SignIn();
        }
        TDatabase* prefs = roster.GetCurrentUserPrefs();
        ASSERT_NE(prefs, nullptr);
        // The damaged file has been replaced by an empty database, so no records are to be found
        // in it.
        EXPECT_FALSE(prefs->Exists('MOVL', 1));
        {
            ScopedChooseUserHook ann([](TUserRoster&, const std::string&) { return std::string("Ann"); });
            roster.SignIn();
        }
        first = roster.GetCurrentUserPrefs(); // Bea's is closed
        // Opens the file afresh from disk, past the roster's kept database, to see that the
        // replacement was really written. Bea's database has to be closed by then, hence the
        // switch to Ann.
        EXPECT_NO_THROW(TDatabase("C:\\TSQ\\Kid00002\\Prefs.dat", kPrefsCreator, kPrefsType)) << "replaced by a sound one";
    }

    // Any other failure passes on and leaves what is there.
    ASSERT_TRUE(DeleteDiskFile("C:\\TSQ\\Kid00002\\Prefs.dat"));
    // A folder with something in it stands where the file should be. That is no damaged database,
    // and replacing it would destroy what it holds.
    ASSERT_TRUE(CreateFolderTree("C:\\TSQ\\Kid00002\\Prefs.dat\\Inside"));
    ScopedChooseUserHook bea([](TUserRoster&, const std::string&) { return std::string("Bea"); });
    // Sign-in itself succeeds because it doesn't open the preferences. The exception comes from
    // the first call that asks for them.
    roster.SignIn();
    EXPECT_THROW(roster.GetCurrentUserPrefs(), CFileException);
    EXPECT_TRUE(FolderExists("C:\\TSQ\\Kid00002\\Prefs.dat\\Inside"));
}

// Adds a child desktop to the machine, with its swap file naming the current child, and a Guest in
// the program's own folder. The tests that fall back to the program's own users find that Guest.
class NooktopRosterTest : public UserRosterTest {
protected:
    NooktopRosterTest() {
        PlantDesktop();
        PlantUser("C:\\TSQ\\Kid00000", "Guest");
    }
    // Also called again by a test to restore what it has removed. Child number 40000 is above
    // 32767 and so shows that numbers are not read as signed 16-bit values: its folder must be
    // CH40000.
    void PlantDesktop() {
        platform::MakeHostDirectories(Host("C:\\NOOK\\GU1"));
        platform::WriteHostFileAtomic(Host("C:\\NOOK\\NOOKTOP.EXE"), std::vector<uint8_t>(256001, 0x90));
        platform::WriteHostFileAtomic(Host("C:\\NOOK\\GU1\\CHILDREN.INF"),
                                      NooktopChildrenList(2, {{"Annabelle", "Longfellow", 3}, {"Bo", "Ek", 40000}}));
        PlantSwap({"Annabelle", "Longfellow", 3});
    }
    // The file's time is read back after writing, because the roster judges the swap file by its
    // age and the test clock is set relative to that time.
    void PlantSwap(const TChildRecord& current) {
        platform::WriteHostFileAtomic(Host("C:\\NOOKTOP.SWP"), NooktopSwapBytes("C:\\NOOK", 0, 1, current));
        CFileStatus status;
        ASSERT_TRUE(CFile::GetStatus("C:\\NOOKTOP.SWP", status));
        written = status.m_mtime;
    }
    int64_t written = 0;
    // Reads written at each call, so the swap file seems 5 seconds old even after a test has
    // planted a new one. It is declared after written, which is therefore initialised first.
    ScopedNooktopClock clock{[this] { return written + 5; }};
};

// A fresh swap file decides who plays: the current user in the settings is Guest, but the child
// named in the swap file is signed in. The folder is the grown-up's folder plus CH and the child's
// number, so number 3 gives GU1\CH3.
TEST_F(NooktopRosterTest, ChildrenAreTheUsersAndTheCurrentChildSignsInUnderTheWholeName) {
    settings.SetCurrentUser("Guest");
    TUserRoster& roster = Create();
    EXPECT_TRUE(roster.IsNooktopMode());
    EXPECT_EQ(settings.GetNooktop(), 1);
    EXPECT_TRUE(settings.IsDirty());
    EXPECT_FALSE(roster.MayAdd());
    EXPECT_EQ(roster.SwapFile(), "C:\\NOOKTOP.SWP");
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Annabelle Longfellow", "Bo Ek"}));
    EXPECT_EQ(FolderOf(roster, "Bo Ek"), "C:\\NOOK\\GU1\\CH40000");
    // The fixture makes GU1 but no children's folders, so this one was made by the roster.
    EXPECT_TRUE(FolderExists("C:\\NOOK\\GU1\\CH40000"));
    EXPECT_FALSE(roster.IsSignedIn());

    roster.SignIn();
    EXPECT_TRUE(roster.IsSignedIn());
    EXPECT_EQ(roster.GetCurrentUserName(), "Annabelle Longfellow");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\NOOK\\GU1\\CH3");
    ASSERT_NE(roster.GetCurrentUserPrefs(), nullptr);
    EXPECT_TRUE(DiskFileExists("C:\\NOOK\\GU1\\CH3\\Prefs.dat"));

    // Only Nooktop's children can be added; a removal never reaches Nooktop's folders.
    EXPECT_EQ(roster.AddUser("Bo Ek"), roster.FindUser("Bo Ek"));
    EXPECT_EQ(roster.AddUser("Newcomer"), -1);
    // A refused newcomer must not end up among the program's own users either.
    EXPECT_FALSE(FolderExists("C:\\TSQ\\Kid00001"));
    EXPECT_FALSE(roster.RemoveUser(roster.FindUser("Bo Ek")));
    EXPECT_TRUE(FolderExists("C:\\NOOK\\GU1\\CH40000"));
}

// Child 9 is not in the list, which holds 3 and 40000. The swap file's name is still used for
// signing in, but there is no folder and so no preferences.
TEST_F(NooktopRosterTest, CurrentChildMissingFromTheListHasNoFolder) {
    PlantSwap({"Cy", "Ng", 9});
    TUserRoster& roster = Create();
    roster.SignIn();
    EXPECT_TRUE(roster.IsSignedIn());
    EXPECT_EQ(roster.GetCurrentUserName(), "Cy Ng");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "");
    EXPECT_EQ(roster.GetCurrentUserPrefs(), nullptr);
}

TEST_F(NooktopRosterTest, StaleSwapFileLeavesTheRosterOnItsOwnUsers) {
    // Left on as if by an earlier run, to show that the roster sets it back to 0 when the desktop
    // is not in use.
    settings.SetNooktop(1);
    // Takes the place of the fixture's clock for this test. At 31 seconds the swap file is too
    // old, while at 5 it is still accepted.
    ScopedNooktopClock late([this] { return written + 31; });
    TUserRoster& roster = Create();
    EXPECT_FALSE(roster.IsNooktopMode());
    EXPECT_EQ(settings.GetNooktop(), 0);
    EXPECT_EQ(roster.Names(), std::vector<std::string>{"Guest"});
}

// A fresh swap file whose desktop cannot be used, or whose current child cannot be given a
// folder, would let nobody sign in: the roster falls back to the program's own users.
TEST_F(NooktopRosterTest, UnusableDesktopFallsBackToTheProgramsOwnUsers) {
    struct Case {
        const char* name;
        const char* removed; // a file or folder taken away from the desktop
        // The missing desktop folder is noticed when the roster is made. The missing GU1 shows
        // itself at sign-in, when the child needs a folder, so that roster starts in Nooktop mode
        // and leaves it then.
        bool nooktopAtStart;
    } cases[] = {
        {"no desktop folder", "C:\\NOOK", false},
        {"no grown-up folder for the child", "C:\\NOOK\\GU1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the row before took away, so each row lacks just its own folder.
        PlantDesktop();
        platform::RemoveHostTree(Host(c.removed));
        settings.SetCurrentUser("Guest");
        TUserRoster& roster = Create();
        EXPECT_EQ(roster.IsNooktopMode(), c.nooktopAtStart);
        roster.SignIn();
        EXPECT_FALSE(roster.IsNooktopMode());
        EXPECT_EQ(settings.GetNooktop(), 0);
        EXPECT_TRUE(roster.IsSignedIn());
        EXPECT_EQ(roster.GetCurrentUserName(), "Guest");
        EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\TSQ\\Kid00000");
        EXPECT_EQ(roster.Names(), std::vector<std::string>{"Guest"});
        // Back on its own users the roster takes new ones again, which it refuses in Nooktop mode.
        EXPECT_TRUE(roster.MayAdd());
    }
}

// Nooktop's program missing from its folder: the desktop is still used, read in the older layout
// (GROWNUP, PUPILS.INF, PU folders).
TEST_F(NooktopRosterTest, DesktopWithoutItsProgramIsUsedInTheOlderLayout) {
    platform::RemoveHostFile(Host("C:\\NOOK\\NOOKTOP.EXE"));
    platform::MakeHostDirectories(Host("C:\\NOOK\\GROWNUP"));
    // The lists differ on purpose: Cy Ng stands in this one, Bo Ek in the GU1 list, which is still
    // on disk. The names checked below therefore show which layout was read.
    platform::WriteHostFileAtomic(Host("C:\\NOOK\\GROWNUP\\PUPILS.INF"),
                                  NooktopPupilsList({{"Annabelle", "Longfellow", 3}, {"Cy", "Ng", 9}}));
    TUserRoster& roster = Create();
    EXPECT_TRUE(roster.IsNooktopMode());
    EXPECT_EQ(roster.Names(), (std::vector<std::string>{"Annabelle Longfellow", "Cy Ng"}));
    EXPECT_EQ(FolderOf(roster, "Cy Ng"), "C:\\NOOK\\GROWNUP\\PU9");
    roster.SignIn();
    EXPECT_TRUE(roster.IsNooktopMode());
    EXPECT_EQ(roster.GetCurrentUserName(), "Annabelle Longfellow");
    EXPECT_EQ(roster.GetCurrentUserFolder(), "C:\\NOOK\\GROWNUP\\PU3");
}

TEST_F(NooktopRosterTest, DamagedChildListGivesNoChildren) {
    // The list is written with the number 3 but holds one child. It is given up as a whole, so
    // even the child it does hold, Bo Ek, is not taken over.
    platform::WriteHostFileAtomic(Host("C:\\NOOK\\GU1\\CHILDREN.INF"), NooktopChildrenList(3, {{"Bo", "Ek", 4}}));
    TUserRoster& roster = Create();
    EXPECT_TRUE(roster.IsNooktopMode());
    EXPECT_EQ(roster.Count(), 0);
    roster.SignIn();
    // The swap file's child can't be found in an empty list, and so sign-in ends without a folder.
    EXPECT_EQ(roster.GetCurrentUserFolder(), "");
}

} // namespace
