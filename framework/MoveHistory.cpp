/*
 * Turns the emptiness of the undo and redo lists into the disabled state of two bar buttons.
 */
#include "framework/MoveHistory.h"

#include "framework/ButtonBar.h"

void TMoveHistory::AttachButtons(TPane* bar) {
    mUndoButton.Reset(bar ? bar->FindByTag(kUndoButtonCommand) : nullptr);
    mRedoButton.Reset(bar ? bar->FindByTag(kRedoButtonCommand) : nullptr);
    UpdateButtons(0);
}

void TMoveHistory::ShowButtons(bool active, bool undoEmpty, bool redoEmpty, int32_t redraw) {
    auto show = [&](TPane* pane, bool greyed) {
        // A missing button casts to null and is skipped, so a bar without them does no harm.
        if (auto* button = dynamic_cast<TGameButton*>(pane))
            button->SetDisabled(active && greyed, redraw != 0);
    };
    show(UndoButton(), undoEmpty);
    show(RedoButton(), redoEmpty);
}
