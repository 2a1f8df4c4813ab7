#pragma once
// The game program's scene controller. It starts the engine side once the application stands
// (sound channels and pool, the data path, the resource library, the picture loaders, its task
// lists in the frame task list, then the request for the main menu), owns the four task lists the
// framework runs its characters, boards, event managers, teachers and computer players in, and
// turns a module's four-character code into a screen through the module makers registered for it.
// There is one world; it lives longer than the application and ends after it. Main thread only.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"

class TGameWorld;
class TProgramSettings;

// Module codes.
inline constexpr uint32_t kMainMenuModule = 'MMOD';
inline constexpr uint32_t kMorrisModule = '9mm ';
inline constexpr uint32_t kMancalaModule = 'MANC';
inline constexpr uint32_t kGomokuModule = 'GMKU';
inline constexpr uint32_t kAdultSectionCode = 'ADLT'; // a board's request; no module has it

// The creator and type codes of the users' preferences files.
inline constexpr uint32_t kPrefsCreator = 'kstr';
inline constexpr uint32_t kPrefsType = 'pref';

// The task lists' intervals in ms, in their order in the frame task list.
inline constexpr int32_t kTimerListInterval = 100;
inline constexpr int32_t kEventListInterval = 50;
inline constexpr int32_t kEntityListInterval = 100;
inline constexpr int32_t kPlayerListInterval = 0;

// Makes the module of a code, with the world as its host; null when it cannot.
using TModuleMaker = std::function<std::unique_ptr<TActivity>(TViewAdapter* host, TGameWorld& world)>;
// Registers the maker of a code (the main menu and each game register their own); an empty maker
// forgets the code. Returns the previous maker.
TModuleMaker RegisterModuleMaker(uint32_t code, TModuleMaker maker);
void ForgetModuleMakers();

class TGameWorld : public TSceneController {
public:
    // An empty data path and the four lists with their intervals, published to the framework; the
    // world becomes gGameWorld.
    TGameWorld();
    // Stops being gGameWorld and withdraws its lists.
    ~TGameWorld() override;
    TGameWorld(const TGameWorld&) = delete;
    TGameWorld& operator=(const TGameWorld&) = delete;

    // The application's settings (its constructor hands them over); read for the paths.
    void SetSettings(TProgramSettings* settings) { mSettings = settings; }
    TProgramSettings* Settings() const { return mSettings; }

    bool CanClose() override { return MayQuit() != 0; }
    // The engine's Start makes the world the running controller and calls this.
    void OnStart() override { StartWorld(); }
    void OnEnd() override { Shutdown(); }
    // A code no maker is registered for is refused before the current module is asked to leave,
    // so nothing offers to save a game for a switch that cannot happen. 'ADLT' (a board's request)
    // leaves the screen in place and posts the Adult Section command to the main window.
    bool GoToActivity(uint32_t code) override;
    std::unique_ptr<TActivity> CreateActivity(TViewAdapter* host, uint32_t code) override { return CreateModule(host, code); }

    // In order: 8 sound channels and a pool of 4 players; the user roster (with settings); the data path; the resource library;
    // the picture loaders; the four lists appended to the frame task list; the main menu requested.
    void StartWorld();
    // The pool destroyed, every library removed, the roster deleted.
    void Shutdown();
    // 1 without a current module or when it may be left.
    int32_t MayQuit();
    // The module the registered maker makes, or null for a code without one.
    std::unique_ptr<TActivity> CreateModule(TViewAdapter* host, uint32_t code);
    bool CanMake(uint32_t code) const;

    // The data path becomes the settings' resource path.
    void SetDataPath();
    // The video base path becomes the settings' WinRes path; the library "kestrel.elf" in the
    // folder is opened and added first in the search order. A missing file leaves the world without
    // a library (every lookup fails later); a file that is there but cannot be opened passes its
    // exception on, which ends the start-up.
    void OpenResourceLibrary(const std::string& folder);

    // The exception that ended the last StartWorld, once (the engine application reports only that the
    // start failed); null when it did not fail.
    std::exception_ptr TakeStartFailure() { return std::exchange(mStartFailure, nullptr); }

    const std::string& DataPath() const { return mDataPath; }
    TTaskList& TimerList() { return mTimerList; }
    TTaskList& EventList() { return mEventList; }
    TTaskList& EntityList() { return mEntityList; }
    TTaskList& PlayerList() { return mPlayerList; }

private:
    void StartSteps();

    TProgramSettings* mSettings = nullptr;
    std::string mDataPath;
    std::exception_ptr mStartFailure;
    TTaskList mTimerList{kTimerListInterval, false, false, nullptr};
    TTaskList mEventList{kEventListInterval, false, false, nullptr};
    TTaskList mEntityList{kEntityListInterval, false, false, nullptr};
    TTaskList mPlayerList{kPlayerListInterval, false, false, nullptr};
};

extern TGameWorld* gGameWorld;
