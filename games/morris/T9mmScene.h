#pragma once
// The drawn side of the Morris board: where each of the 24 points lies on the painted board of a
// level range, the 18 men and where each one stands, the lost piles, the point nearest a click,
// and the pictures and sounds the range registers with the game module. Three scenes, one per
// level range (1-5, 6-8, 9-10), each with its own board picture, point table, hands and idle
// sounds. The play pane (T9mmPlayPane) owns the current scene.
//
// Locations are the rules' numbers: 0-23 points, 24 and 25 the hands, 26 and 27 the lost piles
// of players 1 and 2. The near hand (24) is always the child's: when the computer plays first the
// rules' 24 and 25 are exchanged on their way in (lost piles and points never are).
//
// The point tables are the only geometry: the perspective boards have no transform.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/stage/ScriptedSprite.h"
#include "games/morris/T9mmHighlighter.h"

class TAnimLayer;
class TBackgroundLayer;
class TGameModule;
class T9mmPiece;
class T9mmPlayPane;
class T9mmScene;

struct T9mmBoardPoint {
    int32_t x;
    int32_t y;
};

// The point table of a range (0 levels 1-5, 1 levels 6-8, 2 levels 9-10).
const T9mmBoardPoint* T9mmPointTable(int32_t range);
// The range index of a level, -1 outside 1-10.
int32_t T9mmRangeOfLevel(int32_t level);
// The first point with d = dx² + dy² <= 64, else the nearest (first of equals) when d < 800, else -1.
int32_t T9mmNearestPoint(const T9mmBoardPoint* table, TPoint point);

// What a range's scene shows: its board picture and the pictures and sounds of its men, piles and
// count that it registers with the module (a missing one leaves that picture empty or that sound
// silent).
struct T9mmSceneResources {
    int32_t board;
    std::vector<int32_t> pictures;
    std::vector<int32_t> sounds;
};
const T9mmSceneResources& T9mmRangeResources(int32_t range);

inline constexpr int32_t kPieceOffScreen = 20000;
inline constexpr int32_t kNoLocation = 28;
inline constexpr int32_t kNoBehavior = 0x7FFFFFFF;

// The far hand of levels 1-5 drawn as a pile; a click on it (two-player games, player 2 to place)
// takes the top man from the pile and starts dragging it.
class T9mmHandPile : public TScriptedSprite {
public:
    explicit T9mmHandPile(T9mmScene& scene);
    void Notify(int32_t code) override;
    int32_t Trigger(const TMouseEvent& event) override;
    void Finish();
    void AddRestingStep(TScriptStep* step);
    // Picture, wait `delay` ms, resting picture.
    void Flash(int32_t picture, int32_t resting, int32_t delay);
    bool IsBusy() const { return mBusy != 0; }

private:
    T9mmScene& mScene;
    TScriptStep* mResting = nullptr;
    int32_t mBusy = 0;
};

class T9mmScene {
public:
    T9mmScene(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane);
    virtual ~T9mmScene();
    T9mmScene(const T9mmScene&) = delete;
    T9mmScene& operator=(const T9mmScene&) = delete;

    virtual void ClearLostPiles();
    virtual int32_t GetRangeIndex() const = 0;
    // Sends the man to `to` (exchanged unless raw); 1 when its previous movement still ran, so the
    // two end in one report.
    virtual int32_t PlacePiece(T9mmPiece* man, int32_t to, int32_t behavior, int32_t animate, bool raw);
    virtual int32_t MovePiece(int32_t from, int32_t to, int32_t behavior, int32_t animate);
    virtual void CollectHandPieces(int32_t hand, std::vector<T9mmPiece*>& list);
    virtual void CollectPlayedPieces(std::vector<T9mmPiece*>& list);
    // Every running man finishes, then the highlighter's markers; true when a man ran.
    virtual bool FinishAnimations();
    virtual void OnPieceArrived(int32_t) {}
    virtual bool ShowsHandAsPile(int32_t) const { return false; }
    virtual int16_t GetHandCount() const { return 0; }
    virtual int16_t AnimateHandPile(int32_t) { return 0; }
    virtual void ClearCountPending() {}
    virtual void SetHandCount(int32_t, bool) {}

    // Points: the table; hands: the man's own home; lost piles: off screen.
    TPoint GetLocationPosition(int32_t location, const T9mmPiece* man) const;
    T9mmPiece* FindPieceAt(int32_t location) const;
    int32_t FindNearestPoint(TPoint point) const { return T9mmNearestPoint(mPoints, point); }
    // 24 and 25 exchanged when the computer is player 1.
    int32_t ExchangeHand(int32_t location) const;
    // The idle sounds that are due play on the channel pool; each then waits again.
    void PlayDueSounds();
    void RestartIdleSounds();

    T9mmPlayPane& Pane() const { return *mPane; }
    TAnimLayer* AnimLayer() const { return mLayer; }
    T9mmHighlighter& Highlighter() { return mHighlighter; }
    const std::vector<T9mmPiece*>& LostPile(int32_t location) const { return location == 26 ? mLost1 : mLost2; }
    const std::vector<std::unique_ptr<T9mmPiece>>& NearMen() const { return mNearMen; }
    const std::vector<std::unique_ptr<T9mmPiece>>& FarMen() const { return mFarMen; }

protected:
    struct IdleSound {
        int32_t id;
        int32_t minMs;
        int32_t maxMs;
        uint32_t due = 0;
    };
    // The module's old lists dropped, these registered and preloaded.
    void RegisterResources(const std::vector<int32_t>& pictures, const std::vector<int32_t>& sounds);
    void SetBackground(int32_t pictureId);

    T9mmHighlighter mHighlighter; // first: it goes last
    TBackgroundLayer* mBackground;
    TAnimLayer* mLayer;
    T9mmPlayPane* mPane;
    const T9mmBoardPoint* mPoints = nullptr;
    std::vector<IdleSound> mIdleSounds;
    std::vector<T9mmPiece*> mLost1;
    std::vector<T9mmPiece*> mLost2;
    std::vector<std::unique_ptr<T9mmPiece>> mNearMen;
    std::vector<std::unique_ptr<T9mmPiece>> mFarMen; // after the near men: deleted before them
};

class T9mmScene1to5 : public T9mmScene {
public:
    T9mmScene1to5(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane);
    ~T9mmScene1to5() override;
    void ClearLostPiles() override;
    int32_t GetRangeIndex() const override { return 0; }
    int32_t PlacePiece(T9mmPiece* man, int32_t to, int32_t behavior, int32_t animate, bool raw) override;
    bool FinishAnimations() override;
    void OnPieceArrived(int32_t code) override;
    bool ShowsHandAsPile(int32_t hand) const override { return ExchangeHand(hand) == 25; }
    int16_t GetHandCount() const override { return mHandCount; }
    int16_t AnimateHandPile(int32_t delay) override;
    void ClearCountPending() override { mCountFollowsHand = 0; }
    // The count shows 15067 + n for 1-9 and nothing otherwise; with updatePiles the lower pile
    // shows 15077 while n > 0, the upper 15081 while n >= 2.
    void SetHandCount(int32_t n, bool updatePiles) override;

    TSprite& CountSprite() { return *mCount; }
    T9mmHandPile& LowerPile() { return *mLowerPile; }
    T9mmHandPile& UpperPile() { return *mUpperPile; }

private:
    std::unique_ptr<TSprite> mCount;
    std::unique_ptr<T9mmHandPile> mLowerPile;
    std::unique_ptr<T9mmHandPile> mUpperPile;
    int16_t mHandCount = 9;
    int32_t mCountFollowsHand = 0;
};

class T9mmScene6to8 : public T9mmScene {
public:
    T9mmScene6to8(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane);
    int32_t GetRangeIndex() const override { return 1; }
};

class T9mmScene9to10 : public T9mmScene {
public:
    T9mmScene9to10(TBackgroundLayer* background, TAnimLayer* layer, T9mmPlayPane* pane);
    int32_t GetRangeIndex() const override { return 2; }
};
