// The sounding controls: the slider's press and release sounds around a drag, the button's click
// before its press, and the owner ticket they play under.

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/Picture.h"
#include "framework/SoundWidgets.h"
#include "framework/tests/support/PanelFixtures.h"

namespace {

using panel_fixtures::CellPicture;
using panel_fixtures::PanelTest;

constexpr int32_t kThumb = 700, kFace = 701;
constexpr int32_t kPress = 801, kRelease = 802, kClick = 803;

class SoundWidgets : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        AddPicture(kThumb, CellPicture(1, 10, 20, 40));
        // Three cells of 30 by 20 each, matching the strips of three that the buttons are built
        // with.
        AddPicture(kFace, CellPicture(3, 30, 20, 50));
        for (int32_t id : {kPress, kRelease, kClick})
            AddSound(id);
        InstallResources();
    }
    // A slider over (100, 100)-(200, 110) with stops at offsets 0 and 100 for 1 and 2.
    TSoundSlider* MakeSlider(int32_t press, int32_t release, TSoundPoolTicket* owner) {
        auto* slider =
            new TSoundSlider(101, root, {100, 100}, {100, 10}, new TPicture(kThumb), nullptr, nullptr, press, release, owner);
        // With just two stops at the ends, the value after a drag tells which end the thumb
        // snapped to.
        slider->SetStop(0, 1);
        slider->SetStop(100, 2);
        return slider;
    }
};

TEST_F(SoundWidgets, TheSliderSoundsWhenItsThumbIsTakenAndAgainWhenLetGo) {
    TSoundPoolTicket owner = NewPoolTicket();
    TSoundSlider* slider = MakeSlider(kPress, kRelease, &owner);
    const TPoint at = slider->Position();
    // The thumb is 10 by 20, so this takes it in the middle.
    root->HandleButtonDown({at.x + 5, at.y + 10, 1});
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kPress}) << "the press sound as the thumb is taken";
    root->HandleMouseMove({at.x + 80, at.y + 10, 1});
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kPress}) << "dragging is silent";
    // Taken at 5 and let go at 95, the thumb has moved 90, which is nearer to the stop at 100 than
    // to the one at 0, hence the value 2 below.
    root->HandleButtonUp({at.x + 95, at.y + 10, 0});
    EXPECT_EQ(PlayedIds(), (std::vector<int32_t>{kPress, kRelease}));
    EXPECT_EQ(slider->GetValue(), 2) << "the slider still drags and snaps";
    // Both played on the channel the owner's ticket holds.
    ASSERT_EQ(device.plays.size(), 2u);
    EXPECT_EQ(device.plays[0].channel, ChannelOf(owner));
    EXPECT_EQ(device.plays[1].channel, ChannelOf(owner));
}

TEST_F(SoundWidgets, ASoundIdOfZeroPlaysNothingAndNoOwnerIsNeeded) {
    // A press sound of 0 and no owner, but a real release sound: one click then shows that the
    // silent press doesn't hold back the release.
    TSoundSlider* slider = MakeSlider(0, kRelease, nullptr);
    const TPoint at = slider->Position();
    Click({at.x + 5, at.y + 10});
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kRelease});
    // Called directly as well, so the silence is shown to lie in the method and not in how the
    // mouse reaches it. The list stays as it was.
    slider->PlayPressSound();
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kRelease});
}

TEST_F(SoundWidgets, TheButtonClicksBeforeItsPressAndStillSendsItsCommand) {
    // Stands in as the button's parent and records each command in order, so that a missing,
    // doubled or wrong command shows in the list.
    struct Host : TContainerPane {
        using TContainerPane::TContainerPane;
        int32_t OnCommand(int32_t id, int32_t) override {
            commands.push_back(id);
            return 1;
        }
        std::vector<int32_t> commands;
    };
    auto* host = new Host(0, root, {0, 0, 640, 480}, nullptr);
    TSoundPoolTicket owner = NewPoolTicket();
    // With an empty size the button takes 30 by 20 from its strip, so from (50, 60) it reaches
    // (80, 80).
    auto* button = new TSoundButton(7, host, {50, 60}, kZeroExtent, new TCellStrip(3, kFace), kPushButton, kClick, &owner);
    EXPECT_TRUE(button->Rect() == TRect(50, 60, 80, 80)) << "an empty size takes one cell's";
    // Press and release are sent apart, so the sound and the pressed state can be checked while
    // the button is still held.
    root->HandleButtonDown({55, 65, 1});
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kClick});
    EXPECT_EQ(button->State(), 1) << "then the picture button's press";
    EXPECT_EQ(device.plays[0].channel, ChannelOf(owner));
    root->HandleButtonUp({55, 65, 0});
    EXPECT_EQ(host->commands, std::vector<int32_t>{7});
    EXPECT_EQ(button->State(), 0);

    // Starts at x 100, clear of the first button, which ends at 80, so the click at (105, 65)
    // reaches this one alone. The played list still holds the first button's click and must not
    // grow, while the command arrives as usual.
    auto* silent = new TSoundButton(8, host, {100, 60}, kZeroExtent, new TCellStrip(3, kFace), kPushButton, 0, &owner);
    Click({105, 65});
    EXPECT_EQ(PlayedIds(), std::vector<int32_t>{kClick}) << "sound 0 is no sound";
    EXPECT_EQ(host->commands, (std::vector<int32_t>{7, 8}));
    (void)silent;
}

} // namespace
