// The move history base finds the bar's undo and redo buttons by their command ids, brings them
// up to date at once, forgets them when the pane tree deletes them, and greys them by its lists.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/stage/Pane.h"
#include "framework/ButtonBar.h"
#include "framework/MoveHistory.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace {

// Runs the move history base with stub moves, so that its handling of the bar's buttons can be
// tested without a real game. AttachButtons is given a pane tree, and UndoButton and RedoButton
// then show what it found. The stub logs the redraw argument of every UpdateButtons call, which
// shows when the base asks for an update. A derived stub passes flags set by the test to
// ShowButtons instead, so the greying can be read off real game buttons.
class RecordingHistory : public TMoveHistory {
public:
    int16_t Undo(int16_t currentPlayer, int32_t) override { return currentPlayer; }
    int16_t Redo(int16_t currentPlayer, int32_t) override { return currentPlayer; }
    void Load(TGameStreamReader&) override {}
    void Save(TGameStreamWriter&) override {}
    void UpdateButtons(int32_t redraw) override { updates.push_back(redraw); }
    std::vector<int32_t> updates;
};

TEST(MoveHistory, AttachButtonsKeepsTheUndoAndRedoButtonsAndUpdatesThemWithoutRedraw) {
    // Made on the heap so that the test can end the bar while the history is still alive.
    auto bar = std::make_unique<TContainerPane>('BtnB', nullptr, TRect(0, 0, 60, 240), nullptr);
    // Comes first in the bar with another command id, so a search by position instead of id would
    // pick it.
    auto* leave = new TPane(13005, bar.get(), TRect(10, 27, 49, 64), nullptr);
    auto* undo = new TPane(kUndoButtonCommand, bar.get(), TRect(10, 150, 30, 187), nullptr);
    auto* redo = new TPane(kRedoButtonCommand, bar.get(), TRect(30, 150, 49, 187), nullptr);
    RecordingHistory history;
    history.AttachButtons(bar.get());
    EXPECT_EQ(history.UndoButton(), undo);
    EXPECT_EQ(history.RedoButton(), redo);
    EXPECT_NE(history.UndoButton(), leave);
    // Exactly one entry, 0: attaching asked for one update and passed no redraw.
    EXPECT_EQ(history.updates, std::vector<int32_t>{0});

    bar.reset();
    EXPECT_EQ(history.UndoButton(), nullptr);
    EXPECT_EQ(history.RedoButton(), nullptr);
}

TEST(MoveHistory, APaneWithoutTheButtonsLeavesBothNull) {
    TContainerPane bar('BtnB', nullptr, TRect(0, 0, 60, 240), nullptr);
    RecordingHistory history;
    history.AttachButtons(&bar);
    EXPECT_EQ(history.UndoButton(), nullptr);
    EXPECT_EQ(history.RedoButton(), nullptr);
    // A null pane is accepted and still leads to an update, hence the second 0 in the log.
    history.AttachButtons(nullptr);
    EXPECT_EQ(history.updates, (std::vector<int32_t>{0, 0}));
}

// A history whose lists' emptiness and active flag the test sets.
class ListsHistory : public RecordingHistory {
public:
    // Replaces the logging override, so updates stays empty in this class.
    void UpdateButtons(int32_t redraw) override { ShowButtons(active, undoEmpty, redoEmpty, redraw); }
    bool active = true;
    bool undoEmpty = true;
    bool redoEmpty = true;
};

TEST(MoveHistory, AnActiveHistoryGreysTheButtonOfAnEmptyListAndAnInactiveOneNeither) {
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    constexpr int32_t kPicture = 16004;
    framework_testing::InstallPictures({{{kImgType, kPicture}, framework_testing::ButtonPicture(kPicture, 20, 37)}});
    TContainerPane bar('BtnB', nullptr, TRect(0, 0, 60, 240), nullptr);
    auto* undo = new TGameButton(kUndoButtonCommand, &bar, TRect(10, 150, 30, 187), kPicture);
    auto* redo = new TGameButton(kRedoButtonCommand, &bar, TRect(30, 150, 50, 187), kPicture);
    const struct {
        const char* name;
        bool active, undoEmpty, redoEmpty;
        bool undoGreyed, redoGreyed;
    } cases[] = {
        {"both lists empty", true, true, true, true, true},
        {"a move to take back", true, false, true, false, true},
        {"a move to replay", true, true, false, true, false},
        {"inactive, both empty", false, true, true, false, false},
    };
    ListsHistory history;
    history.AttachButtons(&bar);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        history.active = c.active;
        history.undoEmpty = c.undoEmpty;
        history.redoEmpty = c.redoEmpty;
        // The buttons keep their state between cases. The last case therefore also shows that an
        // inactive history lifts the grey which the third case left on undo.
        history.UpdateButtons(0);
        EXPECT_EQ(undo->IsDisabled(), c.undoGreyed);
        EXPECT_EQ(redo->IsDisabled(), c.redoGreyed);
    }
}

} // namespace
