/*
 * Holds each place's stones in a vector sorted by y and chooses random resting points, on a grid
 * around the centre for a pit and along a sloping axis for a store. PlaceSeed only records the
 * cell and returns the point; the stone joins the place when AddSeed inserts it, and Rearrange
 * later carries the y order over to the layer. Stones taken out by the Take methods or Release are
 * the caller's to delete. For a counter, Open starts an animation, and Notify marks the counter
 * open at its end and has the digits drawn.
 */
#include "games/mancala/MancalaPits.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Random.h"
#include "engine/stage/Layer.h"
#include "games/mancala/MancalaSeed.h"

bool gMancalaCounterClicked = false;

namespace {

// Where a coordinate falls on a grid of cells of size `cell` (half `half`): the cell's corner.
int32_t GridCorner(int32_t value, int32_t cell, int32_t half, int32_t centre) {
    if (cell == 0)
        return centre;
    // Division truncates towards zero, and a negative remainder never exceeds `half`. With cell
    // 10, half 5 and centre 100, value 17 gives (1 - 1 + 1) * 10 + 100 = 110, 12 gives 100 and -17
    // gives 80.
    return (value / cell - 1 + (value % cell > half ? 1 : 0)) * cell + centre;
}

} // namespace

TMancalaPit::TMancalaPit(const TMancalaPlaceGeometry& geometry, int32_t location, TBitmapLayer* layer, TMancalaCell cell)
        : mGeometry(geometry), mLocation(location), mLayer(layer), mCell(cell) {}

TMancalaPit::~TMancalaPit() {
    // The list is emptied first, so a Release call made while a stone is being destroyed finds
    // nothing and cannot disturb the loop.
    std::vector<TMancalaSeed*> seeds;
    seeds.swap(mSeeds);
    for (TMancalaSeed* seed : seeds)
        delete seed;
}

TPoint TMancalaPit::PlaceSeed(TMancalaSeed& seed) {
    int32_t w = mCell.w;
    int32_t h = mCell.h;
    // A crowded pit halves its cells, which gives arriving stones more corners to choose from.
    if (Count() > 10) {
        w /= 2;
        h /= 2;
    }
    const int32_t hw = w / 2;
    const int32_t hh = h / 2;
    int32_t tries = 0;
    bool gaveUp = false;
    int32_t cellX = 0;
    int32_t cellY = 0;
    for (;;) {
        ++tries;
        // Twenty tries look for a free cell; the next is accepted even if occupied, so a full pit
        // cannot loop forever.
        gaveUp = tries > 20;
        const double angle = RandomBelow(628) / 100.0;
        const int32_t r = RoundedGaussian(0.9, 20);
        const int32_t x = int32_t(std::cos(angle) * r);
        const int32_t y = int32_t(std::sin(angle) * r);
        cellX = GridCorner(x, w, hw, mGeometry.cx);
        cellY = GridCorner(y, h, hh, mGeometry.cy);
        if (gaveUp)
            break;
        // Only exactly equal corners count as taken, and `seed` is skipped so that a stone already
        // lying here does not block itself.
        const bool taken = std::any_of(mSeeds.begin(), mSeeds.end(), [&](const TMancalaSeed* other) {
            return other != &seed && other->Cell().x == cellX && other->Cell().y == cellY;
        });
        if (!taken)
            break;
    }
    seed.SetCell({cellX, cellY});
    if (gaveUp)
        return {cellX + hw, cellY + hh};
    const int32_t dx = RandomBelow(3) - RandomBelow(6);
    const int32_t dy = RandomBelow(3) - RandomBelow(6);
    return {cellX + dx, cellY + dy};
}

bool TMancalaPit::HitTest(TPoint point) const {
    return point.x >= mGeometry.x1 && point.x < mGeometry.x2 && point.y >= mGeometry.y1 && point.y < mGeometry.y2;
}

void TMancalaPit::Rearrange() {
    std::stable_sort(mSeeds.begin(), mSeeds.end(),
                     [](const TMancalaSeed* a, const TMancalaSeed* b) { return a->Position().y < b->Position().y; });
    if (!mLayer)
        return;
    TStageItem* previous = nullptr;
    for (TMancalaSeed* seed : mSeeds) {
        if (seed->Layer() != mLayer)
            continue;
        // The first stone goes to the end of the layer's list and each later one directly after
        // its predecessor, so the pit's stones form one run in rising y. A stone that is already
        // last stays put, as it cannot follow itself.
        if (!previous) {
            const auto& items = mLayer->Items();
            if (!items.empty() && items.back() != seed)
                mLayer->MoveItemAfter(seed, items.back());
        } else {
            mLayer->MoveItemAfter(seed, previous);
        }
        previous = seed;
        seed->Refresh(true);
    }
}

void TMancalaPit::AddSeed(TMancalaSeed* seed) {
    if (!seed)
        return;
    const int32_t y = seed->Position().y;
    // Both searches rely on mSeeds being sorted by y. They bracket the stones of equal y; with
    // none, `at` equals `end` and no random bit is drawn.
    auto at = std::lower_bound(mSeeds.begin(), mSeeds.end(), y,
                               [](const TMancalaSeed* s, int32_t value) { return s->Position().y < value; });
    auto end =
        std::upper_bound(at, mSeeds.end(), y, [](int32_t value, const TMancalaSeed* s) { return value < s->Position().y; });
    // Among stones of equal y the newcomer goes first or last at random.
    mSeeds.insert(at != end && RandomBit() ? end : at, seed);
    seed->SetPit(this);
    seed->SetTarget(-1);
}

TMancalaSeed* TMancalaPit::TakeFirstSeed() {
    if (mSeeds.empty())
        return nullptr;
    TMancalaSeed* seed = mSeeds.front();
    mSeeds.erase(mSeeds.begin());
    return seed;
}

std::vector<TMancalaSeed*> TMancalaPit::TakeAllSeeds() {
    std::vector<TMancalaSeed*> seeds;
    seeds.swap(mSeeds);
    return seeds;
}

void TMancalaPit::RemoveRandomSeed() {
    if (mSeeds.empty())
        return;
    const size_t index = mSeeds.size() < 2 ? 0 : size_t(RandomBelow(int32_t(mSeeds.size())));
    TMancalaSeed* seed = mSeeds[index];
    mSeeds.erase(mSeeds.begin() + std::ptrdiff_t(index));
    delete seed;
}

bool TMancalaPit::FinishSeeds() {
    bool ran = false;
    // Finishing may report ends that move stones between pits: work on a copy.
    const std::vector<TMancalaSeed*> seeds = mSeeds;
    // Only the pointers are copied: stones may change pits during the loop, but those still to be
    // visited must stay alive.
    for (TMancalaSeed* seed : seeds)
        if (seed->IsRunning()) {
            seed->Finish();
            ran = true;
        }
    return ran;
}

void TMancalaPit::Release(TMancalaSeed* seed) {
    auto it = std::find(mSeeds.begin(), mSeeds.end(), seed);
    if (it != mSeeds.end())
        mSeeds.erase(it);
}

TMancalaStore::TMancalaStore(const TMancalaPlaceGeometry& geometry, int32_t location, TBitmapLayer* layer)
        : TMancalaPit(geometry, location, layer, {0, 0}) {}

TPoint TMancalaStore::PlaceSeed(TMancalaSeed& seed) {
    const int32_t dy = mGeometry.y2 - mGeometry.y1 + 1;
    const int32_t dx = mGeometry.x2 - mGeometry.x1 + 1;
    const double slope = double(dy) / double(dx) + 0.0001;
    // `t` climbs from the (x2, y2) end. For corners (100, 50) and (119, 89), dy is 40, dx 20 and
    // the slope 2.0001; t = 20 with a sideways 3 gives x = int(12.9995) = 12, so the point is
    // (107, 69).
    const int32_t t = RandomBelow(dy);
    const int32_t sign = RandomBit() == 1 ? 1 : -1;
    const int32_t x = int32_t(t / slope + sign * RandomBelow(9));
    const TPoint point{mGeometry.x2 - x, mGeometry.y2 - t};
    seed.SetCell(point);
    return point;
}

bool TMancalaStore::HitTest(TPoint p) const {
    const int32_t x1 = mGeometry.x1, y1 = mGeometry.y1, x2 = mGeometry.x2, y2 = mGeometry.y2;
    // The axis may slope either way, hence min and max. The box also cuts off points beyond the
    // ends, since the distance below is measured to an endless line.
    const int32_t left = std::min(x1, x2) - 25, right = std::max(x1, x2) + 25;
    const int32_t top = std::min(y1, y2) - 25, bottom = std::max(y1, y2) + 25;
    if (p.x < left || p.x >= right || p.y < top || p.y >= bottom)
        return false;
    // Vertical and horizontal axes are handled apart, because m or 1 / m would divide by zero.
    if (x1 == x2)
        return std::abs(p.x - x1) < 25;
    if (y1 == y2)
        return std::abs(p.y - y1) < 25;
    const double m = double(y2 - y1) / double(x2 - x1);
    // This is the foot of the perpendicular from p. For an axis from (0, 0) to (100, 100) and p =
    // (60, 40), m is 1, the foot (50, 50) and the distance about 14.1, a hit.
    const double footX = std::trunc(((p.y - y1) * m + x1 * m * m + p.x) / (1 + m * m));
    const double footY = std::trunc(-1 / m * (footX - p.x) + p.y);
    return std::hypot(p.x - footX, p.y - footY) < 25.0;
}

TMancalaCounter::TMancalaCounter(TBitmapLayer* layer, int32_t openAnimId, int32_t closedAnimId, TSoundPoolTicket* ticket)
        : TAnimatedSprite(layer, 1), mOpenAnim(openAnimId), mClosedAnim(closedAnimId), mTicket(ticket), mTens(layer),
          mUnits(layer) {}

TMancalaCounter::~TMancalaCounter() = default;

void TMancalaCounter::SetDigitsPosition(int32_t x, int32_t y) {
    mTens.MoveTo(x, y);
    mUnits.MoveTo(x + 31, y);
}

void TMancalaCounter::SetNumber(int32_t number) {
    if (number == mNumber)
        return;
    // -2 is never stored, so it gets past the equality test above and redraws the kept number.
    if (number != -2)
        mNumber = number;
    // A number set while closed is kept but not drawn. 47 uses pictures 22184 and 22187, 5 leaves
    // the tens at picture 0, and above 99 only the last two digits show.
    if (mNumber >= 0 && mOpen) {
        mUnits.SetPicture(kMancalaDigitBase + mNumber % 10);
        mTens.SetPicture(mNumber >= 10 ? kMancalaDigitBase + (mNumber / 10) % 10 : 0);
    } else {
        mUnits.SetPicture(0);
        mTens.SetPicture(0);
    }
}

void TMancalaCounter::Reset() {
    SetNumber(-1);
    // The move is relative, so the counter has to be positioned again before it is shown.
    MoveBy(1000, 1000);
    mShown = mOpen = mOpening = false;
}

void TMancalaCounter::ShowClosed() {
    mOpening = false;
    LoadAnimation(kAnimType, mClosedAnim, false);
    mShown = true;
    Wake(); // a loaded animation plays only once the sprite is awake
}

void TMancalaCounter::Open() {
    if (mOpen)
        return;
    mOpening = true;
    LoadAnimation(kAnimType, mOpenAnim, false);
    Wake(); // a loaded animation plays only once the sprite is awake
}

void TMancalaCounter::Close() {
    SetNumber(-1);
    LoadAnimation(kAnimType, mClosedAnim, false);
    Wake(); // a loaded animation plays only once the sprite is awake
    mOpen = false;
    mOpenedByChild = false;
}

void TMancalaCounter::BringToFront() {
    if (!mOpen || !Layer())
        return;
    Layer()->MoveItemToFirst(this);
    if (mTens.Layer())
        Layer()->MoveItemToFirst(&mTens);
    if (mUnits.Layer())
        Layer()->MoveItemToFirst(&mUnits);
}

int32_t TMancalaCounter::Trigger(const TMouseEvent&) {
    if (mBusy)
        return 1;
    if (mOpen || mOpening) {
        Close();
        return 1;
    }
    Open();
    mOpenedByChild = true;
    if (!gMancalaCounterClicked && mTicket) {
        gMancalaCounterClicked = true;
        PlayPoolSoundFor(*mTicket, kMancalaCounterOpenSound, false);
    }
    return 1;
}

void TMancalaCounter::Notify(int32_t code) {
    TAnimatedSprite::Notify(code);
    // Both codes are ignored unless an opening is under way. mOpen must be set before
    // SetNumber(-2), which draws digits only on an open counter.
    if ((code == -1 || code == -3) && mOpening) {
        mOpening = false;
        if (!mOpen) {
            mOpen = true;
            SetNumber(-2);
        }
    }
}
