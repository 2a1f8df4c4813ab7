#pragma once
// The board of Nine Men's Morris: it plays the child's and the computer's moves on the rules,
// keeps whose turn it is, records results, owns the teacher, the move history and the computer
// player, announces mills ('CMH9') and carries out the board behaviours 1005001-1005041 of the
// response tables through the play pane.
//
// - The child's moves come from the play pane (VINISValidChildMove, then VINMakeChildMove or
//   ReportRejectedMove); the computer's from the driver (VINMakeComputerMove).
// - A refused click is broadcast by the rules as a refusal for the teacher; a click the rules would
//   accept as it stands is never played from there (no man moved): the refusal of {28, 28, 1} is
//   broadcast instead.
// - An event that comes again because a character was clicked after answering it moves no man,
//   clears nothing, chooses no players and counts no hand again: those behaviours complete at once.
// - 'CMH9' holds the world's computer-player list until it is handled; a board deleted first lets
//   the list run again.
// Main thread only.

#include "entities/VOMBusyTraceObserver.h"
#include "framework/Board.h"
#include "framework/LevelRecord.h"
#include "games/morris/T9mmPlayerDriver.h"
#include "games/morris/T9mmPosition.h"

#include <cstdint>
#include <memory>

class T9mmHistory;
class T9mmInputController;
class TTeacher;

inline constexpr uint32_t kMillAnnounceMessage = 'CMH9';
inline constexpr int32_t kBoardCommandMill = kBoardCommandGame7;

// Board behaviours of the response tables.
enum : int32_t {
    k9mmBehaviorFirst = 1005001,
    k9mmBehaviorHiliteChildUnplayed = 1005002,
    k9mmBehaviorHiliteChildMovable = 1005003,
    k9mmBehaviorHiliteOppCapturable = 1005004,
    k9mmBehaviorHilitePlayButton = 1005009,
    k9mmBehaviorHiliteRulesButton = 1005010,
    k9mmBehaviorChildPieceCaptured = 1005011,
    k9mmBehaviorOppPieceCaptured = 1005012,
    k9mmBehaviorOppPlaceMove = 1005014,
    k9mmBehaviorOppLeapMove = 1005015,
    k9mmBehaviorOppSlideMove = 1005016,
    k9mmBehaviorClearBoard = 1005017,
    k9mmBehaviorOppMovesFirst = 1005032,
    k9mmBehaviorPlayRealWorldVideo = 1005033,
    k9mmBehaviorHilitePotentialOpenFork = 1005038,
    k9mmBehaviorHilitePotentialDoubleMill = 1005039,
    k9mmBehaviorDecrementBucketCounter = 1005040,
    k9mmBehaviorLast = 1005041,
};
// The kind of a test event to which the board's behaviours only answer with a trace.
inline constexpr int32_t kEventKindTraceOnly = 10;
// How long a highlight blinks.
inline constexpr int32_t kHandHighlightMs = 2000;
inline constexpr int32_t kPointHighlightMs = 1000;
// The bar's buttons a behaviour blinks, and their blinking picture.
inline constexpr int32_t kPlayButtonCommand = 13002;
inline constexpr int32_t kRulesButtonCommand = 13000;
inline constexpr int32_t kButtonBlinkPicture = 15080;

class T9mmBoard : public CBoard {
public:
    // The board entity of the module over the live position; players from the two-player flag.
    T9mmBoard(T9mmPosition& position, const TLevelRecord& record, TGameModule* module, T9mmInputController* playPane);
    // The teacher, the driver and the history go; a held computer-player list runs again.
    ~T9mmBoard() override;

    int32_t Tick() override;
    // The base's attach, then the teacher, the busy trace, the history and the teacher's timer.
    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    void ExhibitForcedBehavior(int32_t responseId) override;
    void FinishForcedBehavior(int32_t responseId) override;
    int32_t CancelResponse(int32_t responseId) override;
    void CompleteInProgressResponse(int32_t responseId) override;

    int32_t BlocksRandomActions() override;
    int32_t IsGameOver() override { return mPosition.IsGameOver(); }
    int16_t GetSideToMove() override { return int16_t(mPosition.GetSideToMove()); }
    void InitializePlayers(int32_t computerFirst) override;
    int32_t IsGameInProgress() override;
    int32_t HandleBoardMessage(uint32_t code) override;
    void NotifyTeacherOfState() override;
    void SuspendEverything() override;
    void ResumeEverything() override;
    void RunGameCommand(int32_t command) override;
    TMoveHistory* GetHistory() override;
    TGameModule* GetModule() override { return mModule; }
    int16_t GetWinner() override { return int16_t(mPosition.GetWinner()); }

    // 0 in the teacher states where the child may not move, else the rules' CheckMove.
    int32_t VINISValidChildMove(const T9mmMove& move);
    // Whether the child may pick up the man resting at `manLocation` for `move`.
    int32_t CanPickPiece(int32_t manLocation, const T9mmMove& move);
    void VINMakeChildMove(const T9mmMove& move);
    void VINMakeComputerMove(const T9mmMove& move, int16_t side);
    void ReportRejectedMove(const T9mmMove& move);
    // New options: a fresh teacher, no players, no game.
    void Restart(const TLevelRecord& record);
    int32_t IsComputerFirst() const { return mComputerSide == 1 ? 1 : 0; }

    // The teacher sets the point of the mill to announce (-1: none).
    void SetMillPoint(int16_t point) { mMillPoint = point; }
    int16_t MillPoint() const { return mMillPoint; }
    const TLevelRecord& LevelRecord() const { return mLevelRecord; }
    T9mmPosition& Position() { return mPosition; }
    T9mmInputController* PlayPane() const { return mPlayPane; }
    T9mmPlayerDriver* Driver() const { return mDriver.get(); }
    T9mmHistory* History() const { return mHistory.get(); }
    TTeacher* Teacher() const { return mTeacher; }
    int32_t ChildMadeMill() const { return mChildMadeMill; }
    int32_t OpponentMadeMill() const { return mOpponentMadeMill; }
    int32_t PreviousFirstOption() const { return mPreviousFirstOption; }
    // The coach's analysis the driver runs first (set by the module; empty without a coach).
    void SetCoachAnalysis(T9mmCoachAnalysis coach) { mCoach = std::move(coach); }

protected:
    TComputerPlayerDriver* PlayerDriver() override;
    void DropPlayerDriver() override;
    TComputerPlayerDriver* MakePlayerDriver(int16_t side, int32_t startNow) override;

private:
    void EndOfGame();
    void MakeTeacher();
    void DeleteTeacher();
    // The behaviour completes at once ("BEHAVIOR COMPLETE").
    void CompleteAtOnce(int32_t responseId);
    // The points the rules would let the current player choose next, ascending, at most 20.
    std::vector<int32_t> LegalMapPoints() const;
    // The advice event the board is answering (kind 4), or null.
    const class T9mmAdviceEvent* AnsweredAdvice() const;
    void HighlightAdvice(int32_t responseId, bool secondList);
    // The move of the answered event's message, with its missing ends as 28.
    bool PayloadMove(T9mmMove& move) const;
    void MoveFromPayload(int32_t responseId, int32_t animate);
    void ReleaseHeldPlayers();

    TGameModule* mModule;
    T9mmPosition& mPosition;
    T9mmInputController* mPlayPane;
    std::unique_ptr<T9mmHistory> mHistory;
    CVOMBusyTraceObserver mBusyTrace;
    std::unique_ptr<T9mmPlayerDriver> mDriver;
    int32_t mChildMadeMill = 0;
    int32_t mOpponentMadeMill = 0;
    int16_t mMillPoint = -1;
    std::unique_ptr<TTeacher> mOwnedTeacher;
    T9mmCoachAnalysis mCoach;
    bool mHoldsPlayers = false; // the world's computer-player list is held for 'CMH9'
};
