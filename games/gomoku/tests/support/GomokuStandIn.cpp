/*
 * Replaces drawn stones with a grid and running animations with a counter, so the board's
 * behaviours complete without frames. Placing, clearing and highlighting report each animation
 * through CountAnimation and answer it with StoneAnimationDone, at once or, while holding is set,
 * when EndAnimations drains mHeld. The controller turns clicks into slots on a fixed pixel lattice
 * and puts the child's stone into the same scene.
 */
#include "games/gomoku/tests/support/GomokuStandIn.h"

void TGomokuStandInScene::Reset() {
    TGomokuScene::Reset();
    for (auto& column : mStones)
        for (int8_t& cell : column)
            cell = 0;
    // Held animations are forgotten here rather than ended: a later EndAnimations sends no
    // StoneAnimationDone for them.
    mHeld = 0;
    log.push_back("reset");
}

void TGomokuStandInScene::StartAnimation() {
    CountAnimation();
    if (holding)
        ++mHeld;
    else
        StoneAnimationDone();
}

void TGomokuStandInScene::PlaceStone(int32_t player, const TGomokuSlot& slot, int32_t behaviorId, int32_t animate) {
    // A redo sets no deferred behaviour; every other placement sets its own.
    if (behaviorId != kGomokuRedoBehavior)
        SetDeferred(behaviorId);
    log.push_back("place " + std::to_string(player) + " (" + std::to_string(slot.X()) + "," + std::to_string(slot.Y()) + ") " +
                  std::to_string(behaviorId) + (animate ? " animated" : ""));
    if (slot.Kind() == kGomokuSlotOnBoard && slot.X() < kGomokuMaxLines && slot.Y() < kGomokuMaxLines)
        mStones[slot.X()][slot.Y()] = int8_t(SideKind(player));
    // A load placement ends its animation even while holding is set, so it never adds to mHeld.
    if (behaviorId == kGomokuLoadBehavior) {
        CountAnimation();
        StoneAnimationDone();
        return;
    }
    StartAnimation();
}

void TGomokuStandInScene::PutStone(int32_t player, const TGomokuSlot& slot) {
    if (slot.Kind() == kGomokuSlotOnBoard && slot.X() < kGomokuMaxLines && slot.Y() < kGomokuMaxLines)
        mStones[slot.X()][slot.Y()] = int8_t(SideKind(player));
    log.push_back("put " + std::to_string(player) + " (" + std::to_string(slot.X()) + "," + std::to_string(slot.Y()) + ")");
}

void TGomokuStandInScene::RemoveStone(const TGomokuSlot& slot) {
    if (slot.Kind() == kGomokuSlotOnBoard && slot.X() < kGomokuMaxLines && slot.Y() < kGomokuMaxLines)
        mStones[slot.X()][slot.Y()] = 0;
    log.push_back("remove (" + std::to_string(slot.X()) + "," + std::to_string(slot.Y()) + ")");
}

void TGomokuStandInScene::ClearStones(int32_t behaviorId, int32_t animate) {
    SetDeferred(behaviorId);
    // Counted before the grid is wiped, since an animated clear starts one animation per removed
    // stone: five stones with holding set add 5 to mHeld.
    const int32_t count = StoneCount();
    for (auto& column : mStones)
        for (int8_t& cell : column)
            cell = 0;
    log.push_back(std::string("clear ") + std::to_string(behaviorId) + (animate ? " animated" : ""));
    if (animate && count > 0) {
        for (int32_t i = 0; i < count; ++i)
            StartAnimation();
        return;
    }
    // With nothing to animate, one animation is still counted and ended so that the behaviour
    // completes; holding does not delay it.
    CountAnimation();
    StoneAnimationDone();
}

void TGomokuStandInScene::HighlightStone(int32_t behaviorId, const TGomokuSlot& slot, int32_t) {
    // An empty slot leaves the deferred behaviour, the highlight list and the animation count
    // untouched.
    if (StoneAt(slot.X(), slot.Y()) == 0)
        return;
    SetDeferred(behaviorId);
    highlighted.push_back({slot.X(), slot.Y()});
    highlightBehavior = behaviorId;
    StartAnimation();
}

void TGomokuStandInScene::HighlightSlots(const TGomokuSlotList* list, int32_t behaviorId, int32_t duration) {
    highlighted.clear();
    highlightBehavior = behaviorId;
    SetDeferred(behaviorId);
    if (!list || list->Count() == 0) {
        CountAnimation();
        StoneAnimationDone();
        return;
    }
    // Counted all before the first can end, as the real highlighter starts every marker first.
    const bool wasHolding = holding;
    holding = true;
    for (const TGomokuPoint& point : *list) {
        if (StoneAt(point.x, point.y) != 0) {
            HighlightStone(behaviorId, TGomokuSlot::At(point.x, point.y), duration);
        } else {
            highlighted.push_back(point);
            StartAnimation();
        }
    }
    holding = wasHolding;
    if (!holding)
        EndAnimations();
}

bool TGomokuStandInScene::FinishAllStoneAnimations() {
    const bool any = mHeld > 0;
    EndAnimations();
    return any;
}

void TGomokuStandInScene::EndAnimations() {
    while (mHeld > 0) {
        // Lowered before the call, so that an animation held from inside StoneAnimationDone would
        // be counted correctly and drained by this same loop.
        --mHeld;
        StoneAnimationDone();
    }
}

int32_t TGomokuStandInScene::StoneAt(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < kGomokuMaxLines && y < kGomokuMaxLines ? mStones[x][y] : 0;
}

int32_t TGomokuStandInScene::StoneCount() const {
    int32_t count = 0;
    for (const auto& column : mStones)
        for (int8_t cell : column)
            count += cell != 0 ? 1 : 0;
    return count;
}

TGomokuSlot TGomokuStandInController::HitTest(int32_t x, int32_t y) {
    auto line = [](int32_t v) {
        const int32_t offset = v - kStandInOrigin + kStandInPitch / 2;
        if (offset < 0)
            return -1;
        const int32_t index = offset / kStandInPitch;
        return index < kGomokuMaxLines ? index : -1;
    };
    const int32_t column = line(x);
    const int32_t row = line(y);
    TGomokuSlot slot;
    if (column < 0 || row < 0)
        slot.Set(kGomokuNoSlot, kGomokuNoSlot);
    else
        slot.Set(column, row);
    return slot;
}

TMouseEvent TGomokuStandInController::PointOf(int32_t x, int32_t y) {
    TMouseEvent event;
    event.x = kStandInOrigin + x * kStandInPitch;
    event.y = kStandInOrigin + y * kStandInPitch;
    return event;
}

int32_t TGomokuStandInController::OnButtonDown(const TMouseEvent& event) {
    return OnSlotClicked(HitTest(event.x, event.y), event);
}

bool TGomokuStandInController::PutChildStone(const TGomokuSlot& slot, int16_t player) {
    if (TGomokuStandInScene* scene = StandInScene())
        scene->PutStone(player, slot);
    return true;
}
