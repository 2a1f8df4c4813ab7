/*
 * Keeps the drawn stones in step with the rules by moving stone objects between fourteen pits held
 * in screen order. Rule locations are first turned into screen places; stones then leave one pit,
 * join another and start moving, so the pit counts change before the picture does. Sown stones
 * differ: they wait in mTravelling until Arrived puts them into their target pit. Movements are
 * counted on the pane before they start, because the pane learns of the end of an operation by
 * counting down. Restacking after a landing runs later through deferred calls, which the scene
 * tracks by pointer and can disarm.
 */
#include "games/mancala/MancalaScene.h"

#include <algorithm>

#include "engine/foundation/Random.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Layer.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

// Restacks a pit once a stone has landed in it; a stone or scene that goes away disarms it.
class TMancalaPitResort : public TDeferredCall {
public:
    TMancalaPitResort(TMancalaScene* scene, int32_t place, TMancalaSeed* seed) : mScene(scene), mPlace(place), mSeed(seed) {}
    ~TMancalaPitResort() override {
        // A call destroyed without having run is still in the scene's list and takes itself out
        // here.
        if (mScene)
            mScene->ForgetResort(this);
    }
    void Run() override {
        TMancalaScene* scene = mScene;
        if (!scene)
            return;
        // The call leaves the list and drops mScene before the work starts, so the destructor does
        // not look it up again and a CancelResortsOf during the work no longer finds it.
        scene->ForgetResort(this);
        mScene = nullptr;
        // In range 3 the stones stay where they landed; the stone itself is still refreshed below.
        if (scene->GetRangeIndex() != 3)
            scene->PitAtPlace(mPlace).Rearrange();
        if (mSeed)
            mSeed->Refresh(true);
        scene->Pane().RepaintNow();
    }
    void Disarm() { mScene = nullptr; }
    const TMancalaSeed* Seed() const { return mSeed; }

private:
    // Null once the call has run or been disarmed; Run and the destructor test it before touching
    // the scene.
    TMancalaScene* mScene;
    // A screen place, not a location, so a board turned in the meantime still restacks the same
    // drawn pit.
    int32_t mPlace;
    TMancalaSeed* mSeed;
};

namespace {

struct TIdleSound {
    int32_t id, minSeconds, maxSeconds;
};
// The bounds are in seconds; the scene's constructor multiplies them by 1000, so 60 is passed on
// as 60000.
constexpr TIdleSound kIdleSounds[] = {{22008, 60, 150}, {22009, 40, 160}, {22010, 50, 120}, {22011, 100, 240}, {22013, 70, 150}};

} // namespace

TMancalaScene::TMancalaScene(int32_t level, int32_t stones, TBackgroundLayer* background, TBitmapLayer* layer,
                             TMancalaAnimationSink* pane, const int8_t* counts)
        : mRange(MancalaRangeOfLevel(level)), mBackground(background), mLayer(layer), mPane(pane), mCounts(counts),
          mTicket(NewPoolTicket()), mHighlighter(this) {
    mLeftCounter = std::make_unique<TMancalaCounter>(layer, kMancalaLeftCounterOpen, kMancalaLeftCounterClosed, &mTicket);
    mLeftCounter->SetDigitsPosition(kMancalaLeftDigits.x, kMancalaLeftDigits.y);
    mLeftCounter->Reset();
    mRightCounter = std::make_unique<TMancalaCounter>(layer, kMancalaRightCounterOpen, kMancalaRightCounterClosed, &mTicket);
    mRightCounter->SetDigitsPosition(kMancalaRightDigits.x, kMancalaRightDigits.y);
    mRightCounter->ShowClosed();

    if (mBackground)
        mBackground->SetPictureById(MancalaBoardPicture(mRange));
    // The picture base has to be set before the stores are filled below, since CreateSeed picks
    // its picture from it.
    SetSeedBase(stones);
    mCell = MancalaSeedCell(mRange, stones);
    // Pits are appended in place order, because PitAtPlace uses the screen place as the index into
    // mPits.
    for (int32_t place = 0; place < kMancalaPlaces; ++place) {
        const TMancalaPlaceGeometry& geometry = MancalaPlaceGeometry(mRange, place);
        if (place == kMancalaRightStore || place == kMancalaLeftStore)
            mPits.push_back(std::make_unique<TMancalaStore>(geometry, place, layer));
        else
            mPits.push_back(std::make_unique<TMancalaPit>(geometry, place, layer, mCell));
    }
    // Six pits' worth for each side: with 4 stones per pit, 24 in each store and 48 in all,
    // exactly what DealSeeds hands out.
    for (int32_t store : {kMancalaRightStore, kMancalaLeftStore})
        for (int32_t i = 0; i < 6 * stones; ++i)
            PitAtPlace(store).AddSeed(CreateSeed(store));
    if (mRange != 3) {
        try {
            mIdleSounds = std::make_unique<TRandomSoundScheduler>();
            for (const TIdleSound& sound : kIdleSounds)
                mIdleSounds->AddSound(sound.id, sound.minSeconds * 1000, sound.maxSeconds * 1000, false);
        } catch (CException& error) {
            // A failure here does not stop the scene: the scheduler is dropped and IdleSounds
            // returns null from then on.
            platform::DebugPrint("TMancalaScene: no idle sounds");
            mIdleSounds.reset();
        }
    }
}

TMancalaScene::~TMancalaScene() {
    // The calls belong to the deferred-call queue, so they are disarmed and not deleted; a
    // disarmed call that still runs returns at once.
    std::vector<TMancalaPitResort*> resorts;
    resorts.swap(mResorts);
    for (TMancalaPitResort* call : resorts)
        call->Disarm();
    // Stones on their way are in no pit, so clearing the pits would not free them.
    std::vector<TMancalaSeed*> travelling;
    travelling.swap(mTravelling);
    for (TMancalaSeed* seed : travelling)
        delete seed;
    // Cleared here while the other members still exist. Implicit destruction runs against the
    // order of declaration and would take the counters, the lists and the highlighter before the
    // pits.
    mPits.clear();
}

int32_t TMancalaScene::PitAtPoint(TPoint point) const {
    for (const auto& pit : mPits)
        if (pit->HitTest(point))
            return pit->Location();
    return kMancalaNoLocation;
}

TPoint TMancalaScene::GetPitPosition(int32_t location) const { return PitOf(location).Centre(); }

// The stone is placed but not added to the pit: the caller must pass it to AddSeed, or it has no
// owner and is missing from the counts.
TMancalaSeed* TMancalaScene::CreateSeed(int32_t place) {
    TMancalaPit& pit = PitAtPlace(place);
    auto* seed = new TMancalaSeed(&pit, pit.Location(), mLayer, RandomSeedPicture(), this);
    const TPoint point = pit.PlaceSeed(*seed);
    seed->MoveTo(point.x, point.y);
    return seed;
}

int32_t TMancalaScene::SeedCount() const {
    int32_t count = int32_t(mTravelling.size());
    for (const auto& pit : mPits)
        count += pit->Count();
    return count;
}

// The pits stay where they are drawn and just get new location numbers. A turn by 7 is its own
// inverse, so the same function also leads from place to location: on a turned board place 6
// becomes location 13 and place 13 location 6.
void TMancalaScene::SetFlipped(bool flipped) {
    mFlipped = flipped;
    for (int32_t place = 0; place < kMancalaPlaces; ++place)
        mPits[size_t(place)]->SetLocation(MancalaTurned(place, flipped));
}

void TMancalaScene::SetSeedBase(int32_t stones) { mSeedBase = MancalaSeedPictureBase(mRange, stones); }

// Draws of 0, 1 and 2 give the base, the base + 2 and the base + 4.
int32_t TMancalaScene::RandomSeedPicture() { return mSeedBase + 2 * RandomBelow(3); }

// The deal reuses stones, so one may carry a picture chosen for another number of stones per pit.
// With a base of 100, pictures 99 to 104 are kept and others are drawn anew.
void TMancalaScene::FixSeedPicture(TMancalaSeed& seed) {
    const int32_t picture = seed.NormalPicture();
    if (picture < mSeedBase - 1 || picture > mSeedBase + 4)
        seed.SetSeedPicture(RandomSeedPicture());
}

// Has to be called before the new movement starts. Afterwards the stone could already count as
// moving, and the pane would be told of one animation too few.
void TMancalaScene::CountIfIdle(TMancalaSeed& seed) {
    if (!seed.IsMoving())
        mPane->AddPending();
}

// Player 1 skips location 13 and player 2 location 6, given as a screen place: on a turned board
// player 2 skips place 13.
int32_t TMancalaScene::SkippedPlace(int32_t player) const {
    return MancalaTurned(player == 2 ? kMancalaRightStore : kMancalaLeftStore, mFlipped);
}

// Wraps round after place 13. With 13 skipped, 12 is followed by 0; with 6 skipped, 5 is followed
// by 7.
int32_t TMancalaScene::NextPlace(int32_t place, int32_t skipped) const {
    do
        place = (place + 1) % kMancalaPlaces;
    while (place == skipped);
    return place;
}

void TMancalaScene::NewGame(int32_t stones) {
    SetFlipped(false);
    mLeftCounter->Reset();
    mRightCounter->SetBusy(false);
    if (!mRightCounter->OpenedByChild())
        mRightCounter->ShowClosed();
    // Comes before the deal, which checks the stones' pictures against the new base.
    SetSeedBase(stones);
    DealSeeds(stones);
}

// Reuses the stones on the board: they return to the store on their side without animation, are
// dealt out pit by pit, and a surplus or shortage is settled at the end. With 4 per pit and 24 in
// each store, places 0-5 are filled from the right store and 7-12 from the left.
void TMancalaScene::DealSeeds(int32_t stones) {
    // Whatever still runs lands first, so that its report cannot end the deal early.
    FinishAnimations();
    SuspendWorldTaskLists(true);
    mResumeAfter = true;
    const bool animate = mPane->FirstOption() == 0;
    for (int32_t place = 0; place < kMancalaPlaces; ++place) {
        if (place == kMancalaRightStore || place == kMancalaLeftStore)
            continue;
        TMancalaPit& store = PitAtPlace(place < kMancalaRightStore ? kMancalaRightStore : kMancalaLeftStore);
        for (TMancalaSeed* seed : PitAtPlace(place).TakeAllSeeds()) {
            const TPoint point = store.PlaceSeed(*seed);
            seed->MoveTo(point.x, point.y);
            store.AddSeed(seed);
        }
    }
    mPane->SetPendingBehavior(kMancalaNoBehavior);

    const int32_t total = 12 * stones;
    int32_t dealt = 0;
    int32_t source = kMancalaRightStore;
    for (int32_t place = 0; place < kMancalaPlaces && dealt < total; ++place) {
        if (place == kMancalaRightStore || place == kMancalaLeftStore)
            continue;
        TMancalaPit& pit = PitAtPlace(place);
        for (int32_t i = 0; i < stones && dealt < total; ++i) {
            TMancalaSeed* seed = PitAtPlace(source).TakeFirstSeed();
            // The right store is used up first. Once the left one is empty too, the pit stays
            // short and is filled up further down.
            if (!seed && source == kMancalaRightStore) {
                source = kMancalaLeftStore;
                seed = PitAtPlace(source).TakeFirstSeed();
            }
            if (!seed)
                break;
            ++dealt;
            FixSeedPicture(*seed);
            pit.AddSeed(seed);
            CountIfIdle(*seed);
            // Stones 1, 11, 21 and so on carry the deal sound, which makes 5 sounds for 48 stones.
            seed->MoveSeed(source, place, animate, 0, dealt % 10 == 1 ? TMancalaSeedSound::kDeal : TMancalaSeedSound::kSilent,
                           true);
        }
    }
    // Stones are left over when the number per pit went down: from 5 to 3, 60 - 36 = 24 are
    // removed.
    for (int32_t store : {kMancalaRightStore, kMancalaLeftStore})
        while (PitAtPlace(store).Count() > 0)
            PitAtPlace(store).RemoveRandomSeed();
    // After a change from 3 to 5 per pit, the 24 missing stones are made directly in their pits,
    // without animation and without being counted as pending.
    for (int32_t place = 0; place < kMancalaPlaces; ++place) {
        if (place == kMancalaRightStore || place == kMancalaLeftStore)
            continue;
        TMancalaPit& pit = PitAtPlace(place);
        if (pit.Count() >= stones)
            continue;
        while (pit.Count() < stones)
            pit.AddSeed(CreateSeed(place));
        pit.Rearrange();
    }
    BringCounterToFront();
    // With no stone dealt, no movement would report its end and the stopped world would not be
    // resumed, so one animation is counted and ended at once.
    if (dealt == 0) {
        mPane->AddPending();
        mPane->OnAnimationDone();
    }
}

// The stones leave the source at once and belong to no pit until Arrived. On a plain board, player
// 1 sowing 5 stones from location 2 gets the targets 3, 4, 5, 6 and 7. With 13 stones the last one
// returns to the source, since 14 places less the skipped one make a full round.
void TMancalaScene::SowFrom(int32_t location, int32_t player, bool animate) {
    const int32_t source = MancalaTurned(location, mFlipped);
    const int32_t skipped = SkippedPlace(player);
    const std::vector<TMancalaSeed*> seeds = PitAtPlace(source).TakeAllSeeds();
    int32_t target = source;
    int32_t n = 0;
    for (TMancalaSeed* seed : seeds) {
        ++n;
        target = NextPlace(target, skipped);
        CountIfIdle(*seed);
        seed->SetPit(&PitAtPlace(target));
        seed->SetTarget(target);
        mTravelling.push_back(seed);
        if (animate)
            seed->Sow(source, target, n, player, true);
        else
            seed->MoveSeed(source, target, false, 100 * (n - 1), TMancalaSeedSound::kDrop, true);
    }
    PlayPoolSound(n <= 2 ? kMancalaFewSownSound : kMancalaManySownSound);
}

// A stone that is not in the list is ignored, so a repeated report cannot add it to a pit twice.
void TMancalaScene::Arrived(TMancalaSeed* seed) {
    auto it = std::find(mTravelling.begin(), mTravelling.end(), seed);
    if (it == mTravelling.end())
        return;
    mTravelling.erase(it);
    PitAtPlace(seed->Target()).AddSeed(seed);
}

void TMancalaScene::CaptureTo(int32_t pit, int32_t store, bool animate) {
    const int32_t pitPlace = MancalaTurned(pit, mFlipped);
    const int32_t storePlace = MancalaTurned(store, mFlipped);
    // A store has no facing pit: for place 13, 12 - 13 would index mPits with -1.
    if (pitPlace == kMancalaRightStore || pitPlace == kMancalaLeftStore)
        return;
    TMancalaPit& target = PitAtPlace(storePlace);
    int32_t delay = 0;
    // Facing places add up to 12 on a turned board too: locations 2 and 10 are drawn at places 9
    // and 3 there. The delay runs on from the first pit to the second, while n starts again.
    for (int32_t from : {pitPlace, 12 - pitPlace}) {
        int32_t n = 0;
        for (TMancalaSeed* seed : PitAtPlace(from).TakeAllSeeds()) {
            ++n;
            target.AddSeed(seed);
            CountIfIdle(*seed);
            if (!animate) {
                seed->MoveSeed(from, storePlace, false, delay, TMancalaSeedSound::kDrop, true);
                delay += 100;
            } else if (storePlace == kMancalaRightStore) {
                seed->FlyToRightStore(from, n, true);
            } else {
                seed->FlyToLeftStore(from, n, true);
            }
        }
    }
    PlayPoolSound(kMancalaManySownSound);
}

// Works on screen places and needs no turning, because a row and its store turn together: places
// 0-5 go to the right store and 7-12 to the left one.
void TMancalaScene::CollectAll(bool animate) {
    struct TRow {
        int32_t first, store;
    };
    for (TRow row : {TRow{0, kMancalaRightStore}, TRow{7, kMancalaLeftStore}}) {
        TMancalaPit& store = PitAtPlace(row.store);
        bool lastGave = false;
        for (int32_t from = row.first; from < row.first + 6; ++from) {
            int32_t n = 0;
            for (TMancalaSeed* seed : PitAtPlace(from).TakeAllSeeds()) {
                ++n;
                store.AddSeed(seed);
                mPane->AddPending();
                if (animate && row.store == kMancalaRightStore)
                    seed->FlyToRightStore(from, n, true);
                else if (animate)
                    seed->FlyToLeftStore(from, n, true);
                else
                    seed->MoveSeed(from, row.store, false, 100 * (n - 1), TMancalaSeedSound::kDrop, true);
            }
            lastGave = n > 0;
        }
        if (lastGave) {
            TSoundPoolTicket ticket = NewPoolTicket();
            PlayPoolSoundFor(ticket, kMancalaManySownSound, false);
        }
    }
}

void TMancalaScene::ShowFinalCounts(bool animate) {
    mLeftCounter->Open();
    mRightCounter->Open();
    // UpdateHoverCount leaves a busy right counter alone, so moving the pointer cannot overwrite
    // the final number.
    mLeftCounter->SetBusy(true);
    mRightCounter->SetBusy(true);
    bool stonesLeft = false;
    for (int32_t place = 0; place < kMancalaPlaces; ++place)
        if (place != kMancalaRightStore && place != kMancalaLeftStore && PitAtPlace(place).Count() > 0)
            stonesLeft = true;
    if (stonesLeft) {
        CollectToStores(animate);
    } else {
        mPane->AddPending();
        mPane->OnAnimationDone();
    }
    // The totals come from the position's counts, independent of the stones still moving. A store
    // of 20 and a row of 1, 0, 2, 0, 0, 1 give 24. Without counts both totals are 0.
    int32_t total1 = mCounts ? mCounts[6] : 0;
    int32_t total2 = mCounts ? mCounts[13] : 0;
    for (int32_t i = 0; mCounts && i < 6; ++i) {
        total1 += mCounts[i];
        total2 += mCounts[7 + i];
    }
    // On a turned board player 1's store is drawn on the left, so the totals change sides.
    mLeftCounter->SetNumber(mFlipped ? total1 : total2);
    mRightCounter->SetNumber(mFlipped ? total2 : total1);
}

void TMancalaScene::CollectToStores(bool animate) {
    for (int32_t location = 0; location < 13; ++location) {
        if (location == 6)
            continue;
        const int32_t from = MancalaTurned(location, mFlipped);
        const int32_t to = MancalaTurned(location < 6 ? 6 : 13, mFlipped);
        // The position decides how many stones move, a negative count meaning none; without counts
        // the drawn pit is emptied. The loop below stops early if fewer stones are drawn than
        // counted.
        const int32_t count = mCounts ? std::max<int32_t>(mCounts[location], 0) : PitAtPlace(from).Count();
        for (int32_t i = 0; i < count; ++i) {
            TMancalaSeed* seed = PitAtPlace(from).TakeFirstSeed();
            if (!seed)
                break;
            PitAtPlace(to).AddSeed(seed);
            CountIfIdle(*seed);
            seed->MoveSeed(from, to, animate, 0, TMancalaSeedSound::kDrop, true);
        }
    }
    BringCounterToFront();
}

void TMancalaScene::CountUpStores(bool animate) {
    for (TMancalaCounter* counter : {mLeftCounter.get(), mRightCounter.get()}) {
        counter->Open();
        counter->SetNumber(0);
        counter->SetBusy(true);
    }
    int32_t leftHeld = 0;
    for (int32_t store : {kMancalaRightStore, kMancalaLeftStore}) {
        TMancalaPit& pit = PitAtPlace(store);
        // Taking the stones out and adding the same ones again gives the loop a fixed list to walk
        // and leaves the pit's count unchanged.
        const std::vector<TMancalaSeed*> seeds = pit.TakeAllSeeds();
        if (store == kMancalaLeftStore)
            leftHeld = int32_t(seeds.size());
        int32_t n = 0;
        for (TMancalaSeed* seed : seeds) {
            ++n;
            pit.AddSeed(seed);
            // Without animation the stones stay where they are and the counter gets its number in
            // one go below. With animation it is left at 0, and OnSeedReachedStore raises it by
            // one per call.
            if (!animate)
                continue;
            mPane->AddPending();
            seed->Hop(n, true);
        }
        if (!animate)
            (store == kMancalaRightStore ? mRightCounter : mLeftCounter)->SetNumber(pit.Count());
    }
    PlayPoolSound(leftHeld <= 2 ? kMancalaFewSownSound : kMancalaManySownSound);
    // When animations are already counted, their end brings the report; the extra pair of calls is
    // needed just when the count is 0.
    if (mPane->PendingCount() == 0) {
        mPane->AddPending();
        mPane->OnAnimationDone();
    }
}

// Reverses CollectToStores: each pit gets its count back from its owner's store, so the position's
// counts must still show the rows as they are to be rebuilt. Without counts no stone moves.
void TMancalaScene::ReturnFromStores() {
    for (int32_t location = 0; location < 13; ++location) {
        if (location == 6)
            continue;
        const int32_t to = MancalaTurned(location, mFlipped);
        const int32_t from = MancalaTurned(location < 6 ? 6 : 13, mFlipped);
        const int32_t count = mCounts ? std::max<int32_t>(mCounts[location], 0) : 0;
        for (int32_t i = 0; i < count; ++i) {
            TMancalaSeed* seed = PitAtPlace(from).TakeFirstSeed();
            if (!seed)
                break;
            PitAtPlace(to).AddSeed(seed);
            CountIfIdle(*seed);
            seed->MoveSeed(from, to, true, 0, TMancalaSeedSound::kDrop, true);
        }
    }
    mLeftCounter->Reset();
    mRightCounter->SetBusy(false);
    if (!mRightCounter->OpenedByChild())
        mRightCounter->Close();
}

namespace {

// One stone moved between two screen places, counted unless it still moves; false when the
// source was empty.
bool MoveOne(TMancalaScene& scene, int32_t from, int32_t to, bool animate) {
    TMancalaSeed* seed = scene.PitAtPlace(from).TakeFirstSeed();
    if (!seed)
        return false;
    scene.PitAtPlace(to).AddSeed(seed);
    if (!seed->IsMoving())
        scene.Pane().AddPending();
    seed->MoveSeed(from, to, animate, 0, TMancalaSeedSound::kDrop, true);
    return true;
}

} // namespace

// Rebuilds the board from the pit, the number of stones sown and the store's count before the
// move. Whether the move captured is not passed in but read from the drawn stones, so the board
// must still show the result of that move.
void TMancalaScene::UndoSow(int32_t pit, int32_t stones, int32_t storeBefore) {
    mPane->SetPendingBehavior(kMancalaNoBehavior);
    const bool animate = mPane->FirstOption() == 0;
    const int32_t player = pit < 6 ? 1 : 2;
    const int32_t source = MancalaTurned(pit, mFlipped);
    const int32_t own = MancalaTurned(player == 1 ? 6 : 13, mFlipped);
    const int32_t skipped = SkippedPlace(player);
    int32_t last = source;
    int32_t passes = 0;
    // Repeats the sowing without moving anything, to find the place of the last stone and how many
    // stones fell into the own store.
    for (int32_t i = 0; i < stones; ++i) {
        last = NextPlace(last, skipped);
        if (last == own)
            ++passes;
    }
    int32_t remaining = stones;
    // A plain sowing leaves at least its last stone in the last pit. If that pit is empty, a
    // capture has taken the stone to the store.
    if (stones > 0 && last != own && last != skipped && PitAtPlace(last).Count() == 0) {
        // What the store gained, less the stones sown into it and the capturing stone. Example:
        // pit 2 with 3 stones ends at 5, the store held 4 and now holds 10, so 10 - 0 - 4 - 1 = 5
        // stones go back to place 12 - 5 = 7.
        const int32_t captured = std::max(PitAtPlace(own).Count() - passes - storeBefore - 1, 0);
        for (int32_t i = 0; i < captured; ++i)
            if (!MoveOne(*this, own, 12 - last, animate))
                break;
        MoveOne(*this, own, source, animate);
        // The last stone came back from the store: the walk back starts one place earlier.
        do
            last = (last + kMancalaPlaces - 1) % kMancalaPlaces;
        while (last == skipped);
        --remaining;
    }
    // Collects one stone per place against the sowing direction. In the example above, the
    // capturing stone is already back, so places 4 and 3 return the other two.
    for (int32_t i = 0; i < remaining; ++i) {
        MoveOne(*this, last, source, animate);
        do
            last = (last + kMancalaPlaces - 1) % kMancalaPlaces;
        while (last == skipped);
    }
    BringCounterToFront();
    if (mPane->PendingCount() == 0) {
        mPane->AddPending();
        mPane->OnAnimationDone();
    }
}

// Moves the stones directly between pits, without mTravelling. The caller says whether the move
// captured; it is not worked out here.
void TMancalaScene::RedoSow(int32_t pit, int32_t stones, bool capture) {
    mPane->SetPendingBehavior(kMancalaNoBehavior);
    const bool animate = mPane->FirstOption() == 0;
    const int32_t player = pit < 6 ? 1 : 2;
    const int32_t source = MancalaTurned(pit, mFlipped);
    const int32_t own = MancalaTurned(player == 1 ? 6 : 13, mFlipped);
    const int32_t skipped = SkippedPlace(player);
    int32_t place = source;
    for (int32_t i = 1; i <= stones; ++i) {
        place = NextPlace(place, skipped);
        // A capturing last stone goes straight to the own store instead of stopping in its pit
        // first. With 3 stones from place 2, places 3 and 4 get one each and the third goes to 6.
        MoveOne(*this, source, capture && i == stones ? own : place, animate);
    }
    // Empties the facing pit into the store; the loop ends when MoveOne finds no more stones. In
    // the same example the last place is 5, so place 7 is emptied.
    if (capture && place != own && place != skipped)
        while (MoveOne(*this, 12 - place, own, animate)) {}
    BringCounterToFront();
    if (mPane->PendingCount() == 0) {
        mPane->AddPending();
        mPane->OnAnimationDone();
    }
}

// Corrects the picture without counting anything as pending. A negative count is treated as 0, and
// a pit that already matches is not rearranged.
void TMancalaScene::MatchCount(int32_t location, int32_t count) {
    const int32_t place = MancalaTurned(location, mFlipped);
    TMancalaPit& pit = PitAtPlace(place);
    const int32_t wanted = std::max(count, 0);
    if (pit.Count() == wanted)
        return;
    while (pit.Count() < wanted)
        pit.AddSeed(CreateSeed(place));
    while (pit.Count() > wanted)
        pit.RemoveRandomSeed();
    pit.Rearrange();
}

// Shows the drawn count, which leaves out sown stones still on their way. Away from the pits the
// last number stays.
void TMancalaScene::UpdateHoverCount(TPoint point) {
    if (!mRightCounter->IsOpen() || mRightCounter->IsBusy())
        return;
    const int32_t location = PitAtPoint(point);
    if (location == kMancalaNoLocation)
        return;
    mRightCounter->SetNumber(PitOf(location).Count());
}

// Side 1 is the right counter whichever way the board is turned, so callers must pass a screen
// side and not a player.
void TMancalaScene::OnSeedReachedStore(int32_t side) { (side == 1 ? mRightCounter : mLeftCounter)->Increment(); }

void TMancalaScene::BringCounterToFront() { mRightCounter->BringToFront(); }

bool TMancalaScene::FinishAnimations() {
    bool ran = false;
    // The call stands before the || so that it is made for every pit, even after an earlier one
    // reported running stones.
    for (const auto& pit : mPits)
        ran = pit->FinishSeeds() || ran;
    ran = mHighlighter.FinishAll() || ran;
    // Loops over a copy, because Arrived erases from mTravelling and would invalidate the
    // iteration if a stone arrives while being finished.
    const std::vector<TMancalaSeed*> travelling = mTravelling;
    for (TMancalaSeed* seed : travelling)
        if (seed->IsRunning()) {
            seed->Finish();
            ran = true;
        }
    return ran;
}

// Ignores a stone without a pit or with a pit that is not on this board. The pit is found by
// address and remembered as a screen place.
void TMancalaScene::QueueResort(TMancalaSeed* seed) {
    if (!seed || !seed->Pit())
        return;
    int32_t place = 0;
    for (; place < kMancalaPlaces; ++place)
        if (mPits[size_t(place)].get() == seed->Pit())
            break;
    if (place == kMancalaPlaces)
        return;
    auto* call = new TMancalaPitResort(this, place, seed);
    // Entered before posting, so that the call can be found and disarmed for as long as it waits.
    mResorts.push_back(call);
    call->Post();
}

void TMancalaScene::ForgetResort(TMancalaPitResort* call) {
    auto it = std::find(mResorts.begin(), mResorts.end(), call);
    if (it != mResorts.end())
        mResorts.erase(it);
}

// One stone may have several calls waiting, so the whole list is searched. A disarmed call stays
// in the queue but no longer reports back to the scene, which is why it is erased from the list
// here.
void TMancalaScene::CancelResortsOf(const TMancalaSeed* seed) {
    for (auto it = mResorts.begin(); it != mResorts.end();) {
        if ((*it)->Seed() == seed) {
            (*it)->Disarm();
            it = mResorts.erase(it);
        } else {
            ++it;
        }
    }
}
