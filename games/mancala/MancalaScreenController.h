#pragma once
// The Mancala play pane with its scene: it owns the level range's scene (pits, stores, counters,
// stones and highlighter), turns a click on a pit into the child's move for the board, passes
// mouse movement to the right counter's counting aid, and counts the animations one forced
// behaviour of the board starts, so that the board learns when they are over.
//
// A click first fast-forwards every running stone and marker, then is judged: a legal move goes
// to the board at once; a refusal prompts, except that a click that only stopped something and
// hit no pit or store passes silently.
// Main thread only.

#include <cstdint>
#include <memory>

#include "games/mancala/MancalaInputController.h"
#include "games/mancala/MancalaScene.h"

// What the screen registers with the module for each level range (1-3): the normal stone pictures
// (their lit pictures, one id lower, are loaded as needed) and the stone sounds.
inline constexpr int32_t kMancalaScenePictures[3][6] = {{22004, 22006, 22008, 22010, 22012, 22014},
                                                        {22016, 22018, 22020, 22022, 22024, 22026},
                                                        {22028, 22030, 22032, 22034, 22036, 22038}};
inline constexpr int32_t kMancalaSceneSounds[] = {22017, 22018, 22019, 22020, 22015, 22016};

class TMancalaScreenController : public TMancalaInputController, public TMancalaAnimationSink {
public:
    TMancalaScreenController(TPane* parent, TGameModule* module);
    ~TMancalaScreenController() override;

    void SetBoard(TMancalaBoard* board) override;

    int32_t OnButtonDown(const TMouseEvent& event) override;
    int32_t OnMouseMove(const TMouseEvent& event) override;

    void SowFor(int32_t behaviorId, int32_t pit, int32_t player, int32_t animate) override;
    void CaptureFor(int32_t behaviorId, int32_t pit, int32_t store, int32_t animate) override;
    void CollectAllFor(int32_t behaviorId, int32_t animate) override;
    void FinalCountFor(int32_t behaviorId, int32_t animate) override;
    void FlashStoreFor(int32_t behaviorId, int32_t player) override;
    void HilitePitsFor(int32_t behaviorId, const TMancalaPitSet& pits) override;
    void FinishAnimations() override;
    int32_t PendingCount() const override { return mPending; }

    bool NeedsNewScene(int32_t level) const override;
    void CreateScene(int32_t level, int32_t stones) override;
    void NewGame(int32_t stones) override;
    void SyncWithPosition(const TMancalaPosition& position) override;
    void SwapRows(bool swapped) override;
    bool RowsSwapped() const override;

    void PollIdleSounds() override;
    void RestartIdleSounds() override;

    void ShowMoveUndone(int32_t pit, int32_t stones, int32_t player, int32_t storeBefore) override;
    void ShowMoveRedone(int32_t pit, int32_t stones, int32_t player, int32_t captured) override;
    void ShowGameOver() override;
    void LeaveGameOver() override;

    TMancalaAdviceListener& AdviceListener() override { return mAdvice; }

    // The animation count.
    void AddPending() override { ++mPending; }
    // One counted animation has ended: at 0 the pending behaviour is reported, and after the deal
    // the board resumes. Never below 0.
    void OnAnimationDone() override;
    // 0 asks for no report.
    void SetPendingBehavior(int32_t behaviorId) override { mPendingBehavior = behaviorId == 0 ? kMancalaNoBehavior : behaviorId; }
    int32_t FirstOption() const override;
    void RepaintNow() override;

    TMancalaScene* Scene() const { return mScene.get(); }
    int32_t PendingBehavior() const { return mPendingBehavior; }
    int32_t CurrentLevel() const { return mLevel; }
    // A click at a screen point, as the pane takes it (the board judges it).
    void ClickAt(TPoint point);

private:
    class TAdviceSink : public TMancalaAdviceListener {
    public:
        explicit TAdviceSink(TMancalaScreenController& owner) : mOwner(owner) {}
        void Notify(const TMancalaAdviceEvent* event) override;

    private:
        TMancalaScreenController& mOwner;
    };

    // Sets the behaviour that the scene's animations complete.
    void Begin(int32_t behaviorId);
    // A behaviour whose operation started nothing completes at once.
    void CompleteIfIdle();
    const int8_t* Counts() const;
    void RegisterResources();

    std::unique_ptr<TMancalaScene> mScene;
    int32_t mPendingBehavior = kMancalaNoBehavior;
    int32_t mPending = 0;
    int16_t mLevel = -1;
    TAdviceSink mAdvice{*this};
};
