/*
 * Puts a Nine Men's Morris game on the screen in three settings, one for each range of levels, and
 * keeps the picture of men and piles in step with the moves. A level is turned into a range, which
 * selects the point table, the picture and sound lists and the scene class. The scene owns two
 * sets of nine men, and each man carries its own location, so a move is a search by location
 * followed by an order to that man to go elsewhere. Captured men are also listed in order of
 * capture. In levels 1-5 the far hand is drawn as a two-part pile with a digit, so moves there
 * also adjust a count.
 */
#include "games/morris/T9mmScene.h"

#include <algorithm>

#include "engine/foundation/Random.h"
#include "engine/media/SoundChannel.h"
#include "engine/stage/Layer.h"
#include "framework/GameModule.h"
#include "framework/LevelRecord.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmPiece.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/T9mmTeachers.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

namespace {

// Indexed by range, then by board point. Each row of eight is one ring from outer to inner,
// running clockwise from the upper left corner, so the indices must match the point numbers of the
// rules.
constexpr T9mmBoardPoint kPoints[3][k9mmPointCount] = {
    {{219, 249}, {376, 249}, {533, 249}, {553, 344}, {577, 459}, {377, 459}, {179, 459}, {201, 343},
     {264, 275}, {376, 275}, {489, 275}, {499, 344}, {510, 420}, {375, 421}, {245, 421}, {254, 345},
     {314, 304}, {376, 304}, {440, 304}, {444, 344}, {446, 383}, {376, 384}, {307, 383}, {310, 344}},
    {{228, 238}, {374, 250}, {511, 255}, {556, 315}, {624, 413}, {319, 412}, {20, 404},  {142, 303},
     {253, 266}, {366, 272}, {480, 276}, {495, 314}, {512, 367}, {334, 367}, {155, 363}, {212, 307},
     {294, 293}, {358, 297}, {427, 298}, {429, 315}, {428, 333}, {345, 332}, {267, 332}, {281, 310}},
    {{115, 130}, {268, 130}, {424, 131}, {425, 285}, {425, 441}, {266, 441}, {112, 442}, {112, 286},
     {160, 178}, {268, 178}, {377, 178}, {377, 286}, {376, 394}, {267, 395}, {159, 395}, {158, 285},
     {210, 226}, {268, 226}, {327, 227}, {329, 285}, {327, 345}, {267, 347}, {209, 346}, {209, 285}},
};

constexpr int32_t kCountPictureBase = 15067; // + n for n men left
constexpr int32_t kLowerPilePicture = 15077;
constexpr int32_t kUpperPilePicture = 15081;
constexpr int32_t kLowerPileFlash = 15082;
constexpr int32_t kUpperPileFlash = 15083;

// The men differ by class per range but are stored as T9mmPiece; the vector owns them, and other
// lists hold plain pointers to them.
template <class Man>
void MakeMen(std::vector<std::unique_ptr<T9mmPiece>>& men, TAnimLayer* layer, T9mmScene& scene, int32_t hand) {
    for (int32_t k = 0; k < 9; ++k)
        men.push_back(std::make_unique<Man>(layer, scene, hand));
}

void AddUnique(std::vector<T9mmPiece*>& list, T9mmPiece* man) {
    if (std::find(list.begin(), list.end(), man) == list.end())
        list.push_back(man);
}

} // namespace

// Clamping keeps the index inside the table: the -1 that T9mmRangeOfLevel gives for an unknown
// level selects range 0.
const T9mmBoardPoint* T9mmPointTable(int32_t range) { return kPoints[std::clamp(range, 0, 2)]; }

const T9mmSceneResources& T9mmRangeResources(int32_t range) {
    static const T9mmSceneResources kResources[3] = {
        {15000,
         {15009, 15010, 15011, 15012, 15013, 15020, 15021, 15022, 15023, 15024, 15003, 15004, 15014, 15015, 15039,
          15038, 15068, 15069, 15070, 15071, 15072, 15073, 15074, 15075, 15076, 15081, 15077, 15083, 15082},
         {15000, 15001, 15004, 15005, 15011, 15012, 15013}},
        {15001,
         {15041, 15040, 15029, 15030, 15031, 15032, 15025, 15026, 15027, 15028},
         {15000, 15001, 15007, 15026, 15027, 15028, 15029, 15036}},
        {15002, {15034, 15033, 15043, 15042, 15055, 15054, 15062, 15063, 15060, 15061}, {15000, 15001, 15031, 15032, 15033}},
    };
    return kResources[std::clamp(range, 0, 2)];
}

// Level 5 gives range 0, level 6 gives 1 and level 9 gives 2; anything outside 1-10 gives -1.
int32_t T9mmRangeOfLevel(int32_t level) {
    if (level < 1 || level > 10)
        return -1;
    return level <= 5 ? 0 : level <= 8 ? 1 : 2;
}

// Works on squared distances, so no root is needed. A click at (230, 249) in range 0 is 11 pixels
// from point 0: 121 is over 64, so the search goes on, finds nothing nearer and answers 0 because
// 121 is below 800. Beyond roughly 28 pixels from every point the answer is -1.
int32_t T9mmNearestPoint(const T9mmBoardPoint* table, TPoint point) {
    int32_t best = -1;
    int64_t bestD = 0;
    for (int32_t i = 0; i < k9mmPointCount; ++i) {
        const int64_t dx = table[i].x - point.x;
        const int64_t dy = table[i].y - point.y;
        const int64_t d = dx * dx + dy * dy;
        // Within 8 pixels the first match in table order wins without looking at the rest.
        if (d <= 64)
            return i;
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return bestD < 800 ? best : -1;
}

// ---- the hand pile ---------------------------------------------------------------------------

T9mmHandPile::T9mmHandPile(T9mmScene& scene) : TScriptedSprite(scene.AnimLayer(), 0, 0, 0), mScene(scene) {}

void T9mmHandPile::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (code != kScriptEndedNotice && code != kItemAsleepNotice)
        return;
    // mBusy is set by Flash, so a flash is reported to the pane once even if both the ended and
    // the asleep notice arrive. It is cleared before the call, which leaves the pile ready should
    // the pane start another flash from there.
    if (!mBusy)
        return;
    mBusy = 0;
    mResting = nullptr;
    mScene.Pane().OnAnimationDone();
}

void T9mmHandPile::AddRestingStep(TScriptStep* step) {
    AddStep(step);
    mResting = step;
}

// Skips the rest of a flash by jumping to the step that restores the normal picture, so the pile
// isn't left showing the flash picture. Without a remembered step it just fast-forwards from where
// it is.
void T9mmHandPile::Finish() {
    if (!IsRunning())
        return;
    const int32_t index = mResting ? FindStep(mResting) : -1;
    if (index >= 0)
        SetStepIndex(index);
    FastForward();
}

void T9mmHandPile::Flash(int32_t picture, int32_t resting, int32_t delay) {
    mBusy = 1;
    AddStep(new TSetPictureStep(picture));
    AddStep(new TDelayStep(delay));
    AddRestingStep(new TSetPictureStep(resting));
}

// A click on the pile stands for a click on a hidden man: while player 2 is to place, one far man
// is brought to the pile's spot and the click is handed on to him.
int32_t T9mmHandPile::Trigger(const TMouseEvent& event) {
    T9mmBoard* board = mScene.Pane().Board9mm();
    if (!board || board->TeacherState() != k9mmTeacherPlayer2Places)
        return 0;
    T9mmPiece* man = mScene.FindPieceAt(k9mmHand2);
    if (!man)
        return 0;
    const int32_t n = mScene.GetHandCount();
    if (GetPictureId() == kLowerPilePicture)
        man->MoveTo(38, 393);
    else
        man->MoveTo(15, 387);
    // The count drops now, while the man's location is still the hand. The pile pictures are left
    // alone because this pile settles its own picture just below.
    mScene.SetHandCount(n - 1, false);
    mScene.ClearCountPending();
    // With two men the upper picture goes and one man remains under it; with one man the last
    // picture goes. From three men up the pile looks the same after losing one.
    if (n <= 2)
        SetPicture(0);
    return man->Trigger(event);
}

// ---- the scene -------------------------------------------------------------------------------

T9mmScene::T9mmScene(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane)
        : mHighlighter(*pane), mBackground(background), mLayer(layer), mPane(pane) {}

// The men were given a reference to the scene, so they are destroyed here while the scene's
// members still exist.
T9mmScene::~T9mmScene() {
    mFarMen.clear();
    mNearMen.clear();
}

// Swaps the two hands when the computer moves first, so 24 becomes 25 and the reverse; points and
// lost piles pass unchanged. Applying it twice undoes it, so each location must go through it
// exactly once.
int32_t T9mmScene::ExchangeHand(int32_t location) const {
    T9mmBoard* board = mPane->Board9mm();
    if (!board || !board->IsComputerFirst())
        return location;
    return location == k9mmHand1 ? k9mmHand2 : location == k9mmHand2 ? k9mmHand1 : location;
}

// Empties the lists only; the men keep their locations until they are placed again.
void T9mmScene::ClearLostPiles() {
    mLost1.clear();
    mLost2.clear();
}

// A `raw` destination has already been through ExchangeHand. Answers 1 when the man was still
// moving as the new order came, otherwise 0, also for a null man.
int32_t T9mmScene::PlacePiece(T9mmPiece* man, int32_t to, int32_t behavior, int32_t animate, bool raw) {
    if (!man)
        return 0;
    if (!raw)
        to = ExchangeHand(to);
    // An unchanged location leaves the lists alone, which prevents a captured man from being
    // listed twice. The lists are updated before GoTo, while the man's location still tells which
    // pile he leaves.
    if (to != man->Location()) {
        if (to == k9mmLost1)
            mLost1.push_back(man);
        else if (to == k9mmLost2)
            mLost2.push_back(man);
        for (auto* pile : {&mLost1, &mLost2})
            if (man->Location() == (pile == &mLost1 ? k9mmLost1 : k9mmLost2))
                pile->erase(std::remove(pile->begin(), pile->end(), man), pile->end());
    }
    // Read before GoTo, since the new order may itself set the man running.
    const int32_t stillRunning = man->IsRunning() ? 1 : 0;
    man->GoTo(to, behavior, animate);
    return stillRunning;
}

// Both ends are exchanged here, so `raw` is passed to keep PlacePiece from swapping the
// destination back. If no man stands at `from`, the null man makes the answer 0.
int32_t T9mmScene::MovePiece(int32_t from, int32_t to, int32_t behavior, int32_t animate) {
    from = ExchangeHand(from);
    to = ExchangeHand(to);
    return PlacePiece(FindPieceAt(from), to, behavior, animate, true);
}

// The exchange picks the set of men, but the comparison uses the men's own unexchanged locations:
// near men rest at k9mmHand1 and far men at k9mmHand2. Men already in the list aren't added again.
void T9mmScene::CollectHandPieces(int32_t hand, std::vector<T9mmPiece*>& list) {
    if (ExchangeHand(hand) == k9mmHand1) {
        for (auto& man : mNearMen)
            if (man->Location() == k9mmHand1)
                AddUnique(list, man.get());
    } else {
        for (auto& man : mFarMen)
            if (man->Location() == k9mmHand2)
                AddUnique(list, man.get());
    }
}

// Everything outside the hands counts as played, captured men included.
void T9mmScene::CollectPlayedPieces(std::vector<T9mmPiece*>& list) {
    for (auto& man : mNearMen)
        if (man->Location() != k9mmHand1)
            AddUnique(list, man.get());
    for (auto& man : mFarMen)
        if (man->Location() != k9mmHand2)
            AddUnique(list, man.get());
}

// Answers whether a man was still moving; highlights are finished too but don't affect the answer.
bool T9mmScene::FinishAnimations() {
    bool ran = false;
    for (auto* men : {&mNearMen, &mFarMen})
        for (auto& man : *men)
            if (man->IsRunning()) {
                ran = true;
                man->Finish();
            }
    mHighlighter.FinishAll();
    return ran;
}

// A man in hand has his own home, so a hand without a man has no position. That case and the lost
// piles give the off-screen point.
TPoint T9mmScene::GetLocationPosition(int32_t location, const T9mmPiece* man) const {
    if (location >= 0 && location < k9mmPointCount)
        return {mPoints[location].x, mPoints[location].y};
    if ((location == k9mmHand1 || location == k9mmHand2) && man)
        return man->Home();
    return {kPieceOffScreen, kPieceOffScreen};
}

// A lost pile gives its latest capture. Near men are searched from the first and far men from the
// last, so a full near hand gives up man 0 first and a full far hand man 8.
T9mmPiece* T9mmScene::FindPieceAt(int32_t location) const {
    if (location == k9mmLost1)
        return mLost1.empty() ? nullptr : mLost1.back();
    if (location == k9mmLost2)
        return mLost2.empty() ? nullptr : mLost2.back();
    for (auto& man : mNearMen)
        if (man->Location() == location)
            return man.get();
    for (auto it = mFarMen.rbegin(); it != mFarMen.rend(); ++it)
        if ((*it)->Location() == location)
            return it->get();
    return nullptr;
}

void T9mmScene::RegisterResources(const std::vector<int32_t>& pictures, const std::vector<int32_t>& sounds) {
    TGameModule* module = mPane->Module();
    if (!module)
        return;
    // The old pictures and sounds are released before new ones are registered, and preloading
    // comes last so that it covers the whole new list.
    module->ReleasePictures();
    module->ReleaseSounds();
    // A library without one of them leaves that picture empty or that sound silent rather than
    // the screen closed.
    const auto tolerate = [](const char* what, int32_t id, auto&& step) {
        // Caught per item, so one missing resource doesn't stop the ones after it. Other
        // exceptions still reach the caller.
        try {
            step();
        } catch (const CResourceException&) {
            platform::DebugPrint("Nine MM scene: no %s %d", what, int(id));
        }
    };
    for (int32_t id : pictures)
        tolerate("picture", id, [&] { module->RegisterPicture(id); });
    for (int32_t id : sounds)
        tolerate("sound", id, [&] { module->RegisterSound(id); });
    tolerate("preloaded picture", 0, [&] { module->PreloadPictures(); });
    tolerate("preloaded sound", 0, [&] { module->PreloadSounds(); });
}

void T9mmScene::SetBackground(int32_t pictureId) {
    if (mBackground)
        mBackground->SetPictureById(pictureId);
}

void T9mmScene::RestartIdleSounds() {
    const uint32_t now = timeGetTime();
    for (IdleSound& sound : mIdleSounds)
        sound.due = now + uint32_t(RandomBetween(sound.minMs, sound.maxMs));
}

// The signed difference keeps working when the millisecond clock wraps to zero: with due at
// 0xFFFFFFF0 and now at 5 it is 21, so the sound plays. The next time is counted from now, so a
// long pause causes one sound rather than a burst.
void T9mmScene::PlayDueSounds() {
    const uint32_t now = timeGetTime();
    for (IdleSound& sound : mIdleSounds)
        if (int32_t(now - sound.due) >= 0) {
            PlayPoolSound(sound.id);
            sound.due = now + uint32_t(RandomBetween(sound.minMs, sound.maxMs));
        }
}

// ---- levels 1-5 --------------------------------------------------------------------------------

T9mmScene1to5::T9mmScene1to5(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane)
        : T9mmScene(background, layer, pane) {
    const T9mmSceneResources& resources = T9mmRangeResources(0);
    mPoints = kPoints[0];
    SetBackground(resources.board);
    MakeMen<T9mmPiece1to5>(mNearMen, layer, *this, k9mmHand1);
    for (int32_t k = 0; k < 9; ++k)
        mNearMen[size_t(k)]->SetHome({578 + 6 * k, 233 + 26 * k});
    MakeMen<T9mmPiece1to5>(mFarMen, layer, *this, k9mmHand2);
    // The far men wait off screen because the pile sprites stand in for them.
    for (auto& man : mFarMen)
        man->SetHome({kPieceOffScreen, kPieceOffScreen});
    mIdleSounds = {{15008, 60000, 120000}, {15009, 70000, 140000}, {15010, 80000, 160000}};
    RestartIdleSounds();
    RegisterResources(resources.pictures, resources.sounds);
    mCount = std::make_unique<TSprite>(layer);
    mCount->MoveTo(41, 422);
    mLowerPile = std::make_unique<T9mmHandPile>(*this);
    mLowerPile->MoveTo(15, 386);
    mUpperPile = std::make_unique<T9mmHandPile>(*this);
    mUpperPile->MoveTo(15, 386);
    // Must follow the creation of the digit and both piles, as it sets the picture of all three.
    SetHandCount(9, true);
}

T9mmScene1to5::~T9mmScene1to5() {
    mUpperPile.reset();
    mLowerPile.reset();
    mCount.reset();
}

void T9mmScene1to5::ClearLostPiles() {
    T9mmScene::ClearLostPiles();
    SetHandCount(9, true);
}

// Keeps the far hand's count in step with the move, then leaves the move itself to the base class.
// A count of 9 becomes 8 as soon as a man leaves for a point, but a man coming back is counted on
// arrival.
int32_t T9mmScene1to5::PlacePiece(T9mmPiece* man, int32_t to, int32_t behavior, int32_t animate, bool raw) {
    if (!man)
        return 0;
    if (!raw)
        to = ExchangeHand(to);
    // A man put back without having changed location is counted at once: this restores the one
    // that a click on the pile took off, for example 8 back to 9.
    if (to == k9mmHand2 && man->Location() == k9mmHand2) {
        SetHandCount(mHandCount + 1, true);
    } else if (to == k9mmHand2) {
        if (mCountFollowsHand)
            man->SetArrivalNotice(1);
    } else if (man->Location() == k9mmHand2 && mCountFollowsHand) {
        SetHandCount(mHandCount - 1, true);
    }
    // A cleared flag suppresses the count for a single placement; it is set again here for the
    // next one.
    mCountFollowsHand = 1;
    return T9mmScene::PlacePiece(man, to, behavior, animate, true);
}

bool T9mmScene1to5::FinishAnimations() {
    bool ran = T9mmScene::FinishAnimations();
    for (T9mmHandPile* pile : {mLowerPile.get(), mUpperPile.get()})
        if (pile->IsRunning()) {
            ran = true;
            pile->Finish();
        }
    return ran;
}

// Code 1 is the arrival notice PlacePiece requests for a man returning to the far hand.
void T9mmScene1to5::OnPieceArrived(int32_t code) {
    if (code == 1)
        SetHandCount(mHandCount + 1, true);
}

// Answers how many piles started flashing, 0 to 2; each reports its end to the pane through
// Notify. A pile with picture 0 is empty and is skipped.
int16_t T9mmScene1to5::AnimateHandPile(int32_t delay) {
    int16_t started = 0;
    if (mLowerPile->GetPictureId() != 0) {
        mLowerPile->Flash(kLowerPileFlash, kLowerPilePicture, delay);
        ++started;
    }
    if (mUpperPile->GetPictureId() != 0) {
        mUpperPile->Flash(kUpperPileFlash, kUpperPilePicture, delay);
        ++started;
    }
    return started;
}

// One man shows digit picture 15068 and the lower pile only, two or more show both piles, and zero
// clears everything. With `updatePiles` false the caller must set the pile pictures itself.
void T9mmScene1to5::SetHandCount(int32_t n, bool updatePiles) {
    mHandCount = int16_t(n);
    // Only a single digit: a count above nine would show the pile's picture as a number.
    mCount->SetPicture(n >= 1 && n <= 9 ? kCountPictureBase + n : 0);
    if (updatePiles) {
        mLowerPile->SetPicture(n > 0 ? kLowerPilePicture : 0);
        mUpperPile->SetPicture(n >= 2 ? kUpperPilePicture : 0);
    }
}

// ---- levels 6-8 and 9-10 ---------------------------------------------------------------------

T9mmScene6to8::T9mmScene6to8(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane)
        : T9mmScene(background, layer, pane) {
    const T9mmSceneResources& resources = T9mmRangeResources(1);
    mPoints = kPoints[1];
    SetBackground(resources.board);
    // Seeded before the homes and the idle sounds are drawn, so both vary from one scene to the
    // next.
    RandomSeedWith(timeGetTime());
    MakeMen<T9mmPiece6to8>(mNearMen, layer, *this, k9mmHand1);
    for (int32_t k = 0; k < 9; ++k)
        mNearMen[size_t(k)]->SetHome({259 + 40 * k, 430});
    MakeMen<T9mmPiece6to8>(mFarMen, layer, *this, k9mmHand2);
    constexpr TPoint kGroups[3] = {{34, 340}, {56, 324}, {83, 308}};
    for (int32_t k = 0; k < 9; ++k) {
        // Three men share each base point: man 4 belongs to (56, 324) and is then shifted by up to
        // 12 pixels each way, which gives loose heaps.
        const TPoint base = kGroups[k / 3];
        const int32_t x = base.x + RandomBetween(-12, 12);
        const int32_t y = base.y + RandomBetween(-12, 12);
        mFarMen[size_t(k)]->SetHome({x, y});
    }
    mIdleSounds = {
        {15018, 40000, 80000}, {15019, 30000, 60000}, {15020, 50000, 100000}, {15021, 60000, 120000}, {15035, 70000, 140000}};
    RestartIdleSounds();
    RegisterResources(resources.pictures, resources.sounds);
}

T9mmScene9to10::T9mmScene9to10(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane)
        : T9mmScene(background, layer, pane) {
    const T9mmSceneResources& resources = T9mmRangeResources(2);
    mPoints = kPoints[2];
    SetBackground(resources.board);
    RandomSeedWith(timeGetTime());
    MakeMen<T9mmPiece9to10>(mNearMen, layer, *this, k9mmHand1);
    // Both hands are scattered heaps in the same columns; the vertical bases 376 and 232 lie far
    // enough apart to keep them separate.
    for (auto& man : mNearMen) {
        const int32_t x = 26 + RandomBelow(50);
        const int32_t y = 376 + RandomBelow(50);
        man->SetHome({x, y});
    }
    MakeMen<T9mmPiece9to10>(mFarMen, layer, *this, k9mmHand2);
    for (auto& man : mFarMen) {
        const int32_t x = 26 + RandomBelow(50);
        const int32_t y = 232 + RandomBelow(50);
        man->SetHome({x, y});
    }
    RegisterResources(resources.pictures, resources.sounds);
}
