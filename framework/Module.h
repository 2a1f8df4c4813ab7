#pragma once
// A screen of the game program: the main menu or a game screen. The game world makes a module
// from its four-character code, activates it and deletes it when it switches away. While a module
// is active it is the current module; a module may bring a resource library of its own, which
// leaves the library list when the module is deactivated.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/stage/Scene.h"

class TResourceLibrary;
class TViewAdapter;

class TModule : public TActivity {
public:
    TModule(TViewAdapter* host, uint32_t id);
    // Clears the current module when it still names this one.
    ~TModule() override;
    TModule(const TModule&) = delete; // the current-module global holds the address
    TModule& operator=(const TModule&) = delete;

    // The module's own library is forgotten (not removed); this becomes the current module.
    void OnBeforeActivate() override;
    // Tells the test channel the screen is shown.
    void OnActivated() override;
    // The current module is cleared when it names this one; the module's own library, when set,
    // leaves the library list.
    void OnDeactivated() override;

    // Two hooks the screens may fill; 0 here.
    virtual int32_t SpareHook1() { return 0; }
    virtual int32_t SpareHook2() { return 0; }
    // "MainMenu", "9mm", "Mancala", "Gomoku".
    virtual std::string GetName() const = 0;

    // A library the module added to the library list (the list holds the reference), removed on
    // deactivation; null: none.
    void SetOwnLibrary(TResourceLibrary* library) { mOwnLibrary = library; }
    TResourceLibrary* OwnLibrary() const { return mOwnLibrary; }

private:
    TResourceLibrary* mOwnLibrary = nullptr;
};

// The size of every module's screen.
inline constexpr int32_t kModuleScreenWidth = 640;
inline constexpr int32_t kModuleScreenHeight = 480;

// The active module, or null.
TModule* CurrentModule();
// Forgets the current module (tests, with no module alive).
void ResetModuleGlobals();
