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
TActivity* gCurrentActivity = nullptr;

namespace {

constexpr uint32_t kSwitchFadeTime = 500;

// Shows the wait cursor while it lives.
class TWaitCursor {
public:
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

// The activity's colours become the application palette's (reserved, so that fades can animate
// them); entries past the count keep what they hold.
void SetAppPaletteColours(const RGBQUAD* quads, int32_t count) {
    CPalette* palette = DrawPalette();
    if (!palette || !quads || count <= 0)
        return;
    if (count > 256)
        count = 256;
    PALETTEENTRY entries[256] = {};
    if (palette->GetSafeHandle())
        palette->GetPaletteEntries(0, 256, entries);
    for (int32_t i = 0; i < count; ++i)
        entries[i] = {quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, PC_RESERVED};
    if (palette->GetSafeHandle()) {
        palette->AnimatePalette(0, UINT(count), entries);
        return;
    }
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } logical{0x300, 256, {}};
    std::copy(std::begin(entries), std::end(entries), logical.entries);
    palette->CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
}

} // namespace

// --- TActivity --------------------------------------------------------------------------------

TActivity::TActivity(TViewAdapter* host, uint32_t code) : TCommandHandler(code, host, nullptr), mCode(code) {}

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
        CloseScreen();
        throw;
    }
}

void TActivity::CloseScreen() {
    try {
        OnScreenClosing();
    } catch (...) {}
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
            TWindowDrawScope scope(Host(), kSwitchFadeTime);
            OnBeforeActivate();
            mActive = 1;
            OpenScreen();
            OnActivated();
            if (scope.Fade() && mPalette)
                scope.SetRestoreColours(mPalette->count > 0 ? mPalette->entries : nullptr,
                                        mPalette->count > 0 ? mPalette->count : 0);
        } // paints the new screen while dark, then fades up
        if (mPalette && mPalette->count > 0)
            SetAppPaletteColours(mPalette->entries, mPalette->count);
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
        if (!activity->CanActivate())
            return;
        if (old) {
            old->Deactivate();
            deactivated = true;
            gCurrentActivity = nullptr;
        }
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
    gCurrentScene = this;
    try {
        OnStart();
    } catch (...) {
        End();
        throw;
    }
}

void TSceneController::End() {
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

void ResetSceneGlobals() {
    gCurrentActivity = nullptr;
    gCurrentScene = nullptr;
}
