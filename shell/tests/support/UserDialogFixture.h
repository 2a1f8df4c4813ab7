#pragma once
// What the dialog tests over the user roster share: serving queued input as a dialog's own loop
// would, and a fixture that plants users in the program's folder and builds the roster over them.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/DialogDriver.h"
#include "platform/user/Messages.h"
#include "shell/GameWorld.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"
#include "shell/tests/support/ShellFixture.h"

using platform::ServeDialogInput;

class UserRosterDialogTest : public ShellTest {
protected:
    UserRosterDialogTest() {
        settings.Reset();
        settings.Read();
    }
    ~UserRosterDialogTest() override { DeleteUserRoster(); }
    void PlantUser(const std::string& folder, const std::string& name) {
        ASSERT_TRUE(CreateFolderTree(folder));
        ASSERT_TRUE(WritePrivateProfileString("UserInfo", "Name", name.c_str(), (folder + "\\TSQKID.INI").c_str()));
    }
    // A roster of the guest and the names, in folders Kid00001 on.
    TUserRoster& Roster(const std::vector<std::string>& names) {
        PlantUser("C:\\TSQ\\Kid00000", "Guest");
        int n = 1;
        for (const std::string& name : names) {
            char folder[32];
            std::snprintf(folder, sizeof folder, "C:\\TSQ\\Kid%05d", n++);
            PlantUser(folder, name);
        }
        return *CreateUserRoster(kPrefsCreator, kPrefsType, settings);
    }

    TProgramSettings settings;
};
