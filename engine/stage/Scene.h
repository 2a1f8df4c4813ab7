#pragma once
// Screens and the scene controller. The program shows one activity (screen) at a time; the scene
// controller owns the frame task list that the main frame's timer runs every tick and the
// no-input timer list run when idle, and switches activities. A switch is requested
// (GoToActivity posts kActivityRequestMessage to the main window) and carried out when the
// message arrives: CreateActivity, then SwitchActivity. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/PictureSource.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Task.h"

class TViewAdapter;

// Posted to the main window with the activity's four-character code in lParam.
inline constexpr UINT kActivityRequestMessage = 0x0400 + 1789;
// The application's exit command (WM_COMMAND).
inline constexpr uint32_t kAppExitCommand = 0xE141;

class TActivity : public TCommandHandler {
public:
    TActivity(TViewAdapter* host, uint32_t code);
    // Frees the palette record; an activity still showing its screen closes it first.
    ~TActivity() override;

    virtual bool CanActivate() { return true; }
    virtual void OnBeforeActivate() {}
    virtual bool CanLeave() { return true; }
    virtual void OnDeactivated() {}
    virtual void OnScreenOpened() {}
    virtual void OnScreenClosing() {}
    virtual void OnActivated() {}
    virtual void OnAfterActivate() {}
    // With the wait cursor: fade to dark, open the screen, paint it while dark and fade up to the
    // activity's palette, which becomes the application palette. An exception deactivates again
    // and passes on.
    virtual void Activate();
    // Closes the screen (OnDeactivated's exceptions are swallowed); no longer active.
    virtual void Deactivate();
    // FitView, then the root pane (handed to the host), then OnScreenOpened; an exception closes
    // the screen again and passes on.
    virtual void OpenScreen();
    // OnScreenClosing (exceptions swallowed), deletes the root pane, frees the palette.
    virtual void CloseScreen();
    // Loads the palette and asks the view for the screen's size.
    virtual void FitView();
    virtual void FreePalette();
    // A container pane with the activity's code as tag, at (0, 0) with the screen size; its
    // commands climb on to this activity.
    virtual TPane* CreateRootPane(TViewAdapter* host);
    // Base: the client size.
    virtual TExtent GetScreenSize(TExtent clientSize);
    // A new palette record, or null. Base: null.
    virtual std::unique_ptr<TPaletteRecord> LoadScreenPalette() { return nullptr; }

    uint32_t Code() const { return mCode; }
    bool IsActive() const { return mActive != 0; }
    TPane* RootPane() const { return mRootPane; }
    const TPaletteRecord* Palette() const { return mPalette.get(); }

private:
    TExtent ClientSize() const;

    uint32_t mCode;
    int32_t mActive = 0;
    TPane* mRootPane = nullptr; // owned
    std::unique_ptr<TPaletteRecord> mPalette;
};

class TSceneController : public TCommandHandler {
public:
    TSceneController();
    // Stops being the running controller; the frame task list deletes its owned members.
    ~TSceneController() override;

    // 1 when there is no current activity or it may be left.
    virtual bool CanClose();
    virtual void OnStart() {}
    virtual void OnEnd() {}
    // An application message box with an OK button.
    virtual void ShowMessage(const std::string& text);
    // False when the current activity refuses to be left; else posts the request to the main
    // window and returns true.
    virtual bool GoToActivity(uint32_t code);
    // A new activity, owned by the caller; null when the code names none. Base: a plain activity.
    virtual std::unique_ptr<TActivity> CreateActivity(TViewAdapter* host, uint32_t code);
    virtual void RunFrameTasks() { mFrameTasks.Run(); }
    virtual void RestartTimers() { mNoInputTimers.Restart(); }
    virtual void RunTimers() { mNoInputTimers.Run(); }
    virtual void StopTimers() { mNoInputTimers.Stop(); }
    // Becomes the running controller, then OnStart; an exception ends it again and passes on.
    virtual void Start();
    // Deactivates and deletes the current activity, OnEnd; swallows their exceptions; no longer
    // running.
    virtual void End();

    // Makes the activity current (see the source for the order of the hooks). Null leaves the
    // current activity as it is. A refusal deletes the new activity; an exception deletes it,
    // brings the old activity back and passes on.
    void SwitchActivity(std::unique_ptr<TActivity> activity);
    // CanClose, and when it allows, ExitProgram.
    bool RequestExit();
    // Posts the application's exit command to the main window.
    void ExitProgram();
    // What the application does when the request message arrives.
    void OnActivityRequest(TViewAdapter* host, uint32_t code) { SwitchActivity(CreateActivity(host, code)); }

    TTaskList& FrameTasks() { return mFrameTasks; }
    TTimerList& NoInputTimers() { return mNoInputTimers; }

private:
    TTaskList mFrameTasks{0, false, true, nullptr};
    TTimerList mNoInputTimers{0, false, true, nullptr};
};

extern TSceneController* gCurrentScene;
extern TActivity* gCurrentActivity;

// A trace print that prints nothing; callers may build its arguments freely.
inline void DebugTrace(const char*, ...) {}

// Forgets the running controller and the current activity (tests and program exit).
void ResetSceneGlobals();
