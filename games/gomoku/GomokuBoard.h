#pragma once
// The Gomoku board: the CBoard of the Gomoku screen (VIN 6 of game 2). It turns the child's clicks
// and the computer's choices into moves on the position, keeps whose turn it is, starts and ends
// games, owns the teacher, the move history and the player driver, reports finished games to the
// module's level record and carries out the board's forced behaviours 1105001-1105023 through the
// scene and the input controller.
//
// - Gates: the child may move in teacher states 2, 4, 6 and 7; in 1, 3 and 5 a click reaches the
//   teacher as a refused move without a slot.
// - Game over: 0 side 1 won, 1 side 2 won, 2 a draw (a loss for the level), 3 the child won and
//   completed the level.
// - Behaviours answering an event of kind 10 are only carried out for 1105002, 1105009, 1105010
//   and (a game in progress but not started) 1105011; the others complete at once.
// Main thread only.

#include <cstdint>
#include <memory>

#include "entities/EnumIds.h"
#include "framework/Board.h"
#include "framework/LevelRecord.h"
#include "games/gomoku/GomokuPosition.h"

class TGomokuAdvisor;
class TGomokuGame;
class TGomokuHistory;
class TGomokuInputController;
class TGomokuPlayerDriver;
class TGomokuScene;

// The event kind whose behaviours are mostly only traced.
inline constexpr int32_t kGomokuFilteredEventKind = 10;
// The button the play and rules behaviours light, and the picture.
inline constexpr int32_t kGomokuHilitePicture = 29232;
inline constexpr int32_t kGomokuButtonHiliteMs = 1000;

class TGomokuBoard : public CBoard {
public:
    TGomokuBoard(TGomokuPosition& position, const TLevelRecord& record, TGomokuGame& module, TGomokuInputController& controller);
    ~TGomokuBoard() override;

    int32_t Tick() override;
    // The base's, then the teacher (joined to the position and the advisor), the history (joined to
    // the position) and the teacher's idle timer.
    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    void ExhibitForcedBehavior(int32_t responseId) override;
    void FinishForcedBehavior(int32_t responseId) override;
    int32_t CancelResponse(int32_t responseId) override;
    void CompleteInProgressResponse(int32_t responseId) override;

    // Nothing at all while there is no move to take back or replay; otherwise the base's.
    void UndoMove() override;
    void RedoMove() override;
    int32_t BlocksRandomActions() override;
    int32_t IsGameOver() override;
    int16_t GetSideToMove() override;
    void InitializePlayers(int32_t computerMovesFirst) override;
    int32_t IsGameInProgress() override;
    void NotifyTeacherOfState() override;
    void SuspendEverything() override;
    void ResumeEverything() override;
    TMoveHistory* GetHistory() override;
    TGameModule* GetModule() override;
    int16_t GetWinner() override;

    int32_t IsLegalChildMove(const TGomokuSlot& slot);
    void PlayChildMove(const TGomokuSlot& slot);
    void ReportClick(const TGomokuSlot& slot);
    void VINMakeComputerMove(const TGomokuSlot& slot, int16_t side);
    void RestartBoard(const TLevelRecord& record);
    void GameOver();

    const TLevelRecord& Record() const { return mLevelRecord; }
    TGomokuHistory* History() const { return mHistory.get(); }
    TGomokuPlayerDriver* Driver() const { return mDriver.get(); }
    TGomokuPosition& Position() const { return mPosition; }
    int32_t Started() const { return mStarted; }
    int32_t PreviousFirstOption() const { return mPreviousFirstOption; }

protected:
    TComputerPlayerDriver* PlayerDriver() override;
    void DropPlayerDriver() override;
    TComputerPlayerDriver* MakePlayerDriver(int16_t side, int32_t startNow) override;

private:
    // The teacher for the record's player count, joined to the position and the advisor.
    void MakeTeacher();
    TGomokuScene* Scene() const;
    TGomokuAdvisor* Advisor() const;
    // Completes the behaviour before returning.
    void CompleteAtOnce(int32_t responseId) { OnAnimationComplete(responseId); }
    // The advice event of the current transaction's slot lists, or complete at once.
    void AdviceHighlight(int32_t responseId, bool second);
    void HiliteBarButton(int32_t command);

    TGomokuGame& mGame;
    TGomokuPosition& mPosition;
    TGomokuInputController& mController;
    std::unique_ptr<TGomokuHistory> mHistory;
    std::unique_ptr<TGomokuPlayerDriver> mDriver;
    int32_t mStarted = 0;
};
