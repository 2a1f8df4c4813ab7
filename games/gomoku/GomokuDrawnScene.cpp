/*
 * Shows the Gomoku board and its stones in one of three looks, chosen by a group index of 0, 1 or
 * 2 into the resource tables. Build turns the group and board size into slot centres, which
 * HitTest and SlotToPoint use in opposite directions. A stone is owned by one place at a time:
 * mDragged while the child holds it, mGrid once placed, mLeaving while its removal plays.
 * Operations that animate record the behaviour with SetDeferred and count their animations, so the
 * behaviour completes when the counted ones have ended. Subclasses supply MakeStone and must call
 * Build from their constructors.
 */
#include "games/gomoku/GomokuDrawnScene.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/stage/Layer.h"
#include "entities/VIN.h"
#include "entities/VINAnimPane.h"
#include "framework/GameModule.h"
#include "framework/LevelRecord.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

namespace gomoku_drawn_scene {

// Opponent's frames are preloaded only when they will be seen: one player, animations on.
bool ShowsOpponentFrames(TGomokuInputController* controller) {
    TGameModule* module = controller ? controller->Module() : nullptr;
    const TLevelRecord* record = module ? module->GetLevelRecord() : nullptr;
    return record && !record->twoPlayer && !record->firstOption;
}

// A missing module or record counts as one player here, whereas ShowsOpponentFrames answers false
// for it.
bool OnePlayer(TGomokuInputController* controller) {
    TGameModule* module = controller ? controller->Module() : nullptr;
    const TLevelRecord* record = module ? module->GetLevelRecord() : nullptr;
    return !record || !record->twoPlayer;
}

} // namespace gomoku_drawn_scene

// Only the highlighter is made here, with its marker size fixed by the line count. The board
// sprite and slot centres wait for Build.
TGomokuDrawnScene::TGomokuDrawnScene(int32_t group, int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer,
                                     TGomokuInputController* controller)
        : TGomokuScene(size, controller), mGroup(group), mBoardLayer(boardLayer), mStoneLayer(stoneLayer),
          mHighlighter(std::make_unique<TGomokuSlotHighlighter>(*this, size <= kGomokuLargeMarkerMaxLines)) {}

// The highlighter and the stones were given a reference to this scene, so they are destroyed
// first, while its members still exist. The board sprite goes last.
TGomokuDrawnScene::~TGomokuDrawnScene() {
    mHighlighter.reset();
    mDragged.reset();
    mLeaving.clear();
    for (auto& stone : mGrid)
        stone.reset();
    mIdleSounds.reset();
    mBoard.reset();
}

// A size outside the table's range gets no board sprite and no centres, but sounds and pictures
// are still set up.
void TGomokuDrawnScene::Build(bool idleSounds) {
    const int32_t n = Size();
    if (n >= kGomokuSmallestBoard && n <= kGomokuLargestBoard) {
        const TGomokuBoardGeometry& geometry = kGomokuBoardGeometry[n - kGomokuSmallestBoard];
        const TPoint origin = geometry.origin[mGroup];
        // For a cell of 20 the pitch is 22, the tolerance 11 and the half cell 10, so an origin at
        // 100 puts the centres at 110, 132, 154. Rounding the tolerance up leaves no gap between
        // neighbouring slots when the pitch is odd.
        mPitch = int16_t(geometry.cell + 2);
        mTolerance = int16_t((mPitch + 1) / 2);
        const int32_t half = geometry.cell / 2;
        for (int32_t i = 0; i < n; ++i) {
            mColumns[i] = int16_t(origin.x + half + i * mPitch);
            mRows[i] = int16_t(origin.y + half + i * mPitch);
        }
        // Each group's board pictures are numbered consecutively by size, starting with the
        // smallest board.
        mBoardPicture = kGomokuBoardPictureBase[mGroup] + n - kGomokuSmallestBoard;
        mBoard = std::make_unique<TSprite>(mBoardLayer);
        mBoard->SetPictureAt(mBoardPicture, origin.x, origin.y);
    }
    if (idleSounds) {
        try {
            mIdleSounds = std::make_unique<TRandomSoundScheduler>();
            for (const TGomokuIdleSound& sound : kGomokuIdleSounds)
                mIdleSounds->AddSound(sound.id, sound.minimumMs, sound.maximumMs, false);
        } catch (CException& error) {
            // A machine without a free sound channel plays no idle sounds.
            platform::DebugPrint("TGomokuScene: no idle sounds: %s", error.what());
            // The failure may come after some sounds were added, so the partly filled scheduler is
            // dropped; the polling methods test for null.
            mIdleSounds.reset();
        }
    }
    RegisterPictures();
}

void TGomokuDrawnScene::RegisterPictures() {
    mRegistered.clear();
    // Each range is given by its first id and spans ten: 500 would stand for 500 to 509.
    for (int32_t first : kGomokuPreloadedStoneRanges[mGroup])
        for (int32_t id = first; id < first + 10; ++id)
            mRegistered.push_back(id);
    // Both ends of this range are included, unlike the ranges above.
    if (gomoku_drawn_scene::ShowsOpponentFrames(Controller()))
        for (int32_t id = kGomokuPreloadedDropFrames[mGroup].first; id <= kGomokuPreloadedDropFrames[mGroup].last; ++id)
            mRegistered.push_back(id);
    // A zero in the table marks an unused place and is not a picture.
    for (int32_t id : kGomokuLockedPictures[mGroup])
        if (id != 0)
            mRegistered.push_back(id);
    TGameModule* module = Controller() ? Controller()->Module() : nullptr;
    if (!module)
        return;
    // The module's earlier pictures are released before the new set is registered; the other order
    // would release the new set too.
    module->ReleasePictures();
    // Each id has its own try block, so one failure does not keep the later pictures from being
    // registered.
    for (int32_t id : mRegistered) {
        try {
            module->RegisterPicture(id);
        } catch (CException& error) {
            // A missing picture shows nothing where it is used; the screen still plays.
            platform::DebugPrint("TGomokuScene: picture %d: %s", id, error.what());
        }
    }
    try {
        module->PreloadPictures();
    } catch (CException& error) {
        platform::DebugPrint("TGomokuScene: preloading failed: %s", error.what());
    }
}

// Both axes must hit; a miss on either gives kGomokuNoSlot for both coordinates.
TGomokuSlot TGomokuDrawnScene::HitTest(TPoint point) const {
    auto first = [this](const int16_t* centres, int32_t v) {
        // The first centre within tolerance wins, so a point midway between two slots goes to the
        // lower index: with centres 110 and 132 and tolerance 11, 121 gives index 0. A zero pitch
        // means no centres were laid out, and nothing is hit.
        for (int32_t i = 0; i < Size() && i < 18 && mPitch != 0; ++i)
            if (std::abs(v - centres[i]) <= mTolerance)
                return i;
        return -1;
    };
    const int32_t x = first(mColumns, point.x);
    const int32_t y = first(mRows, point.y);
    TGomokuSlot slot;
    if (x < 0 || y < 0)
        slot.Set(kGomokuNoSlot, kGomokuNoSlot);
    else
        slot.Set(x, y);
    return slot;
}

TPoint TGomokuDrawnScene::SlotToPoint(int32_t x, int32_t y) const {
    // The limit is the 18 entries of the arrays, not Size(), so callers check the board's own
    // bounds with OnBoard.
    if (x < 0 || y < 0 || x >= 18 || y >= 18)
        return {kGomokuStoneOffScreen, kGomokuStoneOffScreen};
    return {mColumns[x], mRows[y]};
}

TGomokuGamePiece* TGomokuDrawnScene::StoneOn(int32_t x, int32_t y) const {
    // The grid has a fixed stride of 18 for any board size: x 3, y 5 is entry 59.
    return OnBoard(x, y) ? mGrid[size_t(x * 18 + y)].get() : nullptr;
}

// Answers 0 for an empty intersection as well as for one off the board.
int32_t TGomokuDrawnScene::StoneAt(int32_t x, int32_t y) const {
    const TGomokuGamePiece* stone = StoneOn(x, y);
    return stone ? stone->Kind() : 0;
}

// Raises the count by one and ends it at once, so a behaviour with nothing to animate completes
// the same way as one whose last animation has just ended. SetDeferred has to come before it.
void TGomokuDrawnScene::CompleteAtOnce() {
    CountStoneAnimation();
    StoneAnimationDone();
}

// Highlights and stones go before the base resets its own state, so none of them outlives the
// animation count it belongs to.
void TGomokuDrawnScene::Reset() {
    mHighlighter->Clear();
    mDragged.reset();
    mLeaving.clear();
    for (auto& stone : mGrid)
        stone.reset();
    TGomokuScene::Reset();
}

// The new stone replaces any stone still held, which is destroyed.
void TGomokuDrawnScene::BeginDrag(const TMouseEvent& press, int32_t player) {
    mDragged = MakeStone(SideKind(player), press.Point(), false);
    mDragged->BeginDrag(press);
}

bool TGomokuDrawnScene::PutDraggedStone(TGomokuGamePiece* stone, const TGomokuSlot& slot) {
    // Only the stone now in hand is accepted; a null or outdated pointer changes nothing.
    if (!stone || stone != mDragged.get())
        return false;
    // Ownership leaves mDragged before the slot is checked, so a refused stone is destroyed on
    // return and the caller's pointer must not be used again.
    std::unique_ptr<TGomokuGamePiece> held = std::move(mDragged);
    if (slot.Kind() != kGomokuSlotOnBoard || !OnBoard(slot.X(), slot.Y()) || Cell(slot.X(), slot.Y())) {
        platform::DebugPrint("TGomokuScene::PutDraggedStone: slot (%d, %d) refused", slot.X(), slot.Y());
        return false;
    }
    // The stone is shown in its final picture at the exact centre, without a drop, as the child
    // has already carried it there.
    held->ShowCentred(held->FinalPicture(), SlotToPoint(slot.X(), slot.Y()));
    Cell(slot.X(), slot.Y()) = std::move(held);
    return true;
}

void TGomokuDrawnScene::DiscardDraggedStone(TGomokuGamePiece* stone) {
    if (stone && stone == mDragged.get())
        mDragged.reset();
}

void TGomokuDrawnScene::PlaceStone(int32_t player, const TGomokuSlot& slot, int32_t behaviorId, int32_t animate) {
    // A redo leaves the deferred behaviour as it was instead of putting its own id there.
    if (behaviorId != kGomokuRedoBehavior)
        SetDeferred(behaviorId);
    if (slot.Kind() != kGomokuSlotOnBoard || !OnBoard(slot.X(), slot.Y()) || Cell(slot.X(), slot.Y())) {
        // The grid keeps the stone it names; the behaviour still completes.
        platform::DebugPrint("TGomokuScene::PlaceStone: slot (%d, %d) refused", slot.X(), slot.Y());
        CompleteAtOnce();
        return;
    }
    // Counted before the stone is shown or dropped, so that each path below has a count to end.
    CountStoneAnimation();
    const int32_t kind = SideKind(player);
    // The opponent's stone comes from a hand only in live one-player play, not while loading,
    // redoing or quiet.
    const bool fromHand = kind == kGomokuOpponentStone && behaviorId != kGomokuLoadBehavior &&
                          behaviorId != kGomokuRedoBehavior && !IsQuiet() && gomoku_drawn_scene::OnePlayer(Controller());
    std::unique_ptr<TGomokuGamePiece>& cell = Cell(slot.X(), slot.Y());
    // The stone starts off screen, so nothing shows at a wrong place before its drop begins.
    cell = MakeStone(kind, {kGomokuStoneOffScreen, kGomokuStoneOffScreen}, fromHand);
    const TPoint centre = SlotToPoint(slot.X(), slot.Y());
    // Loading shows the finished stone directly and ends the count taken above, with no drop.
    if (behaviorId == kGomokuLoadBehavior) {
        cell->ShowCentred(cell->FinalPicture(), centre);
        StoneAnimationDone();
        return;
    }
    cell->StartDrop(centre, animate);
}

// The stone vanishes at once, with no animation and no behaviour to complete; an empty or invalid
// slot is ignored.
void TGomokuDrawnScene::RemoveStone(const TGomokuSlot& slot) {
    if (slot.Kind() == kGomokuSlotOnBoard && OnBoard(slot.X(), slot.Y()))
        Cell(slot.X(), slot.Y()).reset();
}

void TGomokuDrawnScene::ClearStones(int32_t behaviorId, int32_t animate) {
    SetDeferred(behaviorId);
    bool first = true;
    for (auto& cell : mGrid) {
        if (!cell)
            continue;
        // The cell is empty from here on. Without animation the local owner destroys the stone at
        // the continue below.
        std::unique_ptr<TGomokuGamePiece> stone = std::move(cell);
        if (!animate)
            continue;
        // The stone leaves the grid as its removal starts; the scene deletes it once, later.
        TGomokuGamePiece* leaving = stone.get();
        mLeaving.push_back(std::move(stone));
        // The return value is the number of animations this stone started, and each is counted.
        // Only the first stone removed is told that it is first.
        const int32_t started = leaving->StartRemoval(first);
        first = false;
        for (int32_t i = 0; i < started; ++i)
            CountStoneAnimation();
    }
    // Covers an empty board and a clear without animation, where no later animation end would
    // complete the behaviour.
    if (RunningAnimations() == 0)
        CompleteAtOnce();
}

void TGomokuDrawnScene::HighlightStone(int32_t behaviorId, const TGomokuSlot& slot, int32_t duration) {
    TGomokuGamePiece* stone = slot.Kind() == kGomokuSlotOnBoard ? StoneOn(slot.X(), slot.Y()) : nullptr;
    if (!stone)
        return;
    // The highlight is counted before a running drop is finished. The count goes from 1 to 2 and
    // back to 1, so it does not reach zero before the highlight has started.
    CountStoneAnimation();
    SetDeferred(behaviorId);
    if (stone->IsCounted()) {
        // A stone still dropping ends its drop first, so each count has its own end.
        stone->FinishAnimation();
        // Ending the drop can change the board, so the pointer is compared with the grid before it
        // is used again.
        if (StoneOn(slot.X(), slot.Y()) != stone)
            return;
    }
    stone->Highlight(duration);
}

void TGomokuDrawnScene::HighlightSlots(const TGomokuSlotList* list, int32_t behaviorId, int32_t duration) {
    mHighlighter->Start(list, behaviorId, duration);
}

bool TGomokuDrawnScene::FinishAllStoneAnimations() {
    // Pointers are gathered first because finishing a stone can alter mGrid or mLeaving, which
    // would upset a loop running over them directly.
    std::vector<TGomokuGamePiece*> running;
    for (const auto& cell : mGrid)
        if (cell && cell->IsAnimating())
            running.push_back(cell.get());
    for (const auto& stone : mLeaving)
        if (stone->IsAnimating())
            running.push_back(stone.get());
    bool any = false;
    for (TGomokuGamePiece* stone : running) {
        // An earlier stone's report may have changed the board: only stones still held go on.
        const bool held = std::any_of(std::begin(mGrid), std::end(mGrid), [&](const auto& c) { return c.get() == stone; }) ||
                          std::any_of(mLeaving.begin(), mLeaving.end(), [&](const auto& c) { return c.get() == stone; });
        // The test compares addresses only, so a stone that has since been destroyed is never
        // dereferenced.
        if (!held)
            continue;
        any = true;
        stone->FinishAnimation();
    }
    if (mHighlighter->FinishAll())
        any = true;
    // True when at least one stone or highlight was still running and has been ended.
    return any;
}

void TGomokuDrawnScene::RunIdleSounds(uint32_t) {
    // There is no scheduler when the group has no idle sounds or when making it failed.
    if (mIdleSounds)
        mIdleSounds->Poll();
}

void TGomokuDrawnScene::RestartIdleSounds() {
    if (mIdleSounds)
        mIdleSounds->Restart();
}

// ---- the three groups --------------------------------------------------------------------------

TGomokuScene1to5::TGomokuScene1to5(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer,
                                   TGomokuInputController* controller)
        : TGomokuDrawnScene(0, size, boardLayer, stoneLayer, controller) {
    // Called here, after the base constructor has set the group and layers that Build reads.
    Build(true);
}

// The hand flag is unused: this group's stones have no hand position to start from.
std::unique_ptr<TGomokuGamePiece> TGomokuScene1to5::MakeStone(int32_t kind, TPoint centre, bool) {
    return std::make_unique<TGomokuStone1to5>(*this, StoneLayer(), kind, centre);
}

TGomokuScene6to8::TGomokuScene6to8(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer,
                                   TGomokuInputController* controller)
        : TGomokuDrawnScene(1, size, boardLayer, stoneLayer, controller) {
    Build(true);
}

// Finds where the opponent's hand is, so that a stone can start there. The point depends on the
// animation the character is playing. Without the character the table's first entry serves; an
// animation not in the table gives {0, 0}.
TPoint TGomokuScene6to8::GeishaHand() const {
    TGameModule* module = Controller() ? Controller()->Module() : nullptr;
    CVIN* geisha = module ? module->FindCharacter(kGomokuGeishaVin) : nullptr;
    if (!geisha)
        return kGomokuGeishaHands[0].hand;
    // The pane may be missing or idle; the id is then 0 and is looked up like any other.
    const TAnimation* playing = geisha->Pane() ? geisha->Pane()->Playing() : nullptr;
    const int32_t animId = playing ? playing->ResourceId() : 0;
    for (const TGomokuHandPoint& hand : kGomokuGeishaHands)
        if (hand.animId == animId)
            return hand.hand;
    return {0, 0};
}

std::unique_ptr<TGomokuGamePiece> TGomokuScene6to8::MakeStone(int32_t kind, TPoint centre, bool fromHand) {
    // The hand is looked up only for a stone that starts from it, at the moment the stone is made.
    return std::make_unique<TGomokuStone6to8>(*this, StoneLayer(), kind, centre, fromHand,
                                              fromHand ? GeishaHand() : TPoint{0, 0});
}

TGomokuScene9to10::TGomokuScene9to10(int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer,
                                     TGomokuInputController* controller)
        : TGomokuDrawnScene(2, size, boardLayer, stoneLayer, controller) {
    // This group plays no idle sounds, so mIdleSounds stays null.
    Build(false);
}

std::unique_ptr<TGomokuGamePiece> TGomokuScene9to10::MakeStone(int32_t kind, TPoint centre, bool) {
    return std::make_unique<TGomokuStone9to10>(*this, StoneLayer(), kind, centre);
}

// The accepted values 1, 6 and 9 select table groups 0, 1 and 2. Any other value, such as 2 or 7,
// gives null, so the caller must pass the group's value and handle a null result.
std::unique_ptr<TGomokuDrawnScene> MakeGomokuDrawnScene(int32_t levelGroup, int32_t size, TBitmapLayer* boardLayer,
                                                        TBitmapLayer* stoneLayer, TGomokuInputController* controller) {
    switch (levelGroup) {
    case 1: return std::make_unique<TGomokuScene1to5>(size, boardLayer, stoneLayer, controller);
    case 6: return std::make_unique<TGomokuScene6to8>(size, boardLayer, stoneLayer, controller);
    case 9: return std::make_unique<TGomokuScene9to10>(size, boardLayer, stoneLayer, controller);
    default: return nullptr;
    }
}
