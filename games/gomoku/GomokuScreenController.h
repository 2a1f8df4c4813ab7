#pragma once
// The Gomoku play pane with its drawn scene: a click is turned into the slot under it by the
// scene's hit test; a legal child move starts a stone the child carries with the mouse, and its
// drop plays the move there (or is reported as refused and the stone goes).
// Main thread only.

#include <memory>

#include "games/gomoku/GomokuDrawnScene.h"
#include "games/gomoku/GomokuScene.h"

class TGomokuScreenController : public TGomokuInputController {
public:
    TGomokuScreenController(TPane* parent, TGameModule* module) : TGomokuInputController(parent, module) {}

    // The slot under the point, then the click's handling. Always 1.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // The child let go of the carried stone at the point: the move is played there, or the board
    // hears a refused move and the stone goes. Whether the stone was kept.
    bool DropStone(TGomokuGamePiece* stone, TPoint point);

    TGomokuDrawnScene* DrawnScene() const { return static_cast<TGomokuDrawnScene*>(Scene()); }

protected:
    std::unique_ptr<TGomokuScene> MakeScene(int32_t levelGroup, int32_t size, TBitmapLayer* boardLayer,
                                            TBitmapLayer* stoneLayer) override;
    void BeginChildStone(const TGomokuSlot& slot, const TMouseEvent& event, int16_t player) override;
    void DiscardChildStone() override;
    bool PutChildStone(const TGomokuSlot& slot, int16_t player) override;

private:
    TGomokuGamePiece* mDropping = nullptr; // the stone being dropped, during DropStone
};
