#pragma once
// A Mancala stone on the screen: a scripted sprite lying in a pit or store. When the scene moves
// it, it builds a script that lifts it, carries it along a path that follows the board (swinging
// around the board's ends when a sowing laps it), drops it with a sound chosen by how full the
// target is, and has its pit restack its stones.
//
// A counted movement sets the moving flag; its end (the script's end or stop) reports once to the
// play pane. A stone sent on while still moving continues its script, and its end is reported
// once. Places are screen places (MancalaGeometry.h).
// Main thread only.

#include <cstdint>

#include "engine/foundation/Geometry.h"
#include "engine/stage/ScriptedSprite.h"

class TMancalaPit;
class TMancalaScene;

// The board's ends, where sowing stones swing around.
inline constexpr int32_t kMancalaRightEndX = 550;
inline constexpr int32_t kMancalaRightArcX = 500;
inline constexpr int32_t kMancalaLeftArcX = 90;
inline constexpr int32_t kMancalaLeftEndX = 140;

// Drop sounds by the target's stone count, and the dealing sound.
inline constexpr int32_t kMancalaDropSound1 = 22017;
inline constexpr int32_t kMancalaDropSound2 = 22018;
inline constexpr int32_t kMancalaDropSound4 = 22019;
inline constexpr int32_t kMancalaDropSoundMany = 22020;

// The drop sound for a target holding `count` stones.
int32_t MancalaDropSound(int32_t count);

// How a moved stone sounds when it lands.
enum class TMancalaSeedSound { kDrop = 0, kSilent = 1, kDeal = 2 };

class TMancalaSeed : public TScriptedSprite {
public:
    // At (-200, -200) showing `picture`; its lit picture is picture - 1.
    TMancalaSeed(TMancalaPit* pit, int32_t location, TBitmapLayer* layer, int32_t picture, TMancalaScene* scene);
    // Cancels the restacking calls queued for it.
    ~TMancalaSeed() override;

    void Notify(int32_t code) override;

    // A stone of a sowing from `from` to `to`, the `order`-th of the move.
    void Sow(int32_t from, int32_t to, int32_t order, int32_t player, bool animate);
    // Jumps to the resting step (or the end) and fast-forwards the rest.
    void Finish();
    void MoveSeed(int32_t from, int32_t to, bool lift, int32_t delayMs, TMancalaSeedSound sound, bool resort);
    void FlyToRightStore(int32_t from, int32_t order, bool lift);
    void FlyToLeftStore(int32_t from, int32_t order, bool lift);
    // The final count's hop: up, a pause of order x 250 ms, down; its end raises the counter.
    void Hop(int32_t order, bool hop);

    void SetSeedPicture(int32_t picture);
    int32_t NormalPicture() const { return mNormalPicture; }
    int32_t LitPicture() const { return mLitPicture; }

    TMancalaPit* Pit() const { return mPit; }
    void SetPit(TMancalaPit* pit) { mPit = pit; }
    TPoint Cell() const { return mCell; }
    void SetCell(TPoint cell) { mCell = cell; }
    bool IsMoving() const { return mMoving; }
    void SetMoving(bool moving) { mMoving = moving; }
    int32_t Target() const { return mTarget; }
    void SetTarget(int32_t place) { mTarget = place; }
    int32_t Location() const { return mLocation; }
    // The point its pit gave it last (where it comes to rest).
    TPoint RestPoint() const { return mRest; }

private:
    void AddRestingStep(TScriptStep* step);
    // Starts a movement: clears a finished script first, sets the moving flag, forgets the resting
    // step when asked, and raises the stone in its layer.
    void BeginMovement(bool forgetResting, bool toFront);
    TPoint Lift(int32_t from);
    void Glide(TPoint a, TPoint b);
    void Curve(TPoint a, TPoint b, int32_t t1, int32_t t2, int32_t t3, int32_t t4);
    void Arc(TPoint a, TPoint b, double startDegrees, double endDegrees, int32_t halfCircle);
    TPoint AroundRight(TPoint p);
    TPoint AroundLeft(TPoint p);
    void DropSound();
    void FinishUp(TPoint target, bool resort);
    // The resting point in the stone's pit.
    TPoint TakeTargetPoint();
    void SameRow(int32_t from, int32_t order);
    void OtherRow(int32_t from, int32_t order);
    void ToRightStore(int32_t from, int32_t order, bool laps);
    void ToLeftStore(int32_t from, int32_t order, bool laps);

    TMancalaPit* mPit;
    TMancalaScene* mScene;
    TPoint mCell;
    TPoint mRest;
    bool mMoving = false;
    bool mCountNotice = false;
    TScriptStep* mResting = nullptr; // a step of the script
    int32_t mLocation;
    int32_t mLitPicture;
    int32_t mNormalPicture;
    int32_t mTarget = -1;
};
