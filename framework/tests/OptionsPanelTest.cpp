// The options panels without a game module behind them: each game's layout table against the pane
// tree its panel builds, the level regions, the greeting, the sound owner, the game options and
// the record a confirmation would hand over, Enter and Esc, and a golden picture of one panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/HitShape.h"
#include "engine/foundation/Picture.h"
#include "framework/GameOptionsPanels.h"
#include "framework/tests/support/PanelFixtures.h"
#include "platform/base/Exceptions.h"
#include "platform/testing/ImageCompare.h"

namespace options_panel_test {

namespace {

using panel_fixtures::CellPicture;
using panel_fixtures::PanelTest;
using namespace panel_fixtures::sizes;

// Where the panel's top-left lands on the 640 x 480 root.
constexpr TPoint kPanelAt{(640 - kBackdropW) / 2, (480 - kBackdropH) / 2};

// Builds the options panels with a null module and checks them against their layout tables and
// against the record they would hand over. The fixture collects resources, installs them on the
// first Open and presents a panel over a test root. Tests then click in panel coordinates or send
// keys, and read the panel's state and the sounds the test device logged. With no message loop
// running, a test closes its panel with Shut, which also deletes it.
enum Game { kMorris, kMancala, kGomoku };

// Halves are cut off: (59, 67)-(158, 133) gives (108, 100).
TPoint Mid(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Both this and MakePanel treat whatever is not Morris or Mancala as Gomoku, so a new game needs a
// case in each.
const TOptionsPanelLayout& LayoutOf(Game game) {
    return game == kMorris ? k9mmOptionsLayout : game == kMancala ? kMancalaOptionsLayout : kGomokuOptionsLayout;
}

// The null module means that a confirmation has nowhere to go, so tests ask for the record through
// MakeOptionsRecord. The parent takes the panel as a child.
TGameOptionsPanel* MakePanel(Game game, TPane* parent, const TLevelRecord& record) {
    switch (game) {
    case kMorris: return new T9mmOptionsPanel(nullptr, parent, record);
    case kMancala: return new TMancalaOptionsPanel(nullptr, parent, record);
    default: return new TGomokuOptionsPanel(nullptr, parent, record);
    }
}

// Leaves twoPlayer at the record's default of 0; the tests get a 1 there only from the two-player
// command.
TLevelRecord Record(int16_t level, uint16_t bits = 0, int32_t first = 0, int32_t gameOption = 0) {
    TLevelRecord record;
    record.level = level;
    record.resultBits = bits;
    record.firstOption = first;
    record.gameOption = gameOption;
    return record;
}

// Delays the install until the first Open, so that a test can still change the resources. A test
// that installs them itself sets the installed flag, or Open would install them again.
class OptionsPanel : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        AddPanelResources(false);
    }
    // Writes by resource identity, so a second call replaces entries and also puts back a picture
    // that a test removed.
    void AddPanelResources(bool framed) {
        for (auto& [identity, bytes] : panel_fixtures::OptionsPanelResources(framed))
            resources[identity] = std::move(bytes);
    }
    // A panel shown over the root.
    TGameOptionsPanel* Open(Game game, const TLevelRecord& record) {
        // Later changes to the resources do not reach the panels unless the test calls
        // InstallResources again.
        if (!installed) {
            InstallResources();
            installed = true;
        }
        TGameOptionsPanel* panel = MakePanel(game, root, record);
        panel->Present();
        EXPECT_EQ(gModalPane, panel);
        return panel;
    }
    // Moves a point from panel to root coordinates, so the layout tables can be used as they
    // stand.
    void ClickPanel(TPoint inPanel) { Click({kPanelAt.x + inPanel.x, kPanelAt.y + inPanel.y}); }
    // Closes a panel without a module (no command reaches a module).
    static void Shut(TGameOptionsPanel* panel) {
        // Close ends the modal state but leaves the pane to be deleted, which the next call does.
        // The panel pointer is dead after that.
        panel->Close();
        DeleteClosedModalPanes();
    }
    // Walks the commands from first to first + count - 1 and returns the one whose state has its
    // lowest bit set, or -1 if none has. Tags without a button are skipped. It also checks that no
    // second choice of the group is selected.
    static int32_t Selected(const TGameOptionsPanel& panel, int32_t first, int32_t count) {
        int32_t selected = -1;
        for (int32_t command = first; command < first + count; ++command) {
            auto* button = dynamic_cast<TButtonPane*>(const_cast<TGameOptionsPanel&>(panel).FindByTag(uint32_t(command)));
            if (button && (button->State() & 1)) {
                EXPECT_EQ(selected, -1) << "one choice of a group at most";
                EXPECT_EQ(button->State(), 1) << "a selected choice is state 1";
                selected = command;
            }
        }
        return selected;
    }
    bool installed = false;
};

// --- The layout tables against the panes -------------------------------------------------------

void ExpectChoice(TPane* pane, const TOptionsChoiceLayout& spec, int32_t clickSound, TSoundPoolTicket* owner) {
    SCOPED_TRACE(spec.command);
    auto* button = dynamic_cast<TSoundButton*>(pane);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(int32_t(button->Tag()), spec.command);
    EXPECT_EQ(button->Kind(), kRadioButton);
    EXPECT_TRUE(button->Position() == spec.at);
    // A zero size in the table stands for the size of one picture cell, so the expected size is
    // worked out the same way here.
    const TExtent size = spec.size == kZeroExtent ? TExtent{kChoiceCell, kChoiceCell} : spec.size;
    EXPECT_TRUE(button->GetSize() == size) << "the table's size, or the picture's own";
    EXPECT_EQ(button->Face()->Cells(), 2);
    // The picture holds two cells side by side, whatever size the table gives the button.
    EXPECT_EQ(button->Face()->Picture()->Width(), 2 * kChoiceCell);
    // The shape makes the whole rectangle clickable, including places where the picture paints
    // nothing.
    ASSERT_NE(button->HitShape(), nullptr);
    EXPECT_TRUE(button->HitShape()->Bounds() == TRect(0, 0, size.x, size.y)) << "a rectangle of the button's size";
    EXPECT_EQ(button->ClickSound(), clickSound);
    EXPECT_EQ(button->SoundOwner(), owner);
}

// The size is that of one picture cell, because the push layout gives only a place. Each push
// button's picture has its own cell width, so a swapped picture shows up as a wrong rectangle.
void ExpectPush(TPane* pane, const TOptionsPushLayout& spec, int32_t cellWidth, int32_t clickSound, TSoundPoolTicket* owner) {
    SCOPED_TRACE(spec.command);
    auto* button = dynamic_cast<TSoundButton*>(pane);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(int32_t(button->Tag()), spec.command);
    EXPECT_EQ(button->Kind(), kPushButton);
    EXPECT_TRUE(button->Rect() == TRect(spec.at.x, spec.at.y, spec.at.x + cellWidth, spec.at.y + kPushCellH));
    EXPECT_EQ(button->Face()->Cells(), 3);
    EXPECT_EQ(button->Face()->Picture()->Width(), 3 * cellWidth) << "its own picture";
    EXPECT_EQ(button->HitShape(), nullptr) << "hit where it is painted";
    EXPECT_EQ(button->ClickSound(), clickSound);
    EXPECT_EQ(button->SoundOwner(), owner);
}

void ExpectSlider(TPane* pane, const TOptionsSliderLayout& spec, int32_t thumbWidth, int32_t clickSound, TSoundPoolTicket* owner,
                  int32_t value) {
    SCOPED_TRACE(spec.id);
    auto* slider = dynamic_cast<TSoundSlider*>(pane);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(int32_t(slider->Tag()), spec.id);
    // TrackRect is in the slider's own coordinates, while the table gives the track in the
    // panel's. The slider's position has to be added before they can be compared.
    const TRect track = slider->TrackRect().Offset(slider->Position());
    EXPECT_TRUE(track == TRect(spec.at.x, spec.at.y, spec.at.x + spec.size.x, spec.at.y + spec.size.y)) << "the track";
    EXPECT_EQ(slider->ThumbRect().Width(), thumbWidth) << "its own thumb picture";
    // Fatal, because the loop below indexes the stops by the table's count.
    ASSERT_EQ(slider->Stops().size(), spec.stopOffsets.size());
    for (size_t i = 0; i < spec.stopOffsets.size(); ++i) {
        // Stop offsets count from the track's left edge, and the values rise by one from
        // firstValue. With a first value of 9, the fourth stop would stand for 12.
        EXPECT_EQ(slider->Stops()[i].position, slider->TrackRect().left + spec.stopOffsets[i]) << i;
        EXPECT_EQ(slider->Stops()[i].value, spec.firstValue + int32_t(i));
    }
    // Pressing the thumb is silent and the sound comes on release, unlike a button, which has one
    // click sound.
    EXPECT_EQ(slider->PressSound(), 0) << "no press sound";
    EXPECT_EQ(slider->ReleaseSound(), clickSound) << "the click when let go";
    EXPECT_EQ(slider->SoundOwner(), owner);
    EXPECT_EQ(slider->GetValue(), value);
}

TEST_F(OptionsPanel, EachGamesTableIsThePaneTreeItsPanelBuilds) {
    for (const Game game : {kMorris, kMancala, kGomoku}) {
        SCOPED_TRACE(game);
        const TOptionsPanelLayout& l = LayoutOf(game);
        // Level 7 and board size 15 are values the sliders must show, so a slider left at its
        // first stop would fail.
        TGameOptionsPanel* panel = Open(game, Record(7, 0, 1, game == kGomoku ? 15 : 5));
        TSoundPoolTicket* owner = &panel->SoundOwner();
        EXPECT_TRUE(panel->Rect() == TRect(kPanelAt.x, kPanelAt.y, kPanelAt.x + kBackdropW, kPanelAt.y + kBackdropH))
            << "the backdrop's size, centred";
        EXPECT_EQ(panel->GetBackdropPicture(), l.backdropPicture);
        const int32_t optionPanes = l.hasBoardSize ? 2 : l.gameChoiceCount;
        // One level slider, two first-move choices, the game's own options and three push buttons.
        // For Gomoku the options are the size slider and its strip, so 1 + 2 + 2 + 3 = 8.
        ASSERT_EQ(panel->ChildCount(), 1 + 2 + optionPanes + 3);
        // Runs through the children in the order the panel added them, so the blocks below check
        // that order as well. A control added in the middle shifts all those after it.
        int32_t i = 0;
        ExpectSlider(panel->ChildAtIndex(i++), l.levelSlider, kThumbW, l.clickSound, owner, 7);
        EXPECT_EQ(panel->GetLevelSlider(), panel->ChildAtIndex(0));
        for (const TOptionsChoiceLayout& choice : l.firstChoices)
            ExpectChoice(panel->ChildAtIndex(i++), choice, l.clickSound, owner);
        for (int32_t c = 0; c < l.gameChoiceCount; ++c)
            ExpectChoice(panel->ChildAtIndex(i++), l.gameChoices[size_t(c)], l.clickSound, owner);
        if (l.hasBoardSize) {
            // The size slider comes right before the strip that shows its value.
            ExpectSlider(panel->ChildAtIndex(i++), l.boardSizeSlider, kSizeThumbW, l.clickSound, owner, 15);
            auto* strip = dynamic_cast<TBoardSizeStrip*>(panel->ChildAtIndex(i++));
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(int32_t(strip->Tag()), kOptionsBoardSizeStripId);
            EXPECT_TRUE(strip->Rect() == TRect(l.boardSizeStripAt.x, l.boardSizeStripAt.y, l.boardSizeStripAt.x + kStripCellW,
                                               l.boardSizeStripAt.y + kStripCellH));
            EXPECT_EQ(strip->Strip()->Cells(), l.boardSizeStripCells);
        }
        ExpectPush(panel->ChildAtIndex(i++), l.cancel, kCancelCellW, l.clickSound, owner);
        ExpectPush(panel->ChildAtIndex(i++), l.twoPlayers, kTwoCellW, l.clickSound, owner);
        ExpectPush(panel->ChildAtIndex(i++), l.onePlayer, kOneCellW, l.clickSound, owner);
        EXPECT_EQ(panel->CancelButton(), panel->FindByTag(kOptionsCancel));
        EXPECT_EQ(panel->OnePlayerButton(), panel->FindByTag(kOptionsOnePlayer));
        // Fatal, because the loop asks for regions 0 to 2.
        ASSERT_EQ(panel->GetLevelRegionCount(), 3);
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_TRUE(panel->GetLevelRegion(r) == l.levelRegions[size_t(r)]) << r;
        EXPECT_EQ(panel->GetGreetingSound(), kOptionsGreetingSound);
        Shut(panel);
    }
    // The three tables differ in their two-player commands.
    EXPECT_EQ(k9mmOptionsLayout.twoPlayers.command, 103);
    EXPECT_EQ(kMancalaOptionsLayout.twoPlayers.command, 102);
    EXPECT_EQ(kGomokuOptionsLayout.twoPlayers.command, 104);
}

// --- Level regions ----------------------------------------------------------------------------

TEST_F(OptionsPanel, RepeatedClicksOnARegionCycleThroughItsLevels) {
    // A click on a region that holds the current level goes to the next one and wraps at the end;
    // from outside it goes to the region's first level. The regions hold 1 to 5, 6 to 8 and 9 to
    // 10. From 4, region 0 gives 5, 1, 2; from 4, region 2 gives 9, 10, 9.
    const struct {
        int16_t start;
        int32_t region;
        std::vector<int32_t> levels; // after each click
    } cases[] = {
        {4, 0, {5, 1, 2}}, {1, 0, {2, 3, 4, 5, 1}}, {8, 0, {1}},     {2, 1, {6, 7, 8, 6}}, {7, 1, {8, 6}},
        {10, 1, {6}},      {4, 2, {9, 10, 9}},      {9, 2, {10, 9}},
    };
    for (const Game game : {kMorris, kMancala, kGomoku}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "game " << game << " from " << c.start << " region " << c.region);
            TGameOptionsPanel* panel = Open(game, Record(c.start));
            const TRect region = LayoutOf(game).levelRegions[size_t(c.region)];
            std::vector<int32_t> levels;
            for (size_t i = 0; i < c.levels.size(); ++i) {
                // Near the bottom edge, since the slider's track can cover a region's top rows and
                // would take the click itself.
                ClickPanel({region.left + 20, region.bottom - 10});
                levels.push_back(panel->GetLevel());
            }
            EXPECT_EQ(levels, c.levels);
            Shut(panel);
        }
    }
}

TEST_F(OptionsPanel, ARegionHoldsItsLeftAndTopEdgesButNotItsRightAndBottom) {
    // Region 0, (59, 67)-(158, 133), levels 1-5; its top rows lie under the slider's track, which
    // starts at x = 60, so the top edge is tried in the column left of the track.
    const TRect r = k9mmOptionsLayout.levelRegions[0];
    // Starting from level 3, a hit on region 0 gives 4 and a miss leaves 3, so the level alone
    // tells which happened.
    const struct {
        TPoint at;
        int32_t level;
    } cases[] = {
        {{r.left, r.top}, 4},        {{r.right - 1, r.bottom - 1}, 4},
        {{r.left, r.bottom - 1}, 4}, {{r.left - 1, 100}, 3},
        {{r.right, 100}, 3},         {{100, r.bottom}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        TGameOptionsPanel* panel = Open(kMorris, Record(3));
        // Drops the greeting that opening the panel may have played, so that just the click is
        // counted.
        device.plays.clear();
        ClickPanel(c.at);
        EXPECT_EQ(panel->GetLevel(), c.level);
        // A click on a region plays the level slider's release sound under the panel's ticket.
        if (c.level != 3) {
            ASSERT_EQ(PlayedIds(), std::vector<int32_t>{k9mmOptionsLayout.clickSound});
            // The sound has to run under the panel's own ticket, or silencing the panel would not
            // reach it.
            EXPECT_EQ(device.plays[0].channel, ChannelOf(panel->SoundOwner()));
        } else {
            EXPECT_TRUE(PlayedIds().empty());
        }
        Shut(panel);
    }
}

// --- The greeting and the sound owner ---------------------------------------------------------

TEST_F(OptionsPanel, EachChildIsGreetedOncePerGameUntilAnotherChildUsesThatGamesPanel) {
    // The steps depend on their order, as each game remembers the last child it greeted. Bob's
    // visit to Morris makes Ann new there again, while her Mancala greeting still counts because
    // Bob has not opened that panel yet.
    const struct {
        const char* child;
        Game game;
        bool greeted;
    } steps[] = {
        {"Ann", kMorris, true},  {"Ann", kMorris, false},  {"Ann", kMancala, true}, {"Bob", kMorris, true},
        {"Bob", kMorris, false}, {"Ann", kMancala, false}, {"Ann", kMorris, true},  {"Bob", kGomoku, true},
        {"Bob", kMancala, true}, {"Ann", kGomoku, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.child << " game " << step.game);
        // Bob signs in for his steps; Ann is the fixture's child.
        std::unique_ptr<framework_testing::FakeUser> bob;
        if (std::string(step.child) == "Bob")
            bob = std::make_unique<framework_testing::FakeUser>("C:\\TSQ\\Kid00002", "Bob");
        // Bob's object ends with its step, so on the next of Ann's steps this also checks that she
        // is the current user again.
        ASSERT_EQ(CurrentUser()->GetCurrentUserName(), step.child);
        device.plays.clear();
        TGameOptionsPanel* panel = Open(step.game, Record(1));
        ASSERT_LE(device.plays.size(), 1u);
        // Compares the whole list of sounds, so an unexpected sound in place of the greeting does
        // not count as one.
        EXPECT_EQ(PlayedIds() == std::vector<int32_t>{kOptionsGreetingSound}, step.greeted);
        if (step.greeted) {
            EXPECT_EQ(device.plays.back().channel, ChannelOf(panel->SoundOwner()));
        }
        Shut(panel);
    }
}

TEST_F(OptionsPanel, NobodySignedInIsNeverGreeted) {
    // With no user there is no name to remember, and the panel must open in silence.
    user.SetSignedIn(false);
    Shut(Open(kGomoku, Record(1)));
    EXPECT_TRUE(PlayedIds().empty());
}

TEST_F(OptionsPanel, ThePanelsSoundOwnerIsAPoolKeySoSilencingItNeverStopsAnotherOwner) {
    // Installed by hand, because a sound has to play before the panel exists and the panel is made
    // here without Open.
    InstallResources();
    installed = true;
    // Another owner's sound plays on the pool.
    TSoundPoolTicket other = NewPoolTicket();
    ASSERT_EQ(PlayPoolSoundFor(other, k9mmOptionsLayout.clickSound, true), 1);
    // Read after the other ticket was drawn, so this is the key the panel should take.
    const int32_t next = gNextPoolKey;
    TGameOptionsPanel* panel = MakePanel(kMorris, root, Record(2));
    EXPECT_EQ(panel->SoundOwner().key, next) << "taken from the pool's key counter";
    EXPECT_EQ(gNextPoolKey, next + 1);
    for (const TSoundPoolSlot& slot : SoundPool())
        EXPECT_NE(slot.key, panel->SoundOwner().key) << "no channel is the panel's before it plays";
    panel->Present();
    ASSERT_EQ(IsPoolSoundPlaying(panel->SoundOwner()), 1) << "the greeting";
    // Two owners playing at once need two channels; otherwise stopping one would stop the other.
    EXPECT_NE(ChannelOf(panel->SoundOwner()), ChannelOf(other));
    // A press on the panel silences the panel's sounds only.
    ClickPanel({5, 5});
    EXPECT_EQ(IsPoolSoundPlaying(panel->SoundOwner()), 0);
    EXPECT_EQ(IsPoolSoundPlaying(other), 1);
    // So does the panel's end.
    ClickPanel(Mid(k9mmOptionsLayout.levelRegions[0]));
    // The region click plays a sound under the panel's ticket, so that closing the panel has
    // something to stop.
    ASSERT_EQ(IsPoolSoundPlaying(panel->SoundOwner()), 1);
    Shut(panel);
    EXPECT_EQ(IsPoolSoundPlaying(other), 1);
    // Looks at the slots themselves, because the panel and its ticket are gone by now.
    for (const TSoundPoolSlot& slot : SoundPool())
        if (slot.key != other.key) {
            EXPECT_EQ(slot.player->IsPlaying(), 0);
        }
}

// --- Game options and the record --------------------------------------------------------------

TEST_F(OptionsPanel, TheRecordKeepsTheResultBitsOnlyForTheSameLevel) {
    // All cases start at level 4 with bits 5. One click on region 0 gives level 5, two give 1 and
    // three give 2, and each of these clears the bits. The two-player commands 103, 102 and 104
    // set the fourth field to 1, and command 1 leaves it 0.
    const struct {
        Game game;
        int32_t command;
        int32_t clicks; // on region 0
        TLevelRecord want;
    } cases[] = {
        {kMorris, 1, 0, {4, 5, 1, 0, 1}},    {kMorris, 103, 0, {4, 5, 1, 1, 1}},  {kMorris, 1, 1, {5, 0, 1, 0, 1}},
        {kMancala, 102, 0, {4, 5, 1, 1, 6}}, {kGomoku, 104, 0, {4, 5, 1, 1, 12}}, {kGomoku, 1, 2, {1, 0, 1, 0, 12}},
        {kMorris, 103, 3, {2, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " command " << c.command << " clicks " << c.clicks);
        // The game option is valid for its game (1, 6 or 12), so it must come back as it went in.
        TGameOptionsPanel* panel = Open(c.game, Record(4, 5, 1, c.game == kMorris ? 1 : c.game == kMancala ? 6 : 12));
        for (int32_t i = 0; i < c.clicks; ++i)
            ClickPanel(Mid(LayoutOf(c.game).levelRegions[0]));
        // The record is asked for while the panel is still open, which needs no module and leaves
        // the closing to Shut.
        EXPECT_EQ(panel->MakeOptionsRecord(c.command), c.want);
        Shut(panel);
    }
}

TEST_F(OptionsPanel, TheFirstChoicePairShowsTheRecordAndClickingTheOtherSwapsIt) {
    for (const Game game : {kMorris, kMancala, kGomoku}) {
        // The value 7 stands for any nonzero first option: it selects the first button just as 1
        // does.
        for (const int32_t first : {0, 1, 7}) {
            SCOPED_TRACE(testing::Message() << "game " << game << " first option " << first);
            TGameOptionsPanel* panel = Open(game, Record(2, 0, first, 12));
            EXPECT_EQ(Selected(*panel, 201, 2), first ? 201 : 202);
            // Index 0 is command 201 and index 1 is 202, so this picks the one not selected.
            const TOptionsChoiceLayout& other = LayoutOf(game).firstChoices[first ? 1 : 0];
            ClickPanel({other.at.x + 3, other.at.y + 3});
            EXPECT_EQ(Selected(*panel, 201, 2), other.command) << "the group clears";
            // The confirmed value is always 0 or 1, even when the record came in with 7.
            EXPECT_EQ(panel->MakeOptionsRecord(1).firstOption, first ? 0 : 1);
            ClickPanel({other.at.x + 3, other.at.y + 3});
            EXPECT_EQ(Selected(*panel, 201, 2), other.command) << "pressing the selected choice changes nothing";
            Shut(panel);
        }
    }
}

TEST_F(OptionsPanel, TheMorrisRulesChoiceIsOneWhenTheFirstButtonIsSelected) {
    // Zero selects the second button, and any other value, -1 included, selects the first.
    const struct {
        int32_t option;
        int32_t selected;
    } cases[] = {{0, 302}, {1, 301}, {2, 301}, {-1, 301}};
    for (const auto& c : cases) {
        TGameOptionsPanel* panel = Open(kMorris, Record(1, 0, 0, c.option));
        EXPECT_EQ(Selected(*panel, 301, 2), c.selected) << c.option;
        // The option is read from the buttons and not from the record, so 2 and -1 come back as 1.
        EXPECT_EQ(panel->GetGameOption(), c.selected == 301 ? 1 : 0);
        const TOptionsChoiceLayout& other = k9mmOptionsLayout.gameChoices[c.selected == 301 ? 1 : 0];
        ClickPanel({other.at.x + 3, other.at.y + 3});
        EXPECT_EQ(panel->GetGameOption(), c.selected == 301 ? 0 : 1);
        Shut(panel);
    }
}

TEST_F(OptionsPanel, MancalaSelectsTheSeedButtonOfThreeToSevenAndNoneOutsideWhichConfirmsAsThree) {
    // The command is 301 plus the seeds minus 3, so 5 seeds select 303 and 7 select 305. Outside 3
    // to 7 no button is selected, and the record then gets 3.
    const struct {
        int32_t option;
        int32_t selected; // command, -1 none
        int32_t confirmed;
    } cases[] = {{3, 301, 3}, {5, 303, 5}, {7, 305, 7}, {2, -1, 3}, {8, -1, 3}, {0, -1, 3}, {-4, -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TGameOptionsPanel* panel = Open(kMancala, Record(1, 0, 0, c.option));
        EXPECT_EQ(Selected(*panel, 301, 5), c.selected);
        EXPECT_EQ(panel->MakeOptionsRecord(1).gameOption, c.confirmed);
        // Choosing 6 seeds clears the group.
        const TOptionsChoiceLayout& six = kMancalaOptionsLayout.gameChoices[3];
        ClickPanel({six.at.x + 10, six.at.y + 10});
        // Holds for the cases that began with no selection too, so a click must work without an
        // earlier choice to clear.
        EXPECT_EQ(Selected(*panel, 301, 5), 304);
        EXPECT_EQ(panel->MakeOptionsRecord(1).gameOption, 6);
        Shut(panel);
    }
}

TEST_F(OptionsPanel, GomokusStripShowsTheBoardSizeAndAClickOnItMovesToTheNextSizeWrappingFrom18To9) {
    // The strip's cell is the size minus 9: size 12 shows cell 3 and size 18 shows cell 9.
    const struct {
        int32_t option;
        int32_t size;
        int32_t cell;
    } shown[] = {{9, 9, 0}, {12, 12, 3}, {18, 18, 9}, {13, 13, 4}};
    for (const auto& c : shown) {
        auto* panel = static_cast<TGomokuOptionsPanel*>(Open(kGomoku, Record(1, 0, 0, c.option)));
        EXPECT_EQ(panel->GetGameOption(), c.size) << c.option;
        EXPECT_EQ(panel->BoardSizeStrip()->Cell(), c.cell) << c.option;
        Shut(panel);
    }
    // Starts at 16, so that four clicks pass the top size: 17, 18, then back to 9 and on to 10.
    auto* panel = static_cast<TGomokuOptionsPanel*>(Open(kGomoku, Record(1, 0, 0, 16)));
    const TPoint strip = kGomokuOptionsLayout.boardSizeStripAt;
    std::vector<int32_t> sizes, cells;
    for (int i = 0; i < 4; ++i) {
        // Cleared before each click, so the check below sees one sound per click and not the
        // greeting.
        device.plays.clear();
        ClickPanel({strip.x + 5, strip.y + 5});
        sizes.push_back(panel->GetGameOption());
        cells.push_back(panel->BoardSizeStrip()->Cell());
        // Exactly one sound per click, so moving the slider from the strip must not add a second
        // one.
        EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kGomokuOptionsLayout.clickSound}) << "the slider's release sound";
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{17, 18, 9, 10}));
    EXPECT_EQ(cells, (std::vector<int32_t>{8, 9, 0, 1}));
    // A press on the strip released beside it changes nothing.
    Click({kPanelAt.x + strip.x + 5, kPanelAt.y + strip.y + 5}, {kPanelAt.x + strip.x + 5, kPanelAt.y + strip.y + 40});
    // Still the size left by the fourth click, since a click counts only if it is also released on
    // the strip.
    EXPECT_EQ(panel->GetGameOption(), 10);
    // Dragging the size slider's thumb to the end shows 18.
    const TRect track = panel->BoardSizeSlider()->TrackRect().Offset(panel->BoardSizeSlider()->GetRootOffset());
    const TRect thumb = panel->BoardSizeSlider()->ThumbRect().Offset(panel->BoardSizeSlider()->GetRootOffset());
    // The release lies 20 pixels beyond the track's end, so the slider has to hold the value at
    // its last stop. The thumb starts at size 10.
    Click(Mid(thumb), {track.right + 20, Mid(thumb).y});
    EXPECT_EQ(panel->GetGameOption(), 18);
    // The strip has to follow the slider as well, not just the other way round.
    EXPECT_EQ(panel->BoardSizeStrip()->Cell(), 9);
    EXPECT_EQ(panel->MakeOptionsRecord(104).gameOption, 18);
    Shut(panel);
}

// --- Keys and failures ------------------------------------------------------------------------

TEST_F(OptionsPanel, EnterAndEscFlashTheirButtonAndCloseThePanel) {
    for (const auto& [key, command] : {std::pair<uint32_t, int32_t>{13, 1}, {27, 2}}) {
        SCOPED_TRACE(key);
        TGameOptionsPanel* panel = Open(kMancala, Record(1));
        // Read before the key is sent, because the button is deleted along with the panel.
        const TPoint at = panel->FindByTag(uint32_t(command))->GetRootOffset();
        const uint32_t start = session.Now();
        // Drops what opening the panel invalidated, so that the first entry afterwards comes from
        // the key.
        root->invalidated.clear();
        Key(key);
        // The session clock has to move on by at least 150 while the key is handled, so the
        // changed look stays up for a while before the panel closes.
        EXPECT_GE(session.Now() - start, 150u) << "the flash";
        // Fatal, because the first entry is read below. The flash is expected to invalidate at
        // least twice.
        ASSERT_GE(root->invalidated.size(), 2u);
        EXPECT_EQ(root->invalidated[0].rect.left, at.x) << "the button's look changed first";
        EXPECT_EQ(root->invalidated[0].rect.top, at.y);
        EXPECT_EQ(gModalPane, nullptr) << "closed";
        // The key gives the same result as a click on its button: 1 for Enter, 2 for Esc.
        EXPECT_EQ(gModalResult, command);
        DeleteClosedModalPanes();
        // The closed panel leaves the root when DeleteClosedModalPanes runs, so this check must
        // come after that call.
        EXPECT_EQ(root->ChildCount(), 0);
    }
    // Any other key is kept from the parent and changes nothing.
    TGameOptionsPanel* panel = Open(kMancala, Record(1));
    Key('A');
    EXPECT_EQ(gModalPane, panel);
    Shut(panel);
}

TEST_F(OptionsPanel, APanelWhosePictureIsMissingIsTakenDownAndTheErrorThrownOn) {
    // The three pictures belong to the backdrop, a push button and a slider's thumb, so the
    // failure strikes different parts of the panel.
    for (const int32_t missing : {kGomokuOptionsLayout.backdropPicture, kGomokuOptionsLayout.onePlayer.picture,
                                  kGomokuOptionsLayout.levelSlider.thumbPicture}) {
        SCOPED_TRACE(missing);
        // Puts back the picture removed in the pass before, so that one is absent at a time.
        AddPanelResources(false);
        RemoveResource(kImgType, missing);
        InstallResources();
        installed = true;
        // Outside the throw check: making the panel has to work without the picture, and the error
        // comes from Present.
        TGameOptionsPanel* panel = MakePanel(kGomoku, root, Record(1));
        EXPECT_THROW(panel->Present(), CResourceException);
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(gFocusPane, nullptr);
        // The panel was deleted on the way out of Present, so it must not be passed to Shut.
        EXPECT_EQ(root->ChildCount(), 0) << "deleted";
    }
}

// --- Golden -----------------------------------------------------------------------------------

class OptionsPanelGolden : public OptionsPanel {};

TEST_F(OptionsPanelGolden, TheGomokuPanelAtLevel7With14Lines) {
    // SetUp has already added the plain pictures; clearing them first leaves just the framed set.
    resources.clear();
    AddPanelResources(true); // framed, so that every control's place shows
    // Level 7, the first first-move choice and size 14, which the strip shows as cell 5 (14 - 9).
    Open(kGomoku, Record(7, 0, 1, 14));
    panel_fixtures::UseGoldenColours();
    // The comparison answers with a text that is empty on a match, so a failure prints the reason.
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "gomoku-options-panel", panel_fixtures::Snapshot(*root)), "");
}

} // namespace

} // namespace options_panel_test
