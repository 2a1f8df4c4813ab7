/*
 * Creates the test user's folder on construction and opens its preferences database on the first
 * request, keeping it for later ones until ClosePrefs.
 */
#include "framework/tests/support/FakeUser.h"

#include "platform/machine/DiskFile.h"

namespace framework_testing {

namespace {
void MakeFolders(const std::string& folder) {
    // Starting past "C:\", the path C:\TSQ\Kid00000 yields C:\TSQ, then the whole path; results
    // are ignored, so an existing folder doesn't stop the walk.
    for (size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
        CreateDirectory(folder.substr(0, at).c_str(), nullptr);
        if (at == std::string::npos)
            break;
    }
}
} // namespace

FakeUser::FakeUser(std::string folder, std::string name) : mFolder(std::move(folder)), mName(std::move(name)), mInstalled(this) {
    MakeFolders(mFolder);
}

FakeUser::~FakeUser() = default;

TDatabase* FakeUser::GetCurrentUserPrefs() {
    ++mRequests;
    if (mNoPrefs)
        return nullptr;
    if (!mPrefs) {
        if (mMaker)
            mPrefs = std::make_unique<TDatabase>(mMaker(PrefsPath()));
        else
            mPrefs = std::make_unique<TDatabase>(PrefsPath(), 'kstr', 'pref');
    }
    return mPrefs.get();
}

} // namespace framework_testing
