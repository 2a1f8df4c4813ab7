#pragma once
// The drawn Gomoku board of one level group and one board size: the board picture, where every
// intersection lies on the screen, one stone sprite per occupied intersection, the slot
// highlighter and the board's idle sounds. TGomokuScene1to5, TGomokuScene6to8 and
// TGomokuScene9to10 differ in their pictures, origins and stone classes (GomokuSceneResources.h).
//
// Contract (beyond TGomokuScene's)
// - Geometry: pitch = cell + 2; click tolerance = ceil(pitch / 2); column x has its centre at
//   origin.x + floor(cell / 2) + x * pitch, row y likewise. A size outside 9..18 has no geometry
//   and no slot is ever hit.
// - Every stone is owned by the scene and deleted once: while on the board through the grid; from
//   the moment its removal starts through the list of leaving stones (it leaves the grid then);
//   while the child carries it as the dragged stone.
// - A placement on an occupied or missing slot is refused and traced; its behaviour still
//   completes.
// - The constructor registers the group's pictures with the module (preloaded batch and locked
//   list) and replaces what an earlier scene registered.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "entities/RandomSoundScheduler.h"
#include "games/gomoku/GomokuScene.h"
#include "games/gomoku/GomokuSlotHighlighter.h"
#include "games/gomoku/GomokuStone.h"

class TSprite;
struct TMouseEvent;

class TGomokuDrawnScene : public TGomokuScene {
public:
    // group: 0 (levels 1-5), 1 (6-8), 2 (9-10).
    TGomokuDrawnScene(int32_t group, int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer,
                      TGomokuInputController* controller);
    // Deletes the markers and every stone without reporting.
    ~TGomokuDrawnScene() override;

    void Reset() override;
    void PlaceStone(int32_t player, const TGomokuSlot& slot, int32_t behaviorId, int32_t animate) override;
    void RemoveStone(const TGomokuSlot& slot) override;
    void ClearStones(int32_t behaviorId, int32_t animate) override;
    void HighlightStone(int32_t behaviorId, const TGomokuSlot& slot, int32_t duration) override;
    void HighlightSlots(const TGomokuSlotList* list, int32_t behaviorId, int32_t duration) override;
    bool FinishAllStoneAnimations() override;
    void RunIdleSounds(uint32_t now) override;
    void RestartIdleSounds() override;
    int32_t StoneAt(int32_t x, int32_t y) const override;

    // The slot under the point: the first column and the first row within the tolerance; the
    // no-slot value (28, 28) when either has none.
    TGomokuSlot HitTest(TPoint point) const;
    TPoint SlotToPoint(int32_t x, int32_t y) const;
    // A stone of the player's kind follows the mouse from the point.
    void BeginDrag(const TMouseEvent& press, int32_t player);
    // The carried stone is entered at the slot's centre; false (and the stone deleted) when the
    // slot is missing or taken.
    bool PutDraggedStone(TGomokuGamePiece* stone, const TGomokuSlot& slot);
    // The carried stone goes without a move.
    void DiscardDraggedStone(TGomokuGamePiece* stone);
    // A stone of the kind centred on the point; fromHand: an opponent's stone placed by a behaviour
    // in a one-player game (at levels 6-8 it flies from the Geisha's hand).
    virtual std::unique_ptr<TGomokuGamePiece> MakeStone(int32_t kind, TPoint centre, bool fromHand) = 0;

    // The behaviour the running animations complete (the highlighter sets it).
    void SetDeferredBehavior(int32_t behaviorId) { SetDeferred(behaviorId); }

    int32_t Group() const { return mGroup; }
    int32_t Pitch() const { return mPitch; }
    int32_t Tolerance() const { return mTolerance; }
    int32_t BoardPicture() const { return mBoardPicture; }
    TBitmapLayer* StoneLayer() const { return mStoneLayer; }
    TGomokuGamePiece* StoneOn(int32_t x, int32_t y) const;
    TGomokuGamePiece* DraggedStone() const { return mDragged.get(); }
    size_t LeavingCount() const { return mLeaving.size(); }
    TGomokuSlotHighlighter& Highlighter() { return *mHighlighter; }
    TRandomSoundScheduler* IdleSounds() { return mIdleSounds.get(); }
    // Whether the board shows each listed id (for the tests): the registered pictures.
    const std::vector<int32_t>& RegisteredPictures() const { return mRegistered; }

protected:
    // The board picture and geometry of the group and size; the idle sounds when asked.
    void Build(bool idleSounds);

private:
    bool OnBoard(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Size() && y < Size() && x < 18 && y < 18; }
    std::unique_ptr<TGomokuGamePiece>& Cell(int32_t x, int32_t y) { return mGrid[size_t(x * 18 + y)]; }
    void RegisterPictures();
    // Counts one animation and ends it at once.
    void CompleteAtOnce();

    int32_t mGroup;
    int16_t mColumns[18] = {};
    int16_t mRows[18] = {};
    int16_t mPitch = 0;
    int16_t mTolerance = 0;
    std::unique_ptr<TGomokuGamePiece> mGrid[18 * 18];
    std::vector<std::unique_ptr<TGomokuGamePiece>> mLeaving;
    std::unique_ptr<TGomokuGamePiece> mDragged;
    TBitmapLayer* mBoardLayer;
    TBitmapLayer* mStoneLayer;
    std::unique_ptr<TSprite> mBoard;
    int32_t mBoardPicture = 0;
    std::unique_ptr<TGomokuSlotHighlighter> mHighlighter;
    std::unique_ptr<TRandomSoundScheduler> mIdleSounds;
    std::vector<int32_t> mRegistered;
};

class TGomokuScene1to5 : public TGomokuDrawnScene {
public:
    TGomokuScene1to5(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer, TGomokuInputController* controller);
    std::unique_ptr<TGomokuGamePiece> MakeStone(int32_t kind, TPoint centre, bool fromHand) override;
};

class TGomokuScene6to8 : public TGomokuDrawnScene {
public:
    TGomokuScene6to8(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer, TGomokuInputController* controller);
    std::unique_ptr<TGomokuGamePiece> MakeStone(int32_t kind, TPoint centre, bool fromHand) override;
    // Where the Geisha's hand is for the animation she plays now: (424, 261) when there is no
    // Geisha, (0, 0) for an animation that places nothing.
    TPoint GeishaHand() const;
};

class TGomokuScene9to10 : public TGomokuDrawnScene {
public:
    TGomokuScene9to10(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer, TGomokuInputController* controller);
    std::unique_ptr<TGomokuGamePiece> MakeStone(int32_t kind, TPoint centre, bool fromHand) override;
};

// The scene of the level group (1, 6 or 9) and size; null for another group.
std::unique_ptr<TGomokuDrawnScene> MakeGomokuDrawnScene(int32_t levelGroup, int32_t size, TBitmapLayer* boardLayer,
                                                        TBitmapLayer* stoneLayer, TGomokuInputController* controller);
