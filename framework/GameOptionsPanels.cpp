/*
 * Turns a copy of the level record into on-screen controls and, on confirmation, turns the
 * controls back into a record for the game module. The shared panel class builds what the games
 * have in common from a layout table and leaves the game option to two hooks: one sets its
 * controls from the record, the other reads them back. Build must run before the controls can be
 * read; until then the getters shown here fall back to fixed values. The board-size slider and its
 * picture strip point at each other, so clicks on the strip move the slider and slider changes
 * repaint the strip.
 */
#include "framework/GameOptionsPanels.h"

#include "engine/foundation/Picture.h"
#include "engine/stage/App.h"
#include "framework/GameModule.h"
#include "framework/OptionsPanelGreetings.h"
#include "platform/user/Window.h"

namespace {

// These bounds give 7 - 3 + 1 = 5 seed counts, matching the five slots for game choices; button
// index and seed count differ by the lower bound.
constexpr int32_t kFirstMancalaSeeds = 3;
constexpr int32_t kLastMancalaSeeds = 7;

// A slider of the table: ten stops, no press sound, the click sound when let
// go.
template <class Slider>
Slider* MakeSlider(TOptionsPanel& panel, const TOptionsSliderLayout& spec, int32_t clickSound) {
    // Ownership of the thumb leaves this function through release() in the constructor call below.
    auto thumb = std::make_unique<TPicture>(spec.thumbPicture);
    auto* slider = new Slider(uint32_t(spec.id), &panel, spec.at, spec.size, thumb.release(), nullptr, nullptr, 0, clickSound,
                              &panel.SoundOwner());
    // Stop i carries firstValue + i, so a first value of 9 yields 9 through 18 over the ten stops.
    for (int32_t i = 0; i < int32_t(spec.stopOffsets.size()); ++i)
        slider->SetStop(spec.stopOffsets[size_t(i)], spec.firstValue + i);
    return slider;
}

} // namespace

// --- TGameOptionsPanel
// ------------------------------------------------------------------------

TGameOptionsPanel::TGameOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record,
                                     const TOptionsPanelLayout& layout)
        : TOptionsPanel(module, parent), mLayout(layout), mRecord(record) {}

void TGameOptionsPanel::Build() {
    mLevelSlider = MakeSlider<TSoundSlider>(*this, mLayout.levelSlider, mLayout.clickSound);
    mLevelSlider->SetValue(mRecord.level);
    const auto& [first, second] = mLayout.firstChoices;
    mFirstChoice = MakeChoiceButton(mLayout.choicePicture, mLayout.clickSound, first.command, first.at, first.size);
    // The second button is kept only in a local: MakeOptionsRecord needs just the first one's
    // state, taking "not selected" to mean the second.
    TSoundButton* other = MakeChoiceButton(mLayout.choicePicture, mLayout.clickSound, second.command, second.at, second.size);
    (mRecord.firstOption != 0 ? mFirstChoice : other)->Select(1, true);
    // This virtual call belongs here and not in the constructor, where the derived game's override
    // would not yet be reached.
    BuildGameOption();
    SetCancelButton(MakePushButton(mLayout.cancel.picture, mLayout.clickSound, mLayout.cancel.command, mLayout.cancel.at));
    MakePushButton(mLayout.twoPlayers.picture, mLayout.clickSound, mLayout.twoPlayers.command, mLayout.twoPlayers.at);
    SetOnePlayerButton(
        MakePushButton(mLayout.onePlayer.picture, mLayout.clickSound, mLayout.onePlayer.command, mLayout.onePlayer.at));
    TOptionsPanel::Build();
}

TRect TGameOptionsPanel::GetLevelRegion(int32_t index) const {
    return index >= 0 && index < int32_t(mLayout.levelRegions.size()) ? mLayout.levelRegions[size_t(index)] : kEmptyRect;
}

TLevelRecord TGameOptionsPanel::MakeOptionsRecord(int32_t command) const {
    TLevelRecord record{};
    record.level = int16_t(GetLevel());
    // Results count only for the level they were earned on. The comparison is with the record
    // copied at opening, so moving the slider from 4 to 5 and back to 4 keeps the bits, while
    // confirming at 5 clears them.
    record.resultBits = record.level == mRecord.level ? mRecord.resultBits : 0;
    record.firstOption = mFirstChoice && (mFirstChoice->State() & 1) ? 1 : 0;
    record.twoPlayer = command == mLayout.twoPlayers.command ? 1 : 0;
    record.gameOption = GetGameOption();
    return record;
}

int32_t TGameOptionsPanel::OnCommand(int32_t id, int32_t argument) {
    if (id == kOptionsOnePlayer || id == mLayout.twoPlayers.command) {
        // The record is read from the controls and applied before the panel closes. The inner
        // scope ends the wait cursor before ResumeAndClose, and without a module the panel still
        // closes.
        if (TGameModule* module = Module()) {
            TCursorScope wait(TCursorId{IDC_WAIT});
            module->ApplyOptions(MakeOptionsRecord(id));
        }
        ResumeAndClose(id);
        return 1;
    }
    if (id == kOptionsCancel) {
        if (TGameModule* module = Module())
            module->SetStartState(kStartStatePlaying);
        ResumeAndClose(id);
        return 1;
    }
    return TOptionsPanel::OnCommand(id, argument);
}

// The table's count must not exceed the five slots of mGameChoices. A `selected` outside the count
// leaves every button unselected.
void TGameOptionsPanel::MakeGameChoices(int32_t selected) {
    for (int32_t i = 0; i < mLayout.gameChoiceCount; ++i) {
        const TOptionsChoiceLayout& spec = mLayout.gameChoices[size_t(i)];
        mGameChoices[i] = MakeChoiceButton(mLayout.gameChoicePicture, mLayout.clickSound, spec.command, spec.at, spec.size);
    }
    if (selected >= 0 && selected < mLayout.gameChoiceCount)
        mGameChoices[selected]->Select(1, true);
}

int32_t TGameOptionsPanel::SelectedGameChoice() const {
    // Slots not built yet are null and skipped, so the answer before Build is -1.
    for (int32_t i = 0; i < mLayout.gameChoiceCount; ++i)
        if (mGameChoices[i] && (mGameChoices[i]->State() & 1))
            return i;
    return -1;
}

// --- Nine Men's Morris
// ------------------------------------------------------------------------

T9mmOptionsPanel::T9mmOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record)
        : TGameOptionsPanel(module, parent, record, k9mmOptionsLayout) {}

std::string T9mmOptionsPanel::GetLastUserName() const { return LastGreetedChild(0); }
void T9mmOptionsPanel::SetLastUserName(const std::string& name) { LastGreetedChild(0) = name; }

// Index and value run opposite ways: a nonzero option selects index 0 (301), zero selects index 1
// (302). GetGameOption reverses this.
void T9mmOptionsPanel::BuildGameOption() { MakeGameChoices(Record().gameOption != 0 ? 0 : 1); }

int32_t T9mmOptionsPanel::GetGameOption() const { return SelectedGameChoice() == 0 ? 1 : 0; }

// --- Mancala
// ----------------------------------------------------------------------------------

TMancalaOptionsPanel::TMancalaOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record)
        : TGameOptionsPanel(module, parent, record, kMancalaOptionsLayout) {}

std::string TMancalaOptionsPanel::GetLastUserName() const { return LastGreetedChild(1); }
void TMancalaOptionsPanel::SetLastUserName(const std::string& name) { LastGreetedChild(1) = name; }

void TMancalaOptionsPanel::BuildGameOption() {
    const int32_t seeds = Record().gameOption;
    // Five seeds select index 2. A record holding 9 selects nothing, and confirming without a
    // choice then gives 3 seeds.
    MakeGameChoices(seeds >= kFirstMancalaSeeds && seeds <= kLastMancalaSeeds ? seeds - kFirstMancalaSeeds : -1);
}

int32_t TMancalaOptionsPanel::GetGameOption() const {
    const int32_t selected = SelectedGameChoice();
    return kFirstMancalaSeeds + (selected < 0 ? 0 : selected);
}

// --- Gomoku
// -----------------------------------------------------------------------------------

void TBoardSizeSlider::SetStrip(TBoardSizeStrip* strip) { mStrip.Reset(strip); }

void TBoardSizeSlider::OnValueChanged(int32_t value) {
    auto* strip = static_cast<TBoardSizeStrip*>(mStrip.Get());
    if (!strip)
        return;
    // Counting the lower stops gives the cell without relying on the stops' order: for size 12 the
    // stops 9, 10 and 11 lie below, so cell 3 is shown.
    int32_t below = 0;
    for (const TStop& stop : Stops())
        if (stop.value < value)
            ++below;
    strip->SetCell(below, true);
}

TBoardSizeStrip::TBoardSizeStrip(uint32_t id, TPane* parent, TPoint at, int32_t pictureId, int32_t cells,
                                 TBoardSizeSlider* slider, int32_t lowest, int32_t highest)
        : TImageStripPane(id, parent, at, kZeroExtent, pictureId, cells), mSlider(slider), mLowest(lowest), mHighest(highest) {}

int32_t TBoardSizeStrip::OnButtonDown(const TMouseEvent&) {
    new TMouseTracker(this); // the pane base begins it and deletes it after the release
    return 1;
}

void TBoardSizeStrip::TrackEnd(TMouseTracker&, const TMouseEvent& event) {
    if (!ContainsPoint(event.Point(), nullptr))
        return;
    mSlider->PlayReleaseSound();
    const int32_t size = mSlider->GetValue();
    // Size 12 becomes 13 and 18 wraps to 9; a value outside the range also goes to the lowest, so
    // the result stays within the bounds.
    mSlider->SetValue(size >= mHighest || size < mLowest ? mLowest : size + 1);
}

TGomokuOptionsPanel::TGomokuOptionsPanel(TGameModule* module, TPane* parent, const TLevelRecord& record)
        : TGameOptionsPanel(module, parent, record, kGomokuOptionsLayout) {}

std::string TGomokuOptionsPanel::GetLastUserName() const { return LastGreetedChild(2); }
void TGomokuOptionsPanel::SetLastUserName(const std::string& name) { LastGreetedChild(2) = name; }

void TGomokuOptionsPanel::BuildGameOption() {
    const TOptionsPanelLayout& layout = Layout();
    const TOptionsSliderLayout& spec = layout.boardSizeSlider;
    // The slider comes first because the strip's constructor takes it. The strip's highest size is
    // the last stop's value, 9 + 10 - 1 = 18 for a first value of 9.
    mSizeSlider = MakeSlider<TBoardSizeSlider>(*this, spec, layout.clickSound);
    mSizeStrip = new TBoardSizeStrip(kOptionsBoardSizeStripId, this, layout.boardSizeStripAt, layout.boardSizeStripPicture,
                                     layout.boardSizeStripCells, mSizeSlider, spec.firstValue,
                                     spec.firstValue + int32_t(spec.stopOffsets.size()) - 1);
    // The strip is attached before the value is set, since OnValueChanged ignores changes while it
    // has no strip.
    mSizeSlider->SetStrip(mSizeStrip);
    mSizeSlider->SetValue(Record().gameOption);
}

int32_t TGomokuOptionsPanel::GetGameOption() const { return mSizeSlider ? mSizeSlider->GetValue() : 0; }
