#pragma once
// A signed-in user for tests: a folder on the test machine and a preferences database opened on
// demand there (or over a file the test supplies), installed as the current user for the
// object's lifetime.

#include <functional>
#include <memory>
#include <string>

#include "framework/CurrentUser.h"
#include "framework/Database.h"

namespace framework_testing {

class FakeUser : public TCurrentUser {
public:
    // The folder is created when missing.
    explicit FakeUser(std::string folder = "C:\\TSQ\\Kid00000", std::string name = "Guest");
    ~FakeUser() override;
    FakeUser(const FakeUser&) = delete; // installed by address
    FakeUser& operator=(const FakeUser&) = delete;

    bool IsSignedIn() const override { return mSignedIn; }
    std::string GetCurrentUserName() const override { return mName; }
    std::string GetCurrentUserFolder() const override { return mFolder; }
    TDatabase* GetCurrentUserPrefs() override;

    void SetSignedIn(bool signedIn) { mSignedIn = signedIn; }
    // No database at all (GetCurrentUserPrefs answers null).
    void SetNoPrefs(bool none) { mNoPrefs = none; }
    // The next database is opened over the file this makes instead of the disk file.
    void SetFileMaker(std::function<std::unique_ptr<TDatabaseFile>(const std::string&)> maker) { mMaker = std::move(maker); }
    // Closes the database (flushing it); the next request opens it again.
    void ClosePrefs() { mPrefs.reset(); }
    std::string PrefsPath() const { return mFolder + "\\Prefs.dat"; }
    // How often GetCurrentUserPrefs was asked.
    int PrefsRequests() const { return mRequests; }

private:
    std::string mFolder;
    std::string mName;
    bool mSignedIn = true;
    bool mNoPrefs = false;
    int mRequests = 0;
    std::function<std::unique_ptr<TDatabaseFile>(const std::string&)> mMaker;
    std::unique_ptr<TDatabase> mPrefs;
    ScopedCurrentUser mInstalled;
};

} // namespace framework_testing
