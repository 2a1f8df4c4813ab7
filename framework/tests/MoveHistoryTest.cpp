// The move history base finds the bar's undo and redo buttons by their command ids, brings them
// up to date at once, and forgets them when the pane tree deletes them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/stage/Pane.h"
#include "framework/MoveHistory.h"

namespace {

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
    auto bar = std::make_unique<TContainerPane>('BtnB', nullptr, TRect(0, 0, 60, 240), nullptr);
    auto* leave = new TPane(13005, bar.get(), TRect(10, 27, 49, 64), nullptr);
    auto* undo = new TPane(kUndoButtonCommand, bar.get(), TRect(10, 150, 30, 187), nullptr);
    auto* redo = new TPane(kRedoButtonCommand, bar.get(), TRect(30, 150, 49, 187), nullptr);
    RecordingHistory history;
    history.AttachButtons(bar.get());
    EXPECT_EQ(history.UndoButton(), undo);
    EXPECT_EQ(history.RedoButton(), redo);
    EXPECT_NE(history.UndoButton(), leave);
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
    history.AttachButtons(nullptr);
    EXPECT_EQ(history.updates, (std::vector<int32_t>{0, 0}));
}

} // namespace
