/*
 * Runs the game's start and end, and turns module codes into screens. Makers are kept in one table
 * outside the world, so they can be registered before a world exists and outlast it. A request
 * passes GoToActivity, which checks that table before handing over to the base controller;
 * CreateModule later looks the code up again and calls its maker. Start-up goes through
 * StartWorld, which records a failure for TakeStartFailure, and Shutdown undoes its steps.
 */
#include "shell/GameWorld.h"

#include <map>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/Video.h"
#include "engine/stage/EngineHost.h"
#include "framework/WorldTaskLists.h"
#include "platform/user/Messages.h"
#include "shell/Application.h"
#include "shell/FileUtilities.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"

TGameWorld* gGameWorld = nullptr;

namespace {

std::map<uint32_t, TModuleMaker>& Makers() {
    // Built on first use, so a maker registered during static initialisation in another source
    // file finds the table ready.
    static std::map<uint32_t, TModuleMaker> makers;
    return makers;
}

} // namespace

TModuleMaker RegisterModuleMaker(uint32_t code, TModuleMaker maker) {
    TModuleMaker previous;
    auto it = Makers().find(code);
    if (it != Makers().end()) {
        // Moved out before the erase, which destroys the stored maker. Because the old entry is
        // gone, the emplace below cannot be blocked by a duplicate code.
        previous = std::move(it->second);
        Makers().erase(it);
    }
    if (maker)
        Makers().emplace(code, std::move(maker));
    return previous;
}

void ForgetModuleMakers() { Makers().clear(); }

TGameWorld::TGameWorld() {
    gGameWorld = this;
    PublishWorldTaskLists(TWorldTaskLists{&mTimerList, &mEventList, &mEntityList, &mPlayerList});
}

TGameWorld::~TGameWorld() {
    // Withdraws only while this world is still the current one; otherwise it would clear the
    // pointer and lists of a world constructed later. The published pointers refer to members, so
    // they must not outlive it.
    if (gGameWorld == this) {
        gGameWorld = nullptr;
        PublishWorldTaskLists(TWorldTaskLists{});
    }
}

bool TGameWorld::CanMake(uint32_t code) const { return Makers().count(code) != 0; }

bool TGameWorld::GoToActivity(uint32_t code) {
    if (code == kAdultSectionCode) {
        // No screen: the grown-up's section opens over the current one, from the message loop.
        TEngineHost* host = EngineHost();
        HWND main = host ? host->MainWindow() : nullptr;
        return main && PostMessage(main, WM_COMMAND, kCmdParentSection, 0) != FALSE;
    }
    if (!CanMake(code))
        return false;
    return TSceneController::GoToActivity(code);
}

std::unique_ptr<TActivity> TGameWorld::CreateModule(TViewAdapter* host, uint32_t code) {
    auto it = Makers().find(code);
    // Checked again although GoToActivity did so, because the maker can be forgotten in between
    // and CreateModule can be called directly.
    if (it == Makers().end())
        return nullptr;
    // A copy: the maker may register or forget makers itself.
    TModuleMaker maker = it->second;
    return maker(host, *this);
}

int32_t TGameWorld::MayQuit() { return (!gCurrentActivity || gCurrentActivity->CanLeave()) ? 1 : 0; }

void TGameWorld::SetDataPath() { mDataPath = mSettings ? mSettings->GetResourcePath() : std::string(); }

void TGameWorld::OpenResourceLibrary(const std::string& folder) {
    if (mSettings)
        SetVideoBasePath(mSettings->GetWinResPath());
    const TFilePath path(folder, "kestrel.elf");
    if (!DiskFileExists(path.Str()))
        return; // no library: every lookup fails where it is made
    AddLibrary(OpenElfLibrary(path.Str()));
}

void TGameWorld::StartWorld() {
    mStartFailure = nullptr;
    try {
        StartSteps();
    } catch (...) {
        // Keeps the exception before passing it on, so its details survive a caller that swallows
        // it.
        mStartFailure = std::current_exception();
        throw;
    }
}

void TGameWorld::StartSteps() {
    SetSoundChannelCount(8);
    CreateSoundPool(4);
    if (mSettings)
        CreateUserRoster(kPrefsCreator, kPrefsType, *mSettings);
    TSceneController::OnStart();
    SetDataPath();
    // Needs the data path set one step earlier; with an empty one, Join would leave the bare file
    // name.
    OpenResourceLibrary(mDataPath);
    RegisterPictureLoaders();
    FrameTasks().Add(&mTimerList);
    FrameTasks().Add(&mEventList);
    FrameTasks().Add(&mEntityList);
    FrameTasks().Add(&mPlayerList);
    // Requested last, when the sounds, library, picture loaders and task lists a screen may use
    // are in place. Without a registered maker the request is refused and start-up still
    // completes.
    GoToActivity(kMainMenuModule);
}

void TGameWorld::Shutdown() {
    // The base controller ends first, while the sound pool, libraries and roster still exist.
    TSceneController::OnEnd();
    DestroySoundPool();
    RemoveAllLibraries();
    DeleteUserRoster();
    // The lists stay the world's; the frame task list no longer runs them.
    for (TTaskList* list : {&mTimerList, &mEventList, &mEntityList, &mPlayerList})
        FrameTasks().Remove(list);
}
