// A real program's start on a machine whose drive table cannot be read: a box names the table and
// the reason, and the program is told to end.
#include "platform/user/ProgramMachine.h"

#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramMachineTest, AnUnreadableDriveTableIsShownInABox) {
    platform::HeadlessSession session;
    const platform::LayerSettings saved = platform::Settings();
    const std::string root = platform::MakeHostTempDirectory("tsq-program-machine");
    platform::MakeHostDirectories(root + "/drives.txt");
    platform::Settings().machineRoot = root;
    std::unique_ptr<platform::Machine> previous = platform::SetCurrentMachine(nullptr);
    platform::ScopedDamageSink quiet([](const std::string&) {});
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    std::string why;
    EXPECT_FALSE(platform::StartProgramMachine(&why));
    ASSERT_EQ(session.Backend().MessageBoxCalls().size(), 1u);
    const auto& box = session.Backend().MessageBoxCalls()[0];
    EXPECT_EQ(box.caption, "Cannot Start");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, "The program cannot start: a file of the machine it runs on cannot be used.\n\n" + root +
                            "/drives.txt\nThe computer does not allow the file to be used (a folder, not a file).\n\n"
                            "Mend it or move it away, then start the program again.");
    EXPECT_NE(why.find(root + "/drives.txt"), std::string::npos) << why;
    EXPECT_TRUE(platform::HostIsDirectory(root + "/drives.txt"));

    // Once the table can be read, the program starts without a word.
    platform::RemoveHostTree(root + "/drives.txt");
    EXPECT_TRUE(platform::StartProgramMachine(&why));
    EXPECT_EQ(session.Backend().MessageBoxCalls().size(), 1u);
    EXPECT_EQ(platform::CurrentMachine().Root(), root);

    platform::SetCurrentMachine(std::move(previous));
    platform::Settings() = saved;
    platform::RemoveHostTree(root);
}

} // namespace
