/*
 * Switches between screens and ties their lifetime to the running scene controller. GoToActivity
 * only posts a request; SwitchActivity later takes down the old activity, activates the new one
 * and deletes the old one last, so that it can be brought back on failure. Activate opens the
 * screen inside a draw scope and then installs its palette, and Deactivate undoes this. The two
 * globals name the running controller and its current activity, and are set before the hooks that
 * may need them.
 */
#include "engine/stage/Scene.h"

#include <utility>

#include "engine/foundation/PaletteFade.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/WindowDrawScope.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Cursor.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"

TSceneController* gCurrentScene = nullptr;
// Owned by the running controller once a switch has succeeded: SwitchActivity or End deletes it.
TActivity* gCurrentActivity = nullptr;

namespace {

constexpr uint32_t kSwitchFadeTime = 500;

// Shows the wait cursor while it lives.
class TWaitCursor {
public:
    // SetCursor returns the cursor it replaces, so scopes nest: when a failed Activate calls
    // Deactivate, the inner scope puts back the outer one's wait cursor.
    TWaitCursor() : mPrevious(::SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~TWaitCursor() { ::SetCursor(mPrevious); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    HCURSOR mPrevious;
};

HWND MainWindow() {
    TEngineHost* host = EngineHost();
    return host ? host->MainWindow() : nullptr;
}

} // namespace

// --- TActivity --------------------------------------------------------------------------------

TActivity::TActivity(TViewAdapter* host, uint32_t code) : TCommandHandler(code, host, nullptr), mCode(code) {}

// A subclass is already destroyed here, so CloseScreen calls the base's empty OnScreenClosing; an
// activity that needs its own hook must be deactivated before it is deleted.
TActivity::~TActivity() {
    if (mRootPane)
        CloseScreen();
}

TExtent TActivity::ClientSize() const {
    RECT client{0, 0, 0, 0};
    if (Host() && Host()->ViewWindow())
        GetClientRect(Host()->ViewWindow(), &client);
    return {client.right - client.left, client.bottom - client.top};
}

TExtent TActivity::GetScreenSize(TExtent clientSize) { return clientSize; }

void TActivity::FitView() {
    // Loaded before the host check, so an activity without a host still has its palette.
    mPalette = LoadScreenPalette();
    if (!Host())
        return;
    const TExtent wanted = GetScreenSize(ClientSize());
    // The view has no border, so its window is as large as the screen it shows.
    if (CWXView* view = Host()->View())
        view->ReportSize(wanted.x, wanted.y);
}

void TActivity::FreePalette() { mPalette.reset(); }

TPane* TActivity::CreateRootPane(TViewAdapter* host) {
    const TExtent size = GetScreenSize(ClientSize());
    auto* root = new TContainerPane(mCode, nullptr, {0, 0, size.x, size.y}, host);
    root->SetHost(host);
    // Commands that no pane takes climb from the root to this activity.
    root->SetNextHandler(this);
    return root;
}

void TActivity::OpenScreen() {
    try {
        FitView();
        mRootPane = CreateRootPane(Host());
        if (Host())
            Host()->SetRootPane(mRootPane);
        OnScreenOpened();
    } catch (...) {
        // Also works when the failure came before the root pane existed. Under Activate the
        // exception leads to Deactivate and so to a second CloseScreen, so OnScreenClosing must
        // bear being called twice.
        CloseScreen();
        throw;
    }
}

void TActivity::CloseScreen() {
    try {
        OnScreenClosing();
    } catch (...) {}
    // The member is cleared and the host let go before the delete, so neither names a dying pane.
    // The host is left alone when it already shows another root.
    TPane* root = std::exchange(mRootPane, nullptr);
    if (Host() && Host()->RootPane() == root)
        Host()->SetRootPane(nullptr);
    delete root;
    FreePalette();
}

void TActivity::Activate() {
    TWaitCursor wait;
    try {
        {
            // The inner block ends the scope, and with it the fade, before the application palette
            // is replaced below.
            TWindowDrawScope scope(Host(), kSwitchFadeTime);
            OnBeforeActivate();
            // Set before the screen opens, so the opening hooks already see an active activity;
            // Deactivate clears it on failure.
            mActive = 1;
            OpenScreen();
            OnActivated();
            if (scope.Fade() && mPalette)
                scope.SetRestoreColours(mPalette->count > 0 ? mPalette->entries : nullptr,
                                        mPalette->count > 0 ? mPalette->count : 0);
        } // paints the new screen while dark, then fades up
        // The application palette becomes the screen's (all dark between the static colours for a
        // screen without colours), realised, and the drawing DIBs take its colours.
        const bool colours = mPalette && mPalette->count > 0;
        const RGBQUAD* entries = colours ? mPalette->entries : nullptr;
        const int count = colours ? mPalette->count : 0;
        if (TEngineHost* host = EngineHost())
            host->SetPalette(entries, count, 0);
        else
            SetApplicationPalette(DrawPalette(), nullptr, entries, count, 0);
        OnAfterActivate();
    } catch (...) {
        Deactivate();
        throw;
    }
}

void TActivity::Deactivate() {
    TWaitCursor wait;
    CloseScreen();
    try {
        // Runs with the screen closed and the palette freed, but with IsActive still true.
        OnDeactivated();
    } catch (...) {}
    mActive = 0;
}

// --- TSceneController -------------------------------------------------------------------------

TSceneController::TSceneController() : TCommandHandler(0, nullptr, nullptr) {}

TSceneController::~TSceneController() {
    if (gCurrentScene == this)
        End();
}

bool TSceneController::CanClose() { return !gCurrentActivity || gCurrentActivity->CanLeave(); }

void TSceneController::ShowMessage(const std::string& text) { MessageBox(MainWindow(), text.c_str(), "", MB_OK); }

bool TSceneController::GoToActivity(uint32_t code) {
    if (gCurrentActivity && !gCurrentActivity->CanLeave())
        return false;
    // Without a main window there is nobody to carry out the request: it is not reported as made.
    HWND main = MainWindow();
    // True means the request was posted, not that the switch took place. CanLeave is asked only
    // above; SwitchActivity does not ask it again.
    return main && PostMessage(main, kActivityRequestMessage, 0, LPARAM(code)) != FALSE;
}

std::unique_ptr<TActivity> TSceneController::CreateActivity(TViewAdapter* host, uint32_t code) {
    return std::make_unique<TActivity>(host, code);
}

void TSceneController::SwitchActivity(std::unique_ptr<TActivity> activity) {
    if (!activity)
        return; // the factory knows no such screen: the current one goes on
    TActivity* old = gCurrentActivity;
    bool deactivated = false;
    try {
        // Asked before the old activity is touched, so a refusal leaves its screen as it was and
        // the new activity is deleted on return.
        if (!activity->CanActivate())
            return;
        if (old) {
            old->Deactivate();
            // Set only once Deactivate has returned; if that call throws, the old activity stays
            // current without being activated again.
            deactivated = true;
            gCurrentActivity = nullptr;
        }
        // Current before Activate, so the new activity's hooks find it in the global.
        gCurrentActivity = activity.get();
        activity->Activate();
    } catch (...) {
        activity.reset();
        gCurrentActivity = old;
        if (deactivated)
            old->Activate(); // an exception from here replaces the first one
        throw;
    }
    activity.release(); // now the current activity, owned here
    delete old;
}

void TSceneController::Start() {
    // Set before OnStart, so the hook can already build picture-map panes, whose constructor needs
    // a running controller.
    gCurrentScene = this;
    try {
        OnStart();
    } catch (...) {
        End();
        throw;
    }
}

void TSceneController::End() {
    // The activity goes before OnEnd, and the controller stays current until that hook has run.
    // Each step has its own catch, so a throwing hook does not keep the later steps from running.
    if (TActivity* current = gCurrentActivity) {
        try {
            current->Deactivate();
        } catch (...) {}
        gCurrentActivity = nullptr;
        try {
            delete current;
        } catch (...) {}
    }
    try {
        OnEnd();
    } catch (...) {}
    if (gCurrentScene == this)
        gCurrentScene = nullptr;
}

bool TSceneController::RequestExit() {
    if (!CanClose())
        return false;
    ExitProgram();
    return true;
}

void TSceneController::ExitProgram() {
    if (HWND main = MainWindow())
        PostMessage(main, WM_COMMAND, kAppExitCommand, 0);
}

// Only drops the pointers, without hooks or deletion; End is the orderly way to stop.
void ResetSceneGlobals() {
    gCurrentActivity = nullptr;
    gCurrentScene = nullptr;
}
