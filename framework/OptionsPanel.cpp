/*
 * Carries an options panel from construction, which disables the button bar, through Show and
 * Build to a command that closes it. The greeting and the button clicks share one sound ticket, so
 * a single call silences them together. Present wraps Show and takes the panel down when it fails.
 * The destructor hands the bar back, so closing and failing restore it in the same way.
 */
#include "framework/OptionsPanel.h"

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/HitShape.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/App.h"
#include "framework/Board.h"
#include "framework/ButtonBar.h"
#include "framework/CurrentUser.h"
#include "framework/GameModule.h"
#include "framework/InputController.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Window.h"

namespace {

// Both tables are read with the same region index. Their ranges join without gap or overlap, so
// each level from 1 to 10 belongs to one region.
constexpr int32_t kRegionLowest[3] = {1, 6, 9};
constexpr int32_t kRegionHighest[3] = {5, 8, 10};

} // namespace

TOptionsPanel::TOptionsPanel(TGameModule* module, TPane* parent)
        : TPictureModalPane(parent), mModule(module), mSoundOwner(NewPoolTicket()) {
    DisableBar();
}

TOptionsPanel::~TOptionsPanel() {
    SilenceSounds();
    RestoreBar();
}

int32_t TOptionsPanel::OnCommand(int32_t id, int32_t argument) { return TPictureModalPane::OnCommand(id, argument); }

int32_t TOptionsPanel::OnButtonDown(const TMouseEvent& event) { return ClickLevelRegion(event.Point()); }

int32_t TOptionsPanel::HandleButtonDown(const TMouseEvent& event) {
    // Silencing comes first because a sound started by this press plays under the same ticket and
    // would otherwise be cut off.
    SilenceSounds();
    return TPictureModalPane::HandleButtonDown(event);
}

// A command id of 0 means the panel has no such command, and its key then does nothing.
void TOptionsPanel::OnKeyDown(const TKeyEvent& event) {
    if (event.key == 13 && OkId() != 0)
        PressButton(OkId());
    else if (event.key == 27 && CancelId() != 0)
        PressButton(CancelId());
}

void TOptionsPanel::Show() {
    // The scope lasts to the end of the method, so the wait cursor also covers Build.
    TCursorScope wait(TCursorId{IDC_WAIT});
    TPictureModalPane::Show();
    Build();
}

std::unique_ptr<TPicture> TOptionsPanel::MakeBackdrop() { return std::make_unique<TPicture>(GetBackdropPicture()); }

void TOptionsPanel::Build() { Greet(); }

void TOptionsPanel::PressButton(int32_t command) {
    // A command without a button here, or whose button was not set, flashes nothing but is still
    // sent.
    TSoundButton* button = command == 1 ? mOnePlayerButton : command == 2 ? mCancelButton : nullptr;
    if (button)
        button->Flash();
    SilenceSounds();
    SendCommand(command, 0);
}

// An index outside 0 to 2 gives 0 instead of reading past the table.
int32_t TOptionsPanel::GetRegionLowestLevel(int32_t index) const { return index >= 0 && index < 3 ? kRegionLowest[index] : 0; }

int32_t TOptionsPanel::GetRegionHighestLevel(int32_t index) const { return index >= 0 && index < 3 ? kRegionHighest[index] : 0; }

int32_t TOptionsPanel::GetLevel() const {
    const TSoundSlider* slider = GetLevelSlider();
    return slider ? slider->GetValue() : 0;
}

void TOptionsPanel::SetLevel(int32_t level) {
    if (TSoundSlider* slider = GetLevelSlider())
        slider->SetValue(level);
}

int32_t TOptionsPanel::ClickLevelRegion(TPoint point) {
    for (int32_t i = 0; i < GetLevelRegionCount(); ++i) {
        if (!GetLevelRegion(i).Contains(point))
            continue;
        if (TSoundSlider* slider = GetLevelSlider())
            slider->PlayReleaseSound();
        const int32_t level = GetLevel();
        const int32_t lowest = GetRegionLowestLevel(i), highest = GetRegionHighestLevel(i);
        // In region 1 (levels 6 to 8), level 3 lies below and becomes 6, level 7 becomes 8, and
        // level 8 wraps back to 6.
        SetLevel(level < lowest || level >= highest ? lowest : level + 1);
        return 1;
    }
    return TPictureModalPane::OnButtonDown({point.x, point.y, 0});
}

void TOptionsPanel::Present() {
    try {
        Show();
    } catch (const CException&) {
        // Whatever the failure left behind goes: the panel stops being modal and focused, leaves
        // its parent, and its deletion brings the button bar back.
        if (gModalPane == this)
            gModalPane = nullptr;
        // The focus and the board are restored before the deletion because both steps need the
        // living panel. The panel must come from new, and a caller that catches the error must not
        // touch it again.
        RestoreFocus();
        ResumeBoard();
        delete this;
        throw;
    }
}

void TOptionsPanel::Greet() {
    const TCurrentUser* user = CurrentUser();
    const std::string name = user && user->IsSignedIn() ? user->GetCurrentUserName() : std::string();
    // Only the last name is kept, so a child who returns after another child is greeted again.
    if (name == GetLastUserName())
        return;
    SetLastUserName(name);
    PlayPoolSoundFor(mSoundOwner, GetGreetingSound(), false);
}

void TOptionsPanel::SilenceSounds() { SilencePoolSound(mSoundOwner); }

TSoundButton* TOptionsPanel::MakeChoiceButton(int32_t pictureId, int32_t soundId, int32_t command, TPoint at, TExtent size) {
    auto* face = new TCellStrip(2, pictureId);
    auto* button = new TSoundButton(uint32_t(command), this, at, size, face, kRadioButton, soundId, &mSoundOwner);
    // The button is asked for its size after construction, since a size argument of (0, 0) says
    // nothing about the area it really covers.
    const TExtent area = button->GetSize();
    button->SetHitShape(new TRectHitShape({0, 0, area.x, area.y}), false);
    return button;
}

TSoundButton* TOptionsPanel::MakePushButton(int32_t pictureId, int32_t soundId, int32_t command, TPoint at) {
    auto* face = new TCellStrip(3, pictureId);
    return new TSoundButton(uint32_t(command), this, at, kZeroExtent, face, kPushButton, soundId, &mSoundOwner);
}

void TOptionsPanel::ResumeAndClose(int32_t command) {
    ResumeBoard();
    // The result is stored before Close so that it is in place when the panel goes.
    gModalResult = command;
    Close();
}

void TOptionsPanel::ResumeBoard() {
    if (mModule)
        if (CBoard* board = mModule->GetBoard())
            board->ResumeEverything();
}

void TOptionsPanel::DisableBar() {
    // The bar is the input controller's 'BtnB' child.
    TPane* controller = mModule ? mModule->GetInputController() : nullptr;
    // Only a bar that was found and disabled is remembered, so RestoreBar has nothing to enable
    // otherwise. The checked cast here is what lets RestoreBar use a static one.
    if (auto* bar = controller ? dynamic_cast<TButtonBar*>(controller->FindByTag(kButtonBarTag)) : nullptr) {
        bar->EnableButtons(false);
        mBar.Reset(bar);
    }
}

void TOptionsPanel::RestoreBar() {
    // The bar is reached without the module, which may be gone when a closed panel is deleted.
    if (auto* bar = static_cast<TButtonBar*>(mBar.Get()))
        bar->EnableButtons(true);
    // Forgetting the bar makes a second call do nothing.
    mBar.Reset();
}
