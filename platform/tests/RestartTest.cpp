/*
 * A simulated restart is run on a test machine with its own disk and registry, and its effects are
 * then read back. The fixture leaves waiting file changes in WinInit.ini and a volatile registry
 * key. One test calls SimulateRestart directly and checks the report, files, keys and count; the
 * other goes through ExitWindowsEx and checks the message box shown to the user.
 */
#include "platform/machine/Restart.h"

#include <gtest/gtest.h>

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/ExitWindows.h"
#include "platform/user/MessageBox.h"

#include <string>

namespace {

void Write(const std::string& path, const std::string& text) {
    platform::SafeSaveBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes = platform::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Any failure to open the key counts as its absence. The handle is closed again, so asking leaves
// nothing open.
bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectory("C:\\APP", nullptr));
        Write("C:\\APP\\OLD.DLL", "old");
        Write("C:\\APP\\OLD.tmp", "new");
        Write("C:\\APP\\GONE.EXE", "gone");
        // A read-only file must still be deleted by the restart; the report expects it among the
        // successes.
        ASSERT_TRUE(SetFileAttributes("C:\\APP\\GONE.EXE", FILE_ATTRIBUTE_READONLY));
        // The delete line stands before the move line, as the installer writes them; other
        // sections are left alone; the section header's case does not matter.
        Write("C:\\WINDOWS\\WinInit.ini", "[other]\r\nC:\\APP\\KEEP=C:\\APP\\OLD.tmp\r\n[Rename]\r\n"
                                          "NUL=C:\\APP\\OLD.DLL\r\nC:\\APP\\OLD.DLL=C:\\APP\\OLD.tmp\r\n"
                                          "NUL=C:\\APP\\GONE.EXE\r\nNUL=C:\\APP\\NEVER.DLL\r\n");
        HKEY key = nullptr;
        // The parent is made as an ordinary key first, so that the restart can be seen to drop
        // only the volatile key below it.
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Corvane", &key), ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Temp Disable Autoplay", 0, nullptr, REG_OPTION_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Built anew for each test before SetUp runs, so the restart count starts at 0 in both.
    platform::ScopedTestMachine machine;
};

TEST_F(RestartTest, RunsWinInitInOrderClearsVolatileKeysAndRecordsIt) {
    EXPECT_EQ(platform::RestartCount(), 0);
    platform::RestartReport report = platform::SimulateRestart();
    EXPECT_EQ(report.number, 1);
    std::vector<std::string> expected = {"deleted C:\\APP\\OLD.DLL", "moved C:\\APP\\OLD.tmp to C:\\APP\\OLD.DLL",
                                         "deleted C:\\APP\\GONE.EXE", "failed: delete C:\\APP\\NEVER.DLL"};
    EXPECT_EQ(report.actions, expected);
    // The new text under the old name shows that the delete came before the move; the other way
    // round, the file just moved would have been deleted.
    EXPECT_EQ(Read("C:\\APP\\OLD.DLL"), "new");
    EXPECT_FALSE(platform::FileExists("C:\\APP\\OLD.tmp"));
    EXPECT_FALSE(platform::FileExists("C:\\APP\\GONE.EXE"));
    // The list is set aside under another name once it has run, which is why the second restart
    // below finds no actions.
    EXPECT_FALSE(platform::FileExists("C:\\WINDOWS\\WinInit.ini"));
    EXPECT_TRUE(platform::FileExists("C:\\WINDOWS\\WinInit.bak"));
    EXPECT_FALSE(KeyExists("Software\\Corvane\\Temp Disable Autoplay"));
    EXPECT_TRUE(KeyExists("Software\\Corvane"));
    EXPECT_EQ(platform::RestartCount(), 1);
    EXPECT_NE(platform::RestartRecord().find("restart 1\n  deleted C:\\APP\\OLD.DLL\n"), std::string::npos);
    // A second restart has nothing left to do, and is counted too.
    EXPECT_TRUE(platform::SimulateRestart().actions.empty());
    EXPECT_EQ(platform::RestartCount(), 2);
}

TEST_F(RestartTest, ExitWindowsRestartsOnlyTheSimulatedMachineAndSaysSo) {
    platform::HeadlessSession session;
    // The answer must be waiting before ExitWindowsEx is called, since that call shows the box and
    // needs a reply to return.
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_EQ(platform::RestartCount(), 1);
    ASSERT_EQ(session.Backend().MessageBoxCalls().size(), 1u);
    const auto& box = session.Backend().MessageBoxCalls()[0];
    EXPECT_EQ(box.caption, "Windows");
    // The four Rename lines add up: two deletes and one move done, one delete failed.
    EXPECT_NE(box.text.find("3 waiting file change(s) were made, 1 could not be made."), std::string::npos) << box.text;
    // Logging off restarts nothing.
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    EXPECT_EQ(platform::RestartCount(), 1);
}

} // namespace
