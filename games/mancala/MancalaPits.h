#pragma once
// The pits and stores of the Mancala board, and the counters beside the stores.
//
// A pit is no sprite of its own (the board picture shows it): it knows its screen geometry, holds
// the stones lying in it (it owns them), chooses where an arriving stone comes to rest, keeps its
// stones drawn lower-in-front, and tells whether a click hits it. A store lays its stones along its
// long axis and takes clicks within 25 pixels of it.
//
// A counter is the animated sign beside a store that opens and shows a two-digit number: the
// store's total at the end of a game, and on the right counter, while the child has opened it, the
// number of stones in the pit under the mouse. It is hidden (after Reset), shown closed, opening or
// open; busy (the final count) makes it ignore clicks.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/animation/AnimatedSprite.h"
#include "engine/foundation/Geometry.h"
#include "engine/media/SoundChannel.h"
#include "games/mancala/MancalaGeometry.h"

class TBitmapLayer;
class TMancalaSeed;

class TMancalaPit {
public:
    TMancalaPit(const TMancalaPlaceGeometry& geometry, int32_t location, TBitmapLayer* layer, TMancalaCell cell);
    TMancalaPit(const TMancalaPit&) = delete; // stones point back at their pit
    TMancalaPit& operator=(const TMancalaPit&) = delete;
    // Deletes every stone of the pit.
    virtual ~TMancalaPit();

    // The resting point for `seed`, which is coming into this pit; the seed remembers its cell.
    virtual TPoint PlaceSeed(TMancalaSeed& seed);
    // Inside the hit rectangle (left and top inclusive).
    virtual bool HitTest(TPoint point) const;
    // The stones, ordered by their y position, are restacked so lower stones draw in front.
    virtual void Rearrange();
    int32_t Count() const { return int32_t(mSeeds.size()); }

    // The stone joins the pit (by its y position; among equals before or after at random); its
    // pit becomes this one and its pending target is cleared.
    void AddSeed(TMancalaSeed* seed);
    // The stone with the smallest y, taken out; null when the pit is empty.
    TMancalaSeed* TakeFirstSeed();
    // Every stone in order; the pit is left empty.
    std::vector<TMancalaSeed*> TakeAllSeeds();
    // Deletes one stone chosen at random (the first when fewer than two).
    void RemoveRandomSeed();
    // Every running stone finishes; true when any ran.
    bool FinishSeeds();
    // The stone leaves the pit without being deleted (nothing when it is not there).
    void Release(TMancalaSeed* seed);

    const std::vector<TMancalaSeed*>& Seeds() const { return mSeeds; }
    const TMancalaPlaceGeometry& Geometry() const { return mGeometry; }
    TPoint Centre() const { return {mGeometry.cx, mGeometry.cy}; }
    int32_t Location() const { return mLocation; }
    void SetLocation(int32_t location) { mLocation = location; }
    TMancalaCell Cell() const { return mCell; }

protected:
    std::vector<TMancalaSeed*> mSeeds; // owned, by y
    TMancalaPlaceGeometry mGeometry;
    int32_t mLocation;
    TBitmapLayer* mLayer; // not owned
    TMancalaCell mCell;
};

class TMancalaStore : public TMancalaPit {
public:
    TMancalaStore(const TMancalaPlaceGeometry& geometry, int32_t location, TBitmapLayer* layer);

    // A point on the axis, scattered up to 8 pixels sideways.
    TPoint PlaceSeed(TMancalaSeed& seed) override;
    // Within 25 pixels of the axis (inside its rectangle widened by 25).
    bool HitTest(TPoint point) const override;
};

// Where the counters' digit pictures start: 22180 + digit.
inline constexpr int32_t kMancalaDigitBase = 22180;
// The sound of the first counter opened by a click in a program run.
inline constexpr int32_t kMancalaCounterOpenSound = 22030;

class TMancalaCounter : public TAnimatedSprite {
public:
    // On the layer, hidden; the two 'ANIM's are loaded when shown or opened.
    TMancalaCounter(TBitmapLayer* layer, int32_t openAnimId, int32_t closedAnimId, TSoundPoolTicket* ticket);
    ~TMancalaCounter() override;

    void SetDigitsPosition(int32_t x, int32_t y);
    // -2 redraws the number shown; -1 shows none.
    void SetNumber(int32_t number);
    void Increment() { SetNumber(mNumber + 1); }
    // No number, out of sight (1000 pixels right and down), neither shown, open nor opening.
    void Reset();
    void ShowClosed();
    void Open();
    void Close();
    // Open: the counter and its digits go to the head of the layer.
    void BringToFront();
    // A click: ignored while busy; an open counter closes, a closed one opens for the child.
    int32_t Trigger(const TMouseEvent& event) override;
    void Notify(int32_t code) override;

    int32_t Number() const { return mNumber; }
    bool IsOpen() const { return mOpen; }
    bool IsOpening() const { return mOpening; }
    bool IsShown() const { return mShown; }
    bool OpenedByChild() const { return mOpenedByChild; }
    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }
    // The child's opening is forgotten (a new game).
    void ForgetChild() { mOpenedByChild = false; }
    TSprite& TensDigit() { return mTens; }
    TSprite& UnitsDigit() { return mUnits; }

private:
    int32_t mOpenAnim;
    int32_t mClosedAnim;
    TSoundPoolTicket* mTicket; // the scene's
    TSprite mTens;
    TSprite mUnits;
    int32_t mNumber = -1;
    bool mOpen = false;
    bool mOpening = false;
    bool mShown = false;
    bool mOpenedByChild = false;
    bool mBusy = false;
};

// Whether a counter was opened by a click in this program run (the layer's reset clears it).
extern bool gMancalaCounterClicked;
