#include "framework/MoveHistory.h"

void TMoveHistory::AttachButtons(TPane* bar) {
    mUndoButton.Reset(bar ? bar->FindByTag(kUndoButtonCommand) : nullptr);
    mRedoButton.Reset(bar ? bar->FindByTag(kRedoButtonCommand) : nullptr);
    UpdateButtons(0);
}
