// The save prompts: each variant's pictures and places against the pane tree it builds, the key
// table with the button each key flashes, clicks on the buttons, a missing picture, and a golden
// picture of one prompt.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/SaveGamePrompt.h"
#include "framework/tests/support/ModalSteps.h"
#include "framework/tests/support/PanelFixtures.h"
#include "platform/testing/ImageCompare.h"

namespace {

using panel_fixtures::CellPicture;
using panel_fixtures::PanelTest;

// Ties the index given to MakeSaveGamePrompt to the layout its prompt must show. The pairs are
// written out by hand, so a prompt built from another variant's layout fails the checks on
// pictures and places.
struct Variant {
    int32_t gameIndex;
    const TSavePromptLayout* layout;
};
const Variant kVariants[] = {{0, &k9mmSavePromptLayout}, {1, &kMancalaSavePromptLayout}, {2, &kGomokuSavePromptLayout}};

class SaveGamePrompt : public PanelTest {
protected:
    // Adds the pictures but leaves InstallResources to each test, so that a test can first take a
    // picture out or add it again with another look.
    void SetUp() override {
        PanelTest::SetUp();
        // The step queue is global and its steps capture a test's locals by reference. It is
        // emptied before and after each test, so that steps left over from a test that ended early
        // don't run in the next one.
        gModalSteps.clear();
        // Each variant gets its own ten: 10 to 13, 20 to 23 and 30 to 33, so no two pictures share
        // a colour. The three button sizes differ as well, which lets a size check tell which
        // picture a button took.
        uint8_t colour = 10;
        for (const Variant& v : kVariants) {
            AddPicture(v.layout->backdropPicture, CellPicture(1, 400, 150, colour));
            AddPicture(v.layout->stay.picture, CellPicture(1, 90, 40, uint8_t(colour + 1)));
            AddPicture(v.layout->leave.picture, CellPicture(1, 80, 44, uint8_t(colour + 2)));
            AddPicture(v.layout->save.picture, CellPicture(1, 70, 48, uint8_t(colour + 3)));
            colour = uint8_t(colour + 10);
        }
    }
    void TearDown() override {
        gModalSteps.clear();
        PanelTest::TearDown();
    }
    // The rectangles the flashes of the prompt's buttons invalidated, in root coordinates: each
    // flash shows the pressed look and the look before, 150 ms apart.
    std::vector<TRect> Flashed() const {
        std::vector<TRect> rects;
        const auto& all = root->invalidated;
        // Looks only at neighbouring entries: the same rectangle at 0 ms and again at 150 ms gives
        // one flash, while two repaints closer together give none. Writing i + 1 < size rather
        // than i < size - 1 keeps an empty list from wrapping round to a huge bound.
        for (size_t i = 0; i + 1 < all.size(); ++i)
            if (all[i].rect == all[i + 1].rect && all[i + 1].ms - all[i].ms >= 150)
                rects.push_back(all[i].rect);
        return rects;
    }
    // As a member it is in place before SetUp and until after TearDown, so each RunModal in a test
    // takes its messages from the queued steps.
    ScopedModalMessagePump pump{&RunModalStep};
    // Adds the pane's size to its offset from the root. A button's own Position can't be compared
    // with the root's invalidated rectangles, which are in root coordinates.
    static TRect RectOf(const TPane* pane) {
        const TPoint at = pane->GetRootOffset();
        return {at.x, at.y, at.x + pane->GetSize().x, at.y + pane->GetSize().y};
    }
};

TEST_F(SaveGamePrompt, EachVariantShowsItsPicturesAtItsPlacesInTheOrderStayLeaveSave) {
    InstallResources();
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.gameIndex);
        TSaveGamePrompt* prompt = MakeSaveGamePrompt(v.gameIndex, root, nullptr);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->OkId(), kSavePromptSave) << "Enter";
        EXPECT_EQ(prompt->CancelId(), kSavePromptStay) << "Esc";
        prompt->Open();
        ASSERT_EQ(gModalPane, prompt);
        // 400 by 150 centred in 640 by 480: (640 - 400) / 2 = 120 and (480 - 150) / 2 = 165, which
        // puts the far corner at (520, 315).
        EXPECT_TRUE(prompt->Rect() == TRect(120, 165, 520, 315)) << "as large as its backdrop, centred";
        ASSERT_EQ(prompt->ChildCount(), 3);
        // The row order is the expected child order, and the sizes repeat those of the pictures
        // added in SetUp.
        const struct {
            int32_t command;
            TSavePromptButtonLayout spec;
            TExtent size;
        } want[] = {{kSavePromptStay, v.layout->stay, {90, 40}},
                    {kSavePromptLeave, v.layout->leave, {80, 44}},
                    {kSavePromptSave, v.layout->save, {70, 48}}};
        for (int32_t i = 0; i < 3; ++i) {
            auto* button = dynamic_cast<TPictureButtonPane*>(prompt->ChildAtIndex(i));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(int32_t(button->Tag()), want[i].command);
            EXPECT_EQ(button, prompt->Button(want[i].command));
            EXPECT_TRUE(button->Position() == want[i].spec.at) << i;
            EXPECT_TRUE(button->GetSize() == want[i].size) << "the picture's own size";
            EXPECT_EQ(button->Face()->Picture()->Width(), want[i].size.x);
            EXPECT_EQ(button->Kind(), kPushButton);
        }
        // Closed and cleared away before the next round, which expects its own prompt in
        // gModalPane. The pointer must not be used after this.
        prompt->Close();
        DeleteClosedModalPanes();
    }
    // The variants differ only in pictures and places.
    EXPECT_EQ(kMancalaSavePromptLayout.leave.picture, 22078);
    EXPECT_TRUE(kGomokuSavePromptLayout.save.at == TPoint(300, 93));
    // One past the last variant: an unknown index gives no prompt rather than a default one.
    EXPECT_EQ(MakeSaveGamePrompt(3, root, nullptr), nullptr);
}

TEST_F(SaveGamePrompt, EachKeyFlashesItsButtonAndAnswersItsCommand) {
    InstallResources();
    // Keys that should do nothing stand before one that answers, because the run needs an answer
    // to end. If X flashed a button, the list of flashes would be longer than one; if it answered,
    // the result would be wrong.
    const struct {
        std::vector<uint32_t> keys;
        int32_t answer;
    } cases[] = {
        {{'D'}, kSavePromptLeave},
        {{'S'}, kSavePromptSave},
        {{13}, kSavePromptSave},
        {{27}, kSavePromptStay},
        {{'X', 'Q', 27}, kSavePromptStay},
        {{' ', 'D'}, kSavePromptLeave},
        // A lower-case letter arrives as its capital's key; the codes of 'd' and 's' are the
        // keypad's 4 and F4, which answer nothing.
        {{0x64, 0x73, 27}, kSavePromptStay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // The root is shared by all the cases, so the flashes of the case before are dropped
        // first.
        root->invalidated.clear();
        TSaveGamePrompt* prompt = MakeSaveGamePrompt(1, root, nullptr);
        TRect flashed;
        // Queued ahead of the keys, so the rectangle is taken while the prompt is open and before
        // an answer ends it. After RunModal the button can no longer be relied on.
        gModalSteps.push_back([&] { flashed = RectOf(prompt->Button(c.answer)); });
        for (const uint32_t key : c.keys)
            gModalSteps.push_back([this, key] { Key(key); });
        EXPECT_EQ(prompt->RunModal(), c.answer);
        EXPECT_EQ(gModalPane, nullptr);
        EXPECT_EQ(Flashed(), std::vector<TRect>{flashed}) << "only the answer's button flashed, once";
    }
}

TEST_F(SaveGamePrompt, AClickOnAButtonAnswersItsCommandWithoutAFlash) {
    InstallResources();
    for (const int32_t command : {kSavePromptLeave, kSavePromptSave, kSavePromptStay}) {
        TSaveGamePrompt* prompt = MakeSaveGamePrompt(2, root, nullptr);
        // The steps run inside RunModal, while the locals they refer to still exist. Clearing just
        // before the click leaves out the repaints made when the prompt opened.
        gModalSteps.push_back([&] {
            const TRect r = RectOf(prompt->Button(command));
            root->invalidated.clear();
            Click({r.left + 5, r.top + 5});
        });
        EXPECT_EQ(prompt->RunModal(), command);
        EXPECT_TRUE(Flashed().empty());
    }
}

TEST_F(SaveGamePrompt, AMissingButtonPictureEndsTheRunWithAnswerThreeAndLeavesNothingBehind) {
    // Taken out before InstallResources, so the prompt has its backdrop and two of its three
    // button pictures.
    RemoveResource(kImgType, k9mmSavePromptLayout.leave.picture);
    InstallResources();
    TSaveGamePrompt* prompt = MakeSaveGamePrompt(0, root, nullptr);
    // No step is queued, so the run must end by itself, without a key or a click.
    EXPECT_EQ(prompt->RunModal(), kModalQuitResult);
    EXPECT_EQ(gModalPane, nullptr);
    EXPECT_EQ(gFocusPane, nullptr);
    EXPECT_EQ(root->ChildCount(), 0);
}

// A fixture of its own puts the golden test in a separate suite, which a test filter can pick or
// leave out.
class SaveGamePromptGolden : public SaveGamePrompt {};

TEST_F(SaveGamePromptGolden, TheMancalaPromptOverItsHost) {
    // Framed pictures, so that each button's place shows against the backdrop.
    const TSavePromptLayout& layout = kMancalaSavePromptLayout;
    AddPicture(layout.backdropPicture, CellPicture(1, 400, 150, 60, true));
    AddPicture(layout.stay.picture, CellPicture(1, 90, 40, 120, true));
    AddPicture(layout.leave.picture, CellPicture(1, 80, 44, 150, true));
    AddPicture(layout.save.picture, CellPicture(1, 70, 48, 180, true));
    InstallResources();
    // Open, not RunModal: it returns with the prompt still showing, so the picture can be taken
    // without a message loop.
    MakeSaveGamePrompt(1, root, nullptr)->Open();
    panel_fixtures::UseGoldenColours();
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "mancala-save-prompt", panel_fixtures::Snapshot(*root)), "");
}

} // namespace
