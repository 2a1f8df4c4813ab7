#pragma once
// The Mancala board: the board entity (VIN 6) of the Mancala screen. It plays the child's and the
// computer's moves through the rules, sets up the players, owns the teacher, the move history and
// the computer-player driver, ends the game with the teacher's events and the level result, and
// carries out the board's forced behaviours 1205001-1205022 through the play pane.
//
// Forced behaviours: a behaviour that animates waits until the play pane reports its animations
// ended; one that animates nothing, or lacks the payload it needs (the move message of a move or
// capture, an advice event of kind 8 for the advice highlights), completes at once. Every
// animation request carries the animate flag (the first option flag inverted).
//
// The computer-active flag is the base's turn-open flag: ResumePlay starts the computer,
// PausePlay stops it.
// Main thread only.

#include <cstdint>
#include <memory>

#include "framework/Board.h"
#include "framework/LevelRecord.h"
#include "games/mancala/MancalaHistory.h"
#include "games/mancala/MancalaMove.h"

class TMancalaGame;
class TMancalaInputController;
class TMancalaPlayerDriver;
class TMancalaPosition;

class TMancalaBoard : public CBoard {
public:
    // VIN 6 of game 1 at the record's level; one player unless the record says two.
    TMancalaBoard(TMancalaPosition* position, const TLevelRecord& record, TMancalaGame* module,
                  TMancalaInputController* controller);
    ~TMancalaBoard() override;

    int32_t Tick() override;
    // The base's attach, then the teacher and the history are made.
    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    void ExhibitForcedBehavior(int32_t responseId) override;
    void FinishForcedBehavior(int32_t responseId) override;
    int32_t CancelResponse(int32_t responseId) override;
    void CompleteInProgressResponse(int32_t responseId) override;

    int32_t BlocksRandomActions() override;
    int32_t IsGameOver() override;
    int16_t GetSideToMove() override;
    void InitializePlayers(int32_t computerFirst) override;
    int32_t IsGameInProgress() override;
    void NotifyTeacherOfState() override;
    void ResumeEverything() override;
    TMoveHistory* GetHistory() override { return mHistory.get(); }
    TGameModule* GetModule() override;
    int16_t GetWinner() override;

    // The computer's side becomes active (ResumePlay); answers whether it is the computer's turn now.
    int32_t StartComputer();
    // PausePlay.
    void StopComputer() { PausePlay(); }

    bool VINISValidChildMove(const TMancalaMove& move);
    void VINMakeChildMove(const TMancalaMove& move);
    void SubmitRejectedChildMove(const TMancalaMove& move);
    void VINMakeComputerMove(const TMancalaMove& move, int16_t side);
    // Steps the sowing to its end; answers the final state.
    int32_t RunSowingSteps();
    void RestartWithOptions(const TLevelRecord& record);

    TMancalaHistory* History() const { return mHistory.get(); }
    TMancalaPlayerDriver* Driver() const { return mDriver.get(); }
    TMancalaPosition* Position() const { return mPosition; }
    const TLevelRecord& Options() const { return mLevelRecord; }
    int16_t OptionsLevel() const { return mLevelRecord.level; }
    // 1 when animations are requested (the first option flag clear).
    int32_t AnimateFlag() const { return mLevelRecord.firstOption ? 0 : 1; }

protected:
    TComputerPlayerDriver* PlayerDriver() override;
    void DropPlayerDriver() override;
    TComputerPlayerDriver* MakePlayerDriver(int16_t side, int32_t startNow) override;

private:
    void MakeTeacher();
    void DeleteTeacher();
    void GameOverRoutine();

    TMancalaGame* mModule;
    TMancalaPosition* mPosition;
    TMancalaInputController* mController;
    std::unique_ptr<TMancalaHistory> mHistory;
    std::unique_ptr<TMancalaPlayerDriver> mDriver;
    std::unique_ptr<TTeacher> mOwnedTeacher;
};
