/*
 * Joins mouse input to the drawn scene: a press becomes a slot through the scene's hit test, and a
 * carried stone comes back through DropStone. DropStone keeps the stone in mDropping while
 * OnStoneDropped runs, because PutChildStone and DiscardChildStone receive no stone argument and
 * take it from there.
 */
#include "games/gomoku/GomokuScreenController.h"

int32_t TGomokuScreenController::OnButtonDown(const TMouseEvent& event) {
    TGomokuDrawnScene* scene = DrawnScene();
    return OnSlotClicked(scene ? scene->HitTest(event.Point()) : TGomokuSlot::None(), event);
}

std::unique_ptr<TGomokuScene> TGomokuScreenController::MakeScene(int32_t levelGroup, int32_t size, TBitmapLayer* boardLayer,
                                                                 TBitmapLayer* stoneLayer) {
    return MakeGomokuDrawnScene(levelGroup, size, boardLayer, stoneLayer, this);
}

void TGomokuScreenController::BeginChildStone(const TGomokuSlot&, const TMouseEvent& event, int16_t player) {
    if (TGomokuDrawnScene* scene = DrawnScene())
        scene->BeginDrag(event, player);
}

bool TGomokuScreenController::DropStone(TGomokuGamePiece* stone, TPoint point) {
    TGomokuDrawnScene* scene = DrawnScene();
    // Only the stone the scene holds as dragged may play a move; a different one is handed back
    // for discarding and reported as not kept.
    if (!scene || stone != scene->DraggedStone()) {
        if (scene)
            scene->DiscardDraggedStone(stone);
        return false;
    }
    mDropping = stone;
    const bool kept = OnStoneDropped(scene->HitTest(point));
    mDropping = nullptr;
    return kept;
}

void TGomokuScreenController::DiscardChildStone() {
    if (TGomokuDrawnScene* scene = DrawnScene())
        scene->DiscardDraggedStone(mDropping);
    mDropping = nullptr;
}

bool TGomokuScreenController::PutChildStone(const TGomokuSlot& slot, int16_t) {
    TGomokuDrawnScene* scene = DrawnScene();
    TGomokuGamePiece* stone = mDropping;
    // Cleared first, so a later discard cannot reach a stone already put on the board.
    mDropping = nullptr;
    return scene && scene->PutDraggedStone(stone, slot);
}
