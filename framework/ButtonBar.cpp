/*
 * Turns mouse presses into commands and shows timed hilites over the bar's buttons. An accepted
 * press creates a tracker, whose begin, move and end calls switch the pressed frame by the
 * picture's opaque pixels and finish in Click when the release hits. Bar buttons put a gate in
 * front of this and suspend the board before the tracker starts, so a release that misses has to
 * resume it. A hilite ties a button to a strip child and a task in the scene's frame list; button
 * and task point at each other, so neither may go without undoing that link.
 */
#include "framework/ButtonBar.h"

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/Controls.h"
#include "engine/stage/Scene.h"
#include "engine/stage/ViewAdapter.h"
#include "framework/Board.h"
#include "framework/GameModule.h"
#include "platform/user/Window.h"

namespace {

// A game button is hit on the opaque pixels of the frame it shows.
class TButtonPictureShape final : public TPaneHitShape {
public:
    // The downcast holds because only TGameButton::GetHitShape hands out this shape.
    bool Test(const TPane& pane, TPoint point) const override {
        return pane.IsShown() && static_cast<const TGameButton&>(pane).HitsPicture(point);
    }
};

// Stateless, so one instance serves all game buttons; GetHitShape returns a reference to it.
const TButtonPictureShape kButtonPictureShape;

} // namespace

// --- TGameButton ------------------------------------------------------------------------------

TGameButton::TGameButton(int32_t command, TPane* parent, const TRect& rect, int32_t pictureId)
        : TContainerPane(uint32_t(command), parent, rect, nullptr), mImage(pictureId) {}

TGameButton::~TGameButton() = default;

void TGameButton::DrawContent(TGraphicsPort& port, const TRect* clip) { mImage.Draw(port, kZeroPoint, clip); }

const TPaneHitShape& TGameButton::GetHitShape() const { return kButtonPictureShape; }

int32_t TGameButton::OnButtonDown(const TMouseEvent&) {
    if (mImage.IsDisabled())
        return 0;
    new TMouseTracker(this); // the pane base begins it and deletes it after the release
    return 1;
}

void TGameButton::TrackBegin(TMouseTracker&, const TMouseEvent& event) { SetPressed(HitsPicture(event.Point()), true); }

// The test reads the frame shown at that moment, so once the button looks pressed, moves are
// judged by the pressed frame's pixels.
void TGameButton::TrackMove(TMouseTracker&, const TMouseEvent& event) { SetPressed(HitsPicture(event.Point()), true); }

void TGameButton::TrackEnd(TMouseTracker&, const TMouseEvent& event) {
    // Done before the hit test, so the release is judged by the normal frame, and the button
    // already looks released when the command runs.
    SetPressed(false, true);
    if (HitsPicture(event.Point()))
        Click();
}

void TGameButton::SetButtonPicture(std::unique_ptr<TPicture> picture, bool redraw) {
    // The pressed and disabled flags stay in the image, so the new picture appears in the same
    // state as the old one.
    mImage.SetPicture(std::move(picture));
    if (redraw)
        RepaintNow();
}

void TGameButton::SetPressed(bool pressed, bool redraw) {
    if (pressed == LooksPressed())
        return;
    mImage.SetPressed(pressed);
    if (redraw)
        RepaintNow();
}

void TGameButton::SetDisabled(bool disabled, bool redraw) {
    if (disabled == mImage.IsDisabled())
        return;
    mImage.SetDisabled(disabled);
    if (redraw)
        RepaintNow();
}

void TGameButton::Click() { RouteCommand(Command(), 0); }

void TGameButton::RepaintNow() {
    Invalidate(Area(), 1);
    // Invalidate alone would leave the paint to the message loop; UpdateWindow paints now, so even
    // a short press is seen.
    if (TViewAdapter* host = Host())
        if (const HWND window = host->ViewWindow(); window && IsWindow(window))
            UpdateWindow(window);
}

// --- TButtonHilite ----------------------------------------------------------------------------

TButtonHilite::TButtonHilite(TButtonBarButton& button, int32_t duration, TTaskList* list)
        : TListedTask(duration, false, true, list), mButton(button) {}

TButtonHilite::~TButtonHilite() {
    // Still equal only when the list deletes the task before the button has let go of it; clearing
    // the pointer keeps the button from deleting the task a second time.
    if (mButton.mHiliteTask == this)
        mButton.mHiliteTask = nullptr;
}

int32_t TButtonHilite::Run() {
    // EndHilite and not StopHilite, which would delete this task while it is still running.
    mButton.EndHilite();
    return 0; // the list deletes this owned task
}

// --- TButtonBarButton -------------------------------------------------------------------------

TButtonBarButton::TButtonBarButton(int32_t command, TPane* parent, const TRect& rect, int32_t pictureId, TGameModule* module)
        : TGameButton(command, parent, rect, pictureId), mModule(module) {}

// The task's destructor writes to this button's mHiliteTask, which is still alive while this body
// runs.
TButtonBarButton::~TButtonBarButton() { delete mHiliteTask; }

int32_t TButtonBarButton::OnButtonDown(const TMouseEvent& event) {
    CBoard* board = mModule ? mModule->GetBoard() : nullptr;
    // Refusals come before the board is touched: a refused press gets no tracker, so nothing would
    // resume a board suspended for it.
    if (IsDisabled() || (mModule && mModule->IsMoviePlaying()))
        return 0;
    // The screen is being left: the switch waits only for the characters to finish.
    if (mModule && mModule->StartState() == kStartStatePending && (!board || board->mLeavePending))
        return 0;
    if (board) {
        // The prompt gives way to the button the child chose.
        board->EndMoviePrompt(0);
        board->SuspendEverything();
    }
    return TGameButton::OnButtonDown(event);
}

void TButtonBarButton::TrackEnd(TMouseTracker&, const TMouseEvent& event) {
    SetPressed(false, true);
    // The base TrackEnd is not called because it doesn't tell whether the release hit, and only a
    // miss may resume the board here.
    if (HitsPicture(event.Point())) {
        Click();
        return;
    }
    if (CBoard* board = mModule ? mModule->GetBoard() : nullptr)
        board->ResumeEverything();
}

void TButtonBarButton::SetDisabled(bool disabled, bool redraw) {
    if (mBarEnabled)
        TGameButton::SetDisabled(disabled, redraw);
    else
        mSavedDisabled = disabled;
}

void TButtonBarButton::SetBarEnabled(bool enabled) {
    // A second disable must not get past here: it would save the forced disabled look as the
    // button's own state, and enabling the bar would then leave the button disabled.
    if (enabled == mBarEnabled)
        return;
    if (!enabled) {
        mSavedDisabled = IsDisabled();
        TGameButton::SetDisabled(true, true);
        mBarEnabled = false;
    } else {
        mBarEnabled = true;
        TGameButton::SetDisabled(mSavedDisabled, true);
    }
}

TImageStripPane* TButtonBarButton::HiliteStrip() const { return static_cast<TImageStripPane*>(mHiliteStrip.Get()); }

void TButtonBarButton::StartHilite(int32_t pictureId, TPoint position, TExtent size, int32_t duration) {
    // Without a current scene there is no frame task list to time the hilite, so none is shown.
    if (mHiliteTask || !gCurrentScene)
        return;
    auto* strip = new TImageStripPane(kHiliteStripTag, this, position, size, pictureId, kHiliteStripCells);
    strip->SetCell(1, false);
    mHiliteStrip.Reset(strip);
    mHiliteTask = new TButtonHilite(*this, duration, &gCurrentScene->FrameTasks());
    RepaintNow();
}

void TButtonBarButton::EndHilite() {
    // Only forgets the task; deleting it is left to the caller, which is either StopHilite or the
    // task's own Run by returning to its list.
    mHiliteTask = nullptr;
    if (TPane* strip = mHiliteStrip.Get()) {
        mHiliteStrip.Reset();
        delete strip; // leaves this pane, redrawn
    }
}

void TButtonBarButton::StopHilite() {
    // Copied first because EndHilite clears the member. With no hilite running the copy is null
    // and the delete does nothing.
    TButtonHilite* task = mHiliteTask;
    EndHilite();
    delete task;
}

// --- TButtonBar -------------------------------------------------------------------------------

TButtonBar::TButtonBar(TPane* parent, TGameModule* module, int32_t pictureBase)
        : TContainerPane(kButtonBarTag, parent, kButtonBarRect, nullptr), mModule(module), mPictureBase(pictureBase),
          mPicture(std::make_unique<TPicture>(pictureBase)) {
    // With a pictureBase of 1000 the background is picture 1000, the leave button, made first, is
    // 1006 and undo is 1003.
    for (const TButtonBarSlot& slot : kButtonBarLayout)
        mButtons.push_back(new TButtonBarButton(slot.command, this, slot.rect, pictureBase + slot.pictureOffset, module));
}

// Defined here because the header only forward-declares TPicture, and the unique_ptr needs the
// full type to delete it.
TButtonBar::~TButtonBar() = default;

void TButtonBar::DrawContent(TGraphicsPort& port, const TRect* clip) {
    // Needs no null check: the constructor makes the picture and nothing replaces it later.
    port.Blit(kZeroPoint, *mPicture, kZeroPoint, {mPicture->Width(), mPicture->Height()}, clip, 1);
}

TButtonBarButton* TButtonBar::FindButton(int32_t command) const {
    for (TButtonBarButton* button : mButtons)
        if (button->Command() == command)
            return button;
    return nullptr;
}

void TButtonBar::HiliteButton(int32_t command, int32_t pictureId, TPoint position, TExtent size, int32_t duration) {
    if (TButtonBarButton* button = FindButton(command))
        button->StartHilite(pictureId, position, size, duration);
}

void TButtonBar::StopHilites() {
    for (TButtonBarButton* button : mButtons)
        button->StopHilite();
}

void TButtonBar::EnableButtons(bool enabled) {
    // Calls don't nest: after two disables a single enable brings the buttons back.
    for (TButtonBarButton* button : mButtons)
        button->SetBarEnabled(enabled);
}
