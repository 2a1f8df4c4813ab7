#pragma once
// A play pane without a scene: it carries out every request of the board, the history and the
// module on counters and a log instead of pictures. By default each animation request completes
// at once; with HoldAnimations a request stays running until CompleteAnimations reports it, so a
// caller can see the board wait. Serves until the screen's own pane exists, and as the pane of
// tests.

#include <cstdint>
#include <string>
#include <vector>

#include "games/mancala/MancalaInputController.h"

class TMancalaStandInController : public TMancalaInputController {
public:
    TMancalaStandInController(TPane* parent, TGameModule* module);

    void SowFor(int32_t behaviorId, int32_t pit, int32_t player, int32_t animate) override;
    void CaptureFor(int32_t behaviorId, int32_t pit, int32_t store, int32_t animate) override;
    void CollectAllFor(int32_t behaviorId, int32_t animate) override;
    void FinalCountFor(int32_t behaviorId, int32_t animate) override;
    void FlashStoreFor(int32_t behaviorId, int32_t player) override;
    void HilitePitsFor(int32_t behaviorId, const TMancalaPitSet& pits) override;
    void FinishAnimations() override;
    int32_t PendingCount() const override { return int32_t(mRunning.size()); }

    bool NeedsNewScene(int32_t level) const override;
    void CreateScene(int32_t level, int32_t stones) override;
    void NewGame(int32_t stones) override;
    void SyncWithPosition(const TMancalaPosition& position) override;
    void SwapRows(bool swapped) override;
    bool RowsSwapped() const override { return mSwapped; }

    void PollIdleSounds() override { ++mIdlePolls; }
    void RestartIdleSounds() override { ++mIdleRestarts; }

    void ShowMoveUndone(int32_t pit, int32_t stones, int32_t player, int32_t storeBefore) override;
    void ShowMoveRedone(int32_t pit, int32_t stones, int32_t player, int32_t captured) override;
    void ShowGameOver() override;
    void LeaveGameOver() override;

    TMancalaAdviceListener& AdviceListener() override { return mAdvice; }

    // Requests stay running until CompleteAnimations (true) or complete at once (false).
    void HoldAnimations(bool hold) { mHold = hold; }
    // Reports every running request to the board, oldest first.
    void CompleteAnimations();

    // What was asked, one line per request ("sow 1205003 pit 2 player 1 animate 1", ...).
    const std::vector<std::string>& Log() const { return mLog; }
    void ClearLog() { mLog.clear(); }
    const std::vector<int32_t>& Running() const { return mRunning; }
    int32_t SceneGroup() const { return mSceneGroup; } // 0 before the first scene
    int32_t Stones() const { return mStones; }
    const TMancalaPitSet& Hilited() const { return mHilited; }
    const TMancalaPitSet& AdviceFirst() const { return mAdviceFirst; }
    const TMancalaPitSet& AdviceSecond() const { return mAdviceSecond; }
    int32_t AdviceCount() const { return mAdviceCount; }
    bool ShowsGameOver() const { return mGameOverShown; }
    int32_t IdlePolls() const { return mIdlePolls; }
    int32_t IdleRestarts() const { return mIdleRestarts; }
    int32_t Syncs() const { return mSyncs; }

    // 1 for levels 1-5, 2 for 6-8, 3 for 9-10.
    static int32_t LevelGroup(int32_t level);

private:
    class TAdviceSink : public TMancalaAdviceListener {
    public:
        explicit TAdviceSink(TMancalaStandInController& owner) : mOwner(owner) {}
        void Notify(const TMancalaAdviceEvent* event) override;

    private:
        TMancalaStandInController& mOwner;
    };

    // Runs or completes a request.
    void Start(int32_t behaviorId, const std::string& line);

    std::vector<std::string> mLog;
    std::vector<int32_t> mRunning;
    bool mHold = false;
    bool mSwapped = false;
    bool mGameOverShown = false;
    int32_t mSceneGroup = 0;
    int32_t mStones = 0;
    int32_t mIdlePolls = 0;
    int32_t mIdleRestarts = 0;
    int32_t mSyncs = 0;
    int32_t mAdviceCount = 0;
    TMancalaPitSet mHilited;
    TMancalaPitSet mAdviceFirst;
    TMancalaPitSet mAdviceSecond;
    TAdviceSink mAdvice{*this};
};
