/*
 * Runs the game's opening screen: a stack of layers under an optional introduction, then picture
 * buttons and the user's name. Setup builds the layers and either starts the introduction or
 * builds the menu at once. An introduction reports its end as a posted command, and OnCommand then
 * builds the menu and signs the user in; without one, OnAfterActivate sees to the name. A non-null
 * mIntro tells the two paths apart. The root pane owns the panes and layers, so the module's
 * pointers to them are cleared, not deleted, when the screen closes.
 */
#include "shell/MainMenu.h"

#include "engine/stage/Splash.h"
#include "platform/base/TestChannel.h"

#include "engine/animation/PackCache.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/HitShape.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/stage/App.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/Application.h"
#include "shell/GameWorld.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"

#include <utility>

namespace {

// Kept outside the module because the maker returns a new module on each call, and the flag has to
// outlive them.
bool gIntroShown = false;

// The introduction's cels: as many as its animation asks for are added when it is played.
constexpr int32_t kIntroCels = 1;

} // namespace

bool MainMenuIntroShown() { return gIntroShown; }
void SetMainMenuIntroShown(bool shown) { gIntroShown = shown; }

void RegisterMainMenuModule() {
    RegisterModuleMaker(kMainMenuCode, [](TViewAdapter* host, TGameWorld& world) -> std::unique_ptr<TActivity> {
        return std::make_unique<TMainMenuModule>(host, &world);
    });
}

// --- TMainBackgroundPane ------------------------------------------------------------------------

TMainBackgroundPane::TMainBackgroundPane(TMainMenuModule& module, const TRect& rect, TViewAdapter* host)
        : TContainerPane(kMainBackgroundTag, nullptr, rect, host), mModule(module) {}

int32_t TMainBackgroundPane::OnButtonDown(const TMouseEvent& event) { return mModule.OnRootButtonDown(event); }

void TMainBackgroundPane::OnKeyDown(const TKeyEvent& event) { mModule.OnRootKeyDown(event); }

// --- TBlackLayer --------------------------------------------------------------------------------

void TBlackLayer::Draw(TGraphicsPort& port, const TRegion& region) {
    struct TFillBlack : TRectCallback {
        explicit TFillBlack(TGraphicsPort& target) : port(target) {}
        void Call(const TRect& rect) override { port.FillRect(rect, 0x000000); }
        TGraphicsPort& port;
    } fill(port);
    region.ForEachRect(fill);
}

// --- TMainMenuIntro -----------------------------------------------------------------------------

TMainMenuIntro::TMainMenuIntro(TBitmapLayer* layer, TMainMenuModule& module)
        : TAnimatedSprite(layer, kIntroCels), mModule(module) {}

// Two different notices can mark the end, and mEnded lets only the first one through. The command
// is posted, not called directly, because BuildMenu deletes this sprite, which must not happen
// while its own Notify is still running.
void TMainMenuIntro::Notify(int32_t code) {
    TAnimatedSprite::Notify(code);
    if (code == kIntroRevealEvent) {
        mModule.RemoveBlackLayer();
    } else if ((code == kQueueEndedNotice || code == kItemAsleepNotice) && !mEnded) {
        mEnded = true;
        PostDeferredCommand(&mModule, kCmdIntroEnded);
    }
}

// Stop may come back through Notify and set mEnded, so the flag is tested after the stop;
// otherwise the end could be posted twice.
void TMainMenuIntro::Finish() {
    Stop();
    // A stop reports the end only when the animation was running; it ends in any case.
    if (!mEnded) {
        mEnded = true;
        PostDeferredCommand(&mModule, kCmdIntroEnded);
    }
}

// --- TCaptionPane -------------------------------------------------------------------------------

TCaptionPane::TCaptionPane(TPane* parent, const TRect& rect) : TPane(kCaptionTag, parent, rect, nullptr) {}

void TCaptionPane::DrawContent(TGraphicsPort& port, const TRect* /*clip*/) {
    if (mText.empty())
        return;
    TTextStyle style;
    style.height = kCaptionTextHeight;
    style.colour = 0x000000;
    // DT_VCENTER takes effect only together with DT_SINGLELINE, so the two flags must stay
    // together.
    port.DrawText(mText.c_str(), Area(), style, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// An equal text returns before any invalidation, so showing the same name again costs no repaint.
// BuildMenu passes false for redraw because it updates the whole play pane afterwards.
void TCaptionPane::SetText(const std::string& text, bool redraw) {
    if (text == mText)
        return;
    mText = text;
    if (redraw)
        Invalidate(Area(), 1);
}

// --- TMainMenuButton ----------------------------------------------------------------------------

TMainMenuButton::TMainMenuButton(const TMainMenuButtonLayout& spec, TPane* parent)
        : TPictureButtonPane(spec.command, parent, spec.position, {0, 0}, new TCellStrip(2, spec.face), kPushButton),
          mImage(1, spec.image) {
    // The image's pixels at the button's top-left are where the button is hit; the menu's images
    // are as large as one face cell, so that they lie where they are drawn.
    SetHitShape(new TPictureHitShape(spec.image), false);
}

TMainMenuButton::~TMainMenuButton() = default;

// The base draws the face first and the image goes over it. Half the spare room is left on each
// side: a button 100 wide with an image 60 wide draws it at x = 20. With equal sizes the offset is
// 0, which matches the hit shape at the top-left.
void TMainMenuButton::DrawContent(TGraphicsPort& port, const TRect* clip) {
    TPictureButtonPane::DrawContent(port, clip);
    if (!mImage.Picture())
        return;
    const TExtent image = mImage.CellSize();
    const TPoint at{(Rect().Width() - image.x) / 2, (Rect().Height() - image.y) / 2};
    mImage.DrawCell(0, port, at, clip, 1);
}

// The caption follows the state the base returns, not the one asked for, so it stays in step with
// the button when the two differ.
int32_t TMainMenuButton::SetState(int32_t state, bool redraw) {
    const int32_t result = TPictureButtonPane::SetState(state, redraw);
    MoveCaption(result != 0);
    return result;
}

// Both positions are worked out once, here, and later moves go to one or the other, so repeated
// presses cannot add up. For the caption at (91, 234) and an offset of (0, 2) the pressed position
// is (91, 236). Passing null unlinks the caption.
void TMainMenuButton::LinkCaption(TCaptionPane* caption, TPoint offset) {
    mCaption.Reset(caption);
    if (!caption)
        return;
    mCaptionNormal = caption->Position();
    mCaptionPressed = mCaptionNormal.Add(offset);
}

void TMainMenuButton::MoveCaption(bool pressed) {
    TPane* caption = mCaption.Get();
    if (!caption)
        return;
    const TPoint to = pressed ? mCaptionPressed : mCaptionNormal;
    // A state change that leaves the caption where it stands causes no repaint.
    if (to.x == caption->Position().x && to.y == caption->Position().y)
        return;
    const TExtent size = caption->GetSize();
    caption->SetRect({to.x, to.y, to.x + size.x, to.y + size.y}, true);
    // UpdateWindow paints the invalid area now instead of waiting for the message queue to empty,
    // so the caption moves together with the press.
    if (Host()) {
        const HWND view = Host()->ViewWindow();
        if (view && IsWindow(view))
            UpdateWindow(view);
    }
}

// --- TMainMenuModule ----------------------------------------------------------------------------

TMainMenuModule::TMainMenuModule(TViewAdapter* host, TGameWorld* world) : TModule(host, kMainMenuCode), mWorld(world) {}

// Cancels a pending splash wait as well, since its callback holds this module's pointer.
TMainMenuModule::~TMainMenuModule() { DeleteIntro(); }

TPane* TMainMenuModule::CreateRootPane(TViewAdapter* host) {
    const TExtent size = GetScreenSize({kModuleScreenWidth, kModuleScreenHeight});
    auto* root = new TMainBackgroundPane(*this, {0, 0, size.x, size.y}, host);
    root->SetHost(host);
    root->SetNextHandler(this);
    mPlayPane = new TPixMapPane(root, {0, 0, size.x, size.y});
    return root;
}

std::unique_ptr<TPaletteRecord> TMainMenuModule::LoadScreenPalette() {
    auto record = std::make_unique<TPaletteRecord>();
    LoadPalette(*record, kMainMenuPalette);
    return record;
}

// Needs the play pane from CreateRootPane, because the layers are built on it.
void TMainMenuModule::Setup() {
    TModule::OnScreenOpened();
    SetFocusPane(mPlayPane);

    // The stack is built from the bottom up, each layer taking the one beneath it as its lower
    // layer. Only the topmost, the anim layer, is attached to the pane; the others are reached
    // through it.
    mBackgroundLayer = new TBackgroundLayer(nullptr, nullptr);
    mStaticLayer = new TStaticLayer(mPlayPane, false, mBackgroundLayer, nullptr);
    mBlackLayer = new TBlackLayer(mStaticLayer, nullptr);
    mAnimLayer = new TAnimLayer(mPlayPane, true, mBlackLayer, nullptr);
    mPlayPane->AttachLayers(mAnimLayer);
    mBackgroundLayer->SetPictureById(kMainMenuBackground);
    mPlayPane->Invalidate({0, 0, kModuleScreenWidth, kModuleScreenHeight}, 1);

    // Skipping counts as showing: once the flag is set, a later change of the setting does not
    // bring the introduction back in this run.
    TProgramSettings* settings = mWorld ? mWorld->Settings() : nullptr;
    if (!gIntroShown && settings && settings->GetSkipMainMenu())
        gIntroShown = true;
    if (!gIntroShown) {
        // Set before loading, so that an introduction that fails to load is not tried again on the
        // next visit.
        gIntroShown = true;
        int32_t id = kMainMenuIntro;
        // The high bit of GetAsyncKeyState means that the key is down at this moment. Holding Ctrl
        // picks the alternate animation only if the resource exists; otherwise the usual one stays
        // chosen.
        if ((GetAsyncKeyState(VK_CONTROL) & 0x8000) && HasResource(kAnimType, kMainMenuAlternateIntro))
            id = kMainMenuAlternateIntro;
        mIntro = new TMainMenuIntro(mAnimLayer, *this);
        try {
            mIntro->LoadAnimation(kAnimType, id, true);
        } catch (const CException&) {
            DeleteIntro(); // no introduction: the menu comes at once
        }
    }
    // Also reached after a failed load, since DeleteIntro has set mIntro back to null. With an
    // introduction the menu waits for kCmdIntroEnded.
    if (!mIntro)
        BuildMenu();
}

// The wait is cancelled before the sprite is deleted, so the callback cannot wake a sprite that is
// gone. Both members are reset, which lets BuildMenu, OnScreenClosing and the destructor each call
// this in turn.
void TMainMenuModule::DeleteIntro() {
    CSplashWnd::CancelWhenGone(std::exchange(mIntroWait, 0));
    delete mIntro;
    mIntro = nullptr;
}

// Called by the introduction's reveal event, by BuildMenu and on closing; the first call clears
// the pointer and the later ones do nothing. The anim layer is relinked before the delete, so it
// never points at a freed layer.
void TMainMenuModule::RemoveBlackLayer() {
    if (!mBlackLayer)
        return;
    TBlackLayer* black = mBlackLayer;
    mBlackLayer = nullptr;
    black->SetLower(nullptr);           // the static layer is no longer the black layer's
    mAnimLayer->SetLower(mStaticLayer); // the black layer leaves the stack
    delete black;
}

// Runs from Setup or from the posted kCmdIntroEnded. Deleting the introduction here also makes
// OnRootButtonDown let presses through from now on.
void TMainMenuModule::BuildMenu() {
    if (!mPlayPane)
        return; // the screen has closed meanwhile
    TCursorScope wait(TCursorId{IDC_WAIT});
    DeleteIntro();
    RemoveBlackLayer();
    for (const TMainMenuButtonLayout& spec : kMainMenuButtons)
        new TMainMenuButton(spec, mPlayPane);
    // Stays null in Nooktop mode, and the caption is then left unlinked. The button is made before
    // the caption that lies over it.
    TMainMenuButton* signIn = nullptr;
    if (!gUserRoster || !gUserRoster->IsNooktopMode())
        signIn = new TMainMenuButton(kSignInButton, mPlayPane);
    mCaption = new TCaptionPane(mPlayPane, kCaptionRect);
    if (gUserRoster && gUserRoster->IsSignedIn())
        mCaption->SetText(gUserRoster->GetCurrentUserName(), false);
    if (signIn)
        signIn->LinkCaption(mCaption, kCaptionPressedOffset);
    mPlayPane->UpdateNow();
}

// The cast passes over children that are not menu buttons, such as the caption. Before BuildMenu
// has run the result is null.
TMainMenuButton* TMainMenuModule::FindButton(uint32_t command) const {
    if (!mPlayPane)
        return nullptr;
    for (int32_t i = 0; i < mPlayPane->ChildCount(); ++i)
        if (auto* button = dynamic_cast<TMainMenuButton*>(mPlayPane->ChildAtIndex(i)); button && button->Tag() == command)
            return button;
    return nullptr;
}

void TMainMenuModule::ShowSignedInName() {
    if (mCaption && gUserRoster)
        mCaption->SetText(gUserRoster->GetCurrentUserName(), true);
    platform::TestSay("ready %s", GetName().c_str());
}

// Coming back from a game finds a user signed in and only shows the name; otherwise the sign-in
// command runs directly.
void TMainMenuModule::ShowUserCaption() {
    if (gUserRoster && gUserRoster->IsSignedIn())
        ShowSignedInName();
    else
        OnCommand(kCmdSignIn, 0);
}

int32_t TMainMenuModule::OnCommand(int32_t id, int32_t argument) {
    switch (id) {
    // The menu is built before SignIn runs, and the name is shown last, when the roster knows the
    // user.
    case kCmdIntroEnded:
        BuildMenu();
        if (gUserRoster)
            gUserRoster->SignIn();
        ShowSignedInName();
        if (CWApp* app = GameApp())
            app->LoadWaitCursor();
        return 1;
    case kCmdSignIn: {
        TCursorScope wait(TCursorId{IDC_WAIT});
        if (gUserRoster)
            gUserRoster->SignIn();
        ShowSignedInName();
        return 1;
    }
    // Posted so that the button finishes handling its click before the sign-in starts.
    case kCmdSignInButton: PostDeferredCommand(this, kCmdSignIn); return 1;
    // A game button's command is the code of the game's module, so the id goes on unchanged as the
    // activity to open.
    case int32_t(kMorrisModule):
    case int32_t(kGomokuModule):
    case int32_t(kMancalaModule):
        if (gCurrentScene)
            gCurrentScene->GoToActivity(uint32_t(id));
        return 1;
    case int32_t(kQuitCode):
        if (gCurrentScene)
            gCurrentScene->RequestExit();
        return 1;
    default: return TModule::OnCommand(id, argument);
    }
}

// Sounds are stopped first, so that none is still playing when the cache is flushed.
void TMainMenuModule::OnDeactivated() {
    StopAllPoolSounds();
    FlushSoundCache();
    PurgeUnusedPictures();
    ReleaseIdlePacks();
    TModule::OnDeactivated();
}

// The introduction goes first because it was made on the anim layer. Clearing mPlayPane at the end
// matters too: a kCmdIntroEnded still waiting in the queue then makes BuildMenu return without
// touching panes that are gone.
void TMainMenuModule::OnScreenClosing() {
    DeleteIntro();
    RemoveBlackLayer();
    TModule::OnScreenClosing();
    // The root pane goes next, with the play pane, its layers, buttons and caption.
    mCaption = nullptr;
    mPlayPane = nullptr;
    mAnimLayer = nullptr;
    mStaticLayer = nullptr;
    mBackgroundLayer = nullptr;
}

void TMainMenuModule::OnActivated() {
    if (mPlayPane)
        mPlayPane->UpdateNow();
    TModule::OnActivated();
}

void TMainMenuModule::OnAfterActivate() {
    if (!mIntro) {
        ShowUserCaption();
        return;
    }
    // The introduction grows the title in over black: it starts once the splash picture no longer
    // covers the screen, so that the child sees it.
    mIntroWait = CSplashWnd::WhenGone([this] {
        // The wait is over once this runs, so its handle is cleared and DeleteIntro will not
        // cancel it later.
        mIntroWait = 0;
        if (mIntro)
            mIntro->Wake();
    });
}

// Finish only posts the end, so mIntro stays set until the command is handled. Further presses in
// that time are taken as well, and mEnded keeps them from posting again.
int32_t TMainMenuModule::OnRootButtonDown(const TMouseEvent& /*event*/) {
    if (!mIntro)
        return 0;
    mIntro->Finish();
    if (mPlayPane)
        mPlayPane->RepaintNow();
    return 1;
}

// Shares the mouse path; the zero coordinates do not matter, as the event is not read there.
void TMainMenuModule::OnRootKeyDown(const TKeyEvent& event) { OnRootButtonDown({0, 0, event.key}); }
