#pragma once
// The undo and redo histories' base, owned by the game's board and driven by the bar's undo (13004)
// and redo (13003) buttons. Each game's history keeps its moves, writes them with the board's part
// of the saved game and brings the two buttons' looks up to date.
// Main thread only.

#include <cstdint>

#include "engine/stage/Pane.h"

class TGameStreamReader;
class TGameStreamWriter;

inline constexpr uint32_t kUndoButtonCommand = 13004;
inline constexpr uint32_t kRedoButtonCommand = 13003;

class TMoveHistory {
public:
    TMoveHistory() = default;
    TMoveHistory(const TMoveHistory&) = delete; // holds the buttons' addresses
    TMoveHistory& operator=(const TMoveHistory&) = delete;
    virtual ~TMoveHistory() = default;

    // Takes the last move back / replays the next one; answers the new current player. `isComputer`
    // tells whether the current player is the computer.
    virtual int16_t Undo(int16_t currentPlayer, int32_t isComputer) = 0;
    virtual int16_t Redo(int16_t currentPlayer, int32_t isComputer) = 0;
    // The history's part of the saved game.
    virtual void Load(TGameStreamReader& reader) = 0;
    virtual void Save(TGameStreamWriter& writer) = 0;
    // Brings the two buttons' states up to date (redraw: at once).
    virtual void UpdateButtons(int32_t redraw) = 0;

    // Keeps the child panes with tags 13004 and 13003 of the pane (the button bar) as the undo and
    // redo buttons (null when missing), then UpdateButtons(0).
    void AttachButtons(TPane* bar);
    // The bar's buttons (TButtonBarButton), or null (also once the pane tree deleted them).
    TPane* UndoButton() const { return mUndoButton.Get(); }
    TPane* RedoButton() const { return mRedoButton.Get(); }

protected:
    // The two buttons' looks: while the history is active a button is greyed when its list is
    // empty; an inactive history shows both as usable (redraw: at once).
    void ShowButtons(bool active, bool undoEmpty, bool redoEmpty, int32_t redraw);

private:
    TPaneRef mUndoButton;
    TPaneRef mRedoButton;
};
