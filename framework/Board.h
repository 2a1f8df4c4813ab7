#pragma once
// CBoard: the board of a game screen, common to the three games. The board is itself an entity of
// its screen's event manager (a CVIN, VIN id 6): its forced behaviours animate the moves and its
// tables make it react like a character. The base keeps what every game's board needs: the players
// and the player to move, the in-progress state, undo and redo through the move history, its part
// of the saved game, the no-input timer, the suspend and resume of everything on the screen, the
// deferred command run when the event manager turns idle, and the movie prompt that leads into a
// real-world video.
//
// Contract
// - One board at a time is current: the constructor makes it the current board (for the framework
//   and, through TBoardLink, for the characters); the destructor clears both only while they still
//   name this board.
// - Busy reports: the manager's codes 0 (idle) and 1 (busy) are stored and broadcast to the busy
//   notifier's listeners; 2 and 3 (a Special event started or ended) are neither. After every
//   report that leaves the stored state idle, the deferred command runs: 0 lets a reminder the
//   teacher holds back run again; the known commands (kBoardCommand...) run once and the command
//   becomes 0; any other value does nothing and stays. So a screen change waits for the
//   characters' last response.
// - Board messages ('PTVS', 'LRWV', 'DWVP' and the games' own) and the 3 s video-prompt task are
//   always posted or scheduled, never run inside the handler that asked for them. A board deleted
//   with any of them pending cancels them first.
// - The no-input timer lives in the world's entity list, which SuspendEverything suspends: once it
//   has frozen the screen it stays silent until the next input (OnUserInput) resumes.
// - Saved part, inside the game's module data: int32 player 1 is the computer (0 when no players
//   exist), int16 game in progress, int16 computer's turn, uint16 current player, then the move
//   history's own data. A current player other than 1 or 2 is damaged content: CArchiveException
//   badIndex.
// - Main thread only.

#include "engine/stage/DeferredCall.h"
#include "engine/stage/Task.h"
#include "entities/BoardLink.h"
#include "entities/VIN.h"
#include "entities/VOMBusyTraceObserver.h"
#include "framework/LevelRecord.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CBoard;
class TComputerPlayerDriver;
class TGameModule;
class TGameStreamReader;
class TGameStreamWriter;
class TInputController;
class TMoveHistory;
class TSprite;
class TTeacher;

// The prompt request id while no movie prompt is requested, and the one the Alt+Rules shortcut
// makes.
inline constexpr int32_t kNoPromptRequest = INT_MAX;
inline constexpr int32_t kAltPromptRequest = 0x7FFFFFFE;

// Movie-prompt states.
enum : int32_t {
    kPromptNone = 0,      // no prompt, or the video is showing
    kPromptAnimating = 1, // the prompt animation plays
    kPromptWaiting = 2,   // the preview shows; the video starts after 3 s or on a click
    kPromptClosing = 3,   // the closing animation plays
};

// Deferred board commands, run when the event manager turns idle.
enum : int32_t {
    kBoardCommandNone = 0,     // re-arms a pending teacher reminder
    kBoardCommandQuit = 1,     // the program ends
    kBoardCommandMainMenu = 2, // to the module 'MMOD'
    kBoardCommandAdult = 3,    // to 'ADLT', the grown-ups' section
    kBoardCommandNewGame = 5,  // a new game on the next frame
    kBoardCommandOptions = 6,  // the command 'OSDC' to the game module (its options panel)
    kBoardCommandGame7 = 7,    // 7 to 9: the game's own (RunGameCommand)
    kBoardCommandGame8 = 8,
    kBoardCommandGame9 = 9,
};

// Board message codes.
inline constexpr uint32_t kBoardMessageStartPrompt = 'PTVS';
inline constexpr uint32_t kBoardMessageStartVideo = 'LRWV';
inline constexpr uint32_t kBoardMessageCloseVideo = 'DWVP';

inline constexpr int32_t kNoInputInterval = 180000;
inline constexpr int32_t kVideoPromptDelayMs = 3000;
// Where the prompt animation plays and the preview shows (layer coordinates).
inline constexpr int32_t kPromptAnimX = 165;
inline constexpr int32_t kPromptAnimY = -216;
inline constexpr int32_t kPreviewX = 420;
inline constexpr int32_t kPreviewY = 100;
// The preview picture of a video is its id plus the game's offset.
inline constexpr int32_t kMancalaPreviewOffset = 100;
inline constexpr int32_t kGomokuPreviewOffset = 200;

// One side of the game, made by the games' InitializePlayers.
class TBoardPlayer {
public:
    TBoardPlayer(int16_t side, int32_t isComputer) : mSide(side), mIsComputer(isComputer) {}
    virtual ~TBoardPlayer() = default;

    int16_t Side() const { return mSide; }
    int32_t IsComputer() const { return mIsComputer; }

    int16_t mSide;       // 1 or 2
    int32_t mIsComputer; // 1 when the computer plays this side
};

// Freezes the screen after 180,000 ms without input: a task of the world's entity list that stays
// in its list after each run.
class TNoInputTimer : public TListedTask {
public:
    TNoInputTimer(CBoard& board, TTaskList* list);
    int32_t Run() override;
    // The count starts again from now.
    void Restart();

private:
    CBoard& mBoard;
};

// Made by deferred command 5 in the board's own task list: its one run asks the module for a new
// game, then it leaves the list (and is deleted).
class TBoardDeferredTask : public TListedTask {
public:
    TBoardDeferredTask(CBoard& board, TTaskList* list);
    int32_t Run() override;

private:
    CBoard& mBoard;
};

class CBoard : public CVIN, public TBoardLink {
public:
    // The CVIN in the world's entity list; current player 1, turn open, no game, no prompt,
    // deferred command 0; becomes the current board; the no-input timer starts.
    CBoard(int32_t vinId, int16_t level, int32_t game, TGameModule* module);
    // Cancels its pending messages and prompt task, deletes the players, clears the current board
    // (when it is this one) and the no-input timer, then leaves the manager.
    ~CBoard() override;

    // Puts the board's own task list into the scene's frame task list, then the VIN's attach.
    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    // The CVIN slot through which the CVOM reports its busy state.
    void SetVOMState(int32_t code) override { OnVOMBusyChanged(code); }
    void HandleAnimEvent(int32_t code) override { OnAnimationEvent(code); }

    // What the characters read (TBoardLink): the in-progress flag, the leave, the player to move
    // and the teacher's state (no game without a teacher).
    int32_t GameInProgressFlag() override { return mGameInProgress; }
    int32_t IsLeavePending() override { return mLeavePending; }
    int16_t CurrentPlayer() override { return mCurrentPlayer; }
    int32_t TeacherState() override;

    // The manager's busy report (see the contract).
    virtual void OnVOMBusyChanged(int32_t code);
    // While a prompt is requested, the ends of the pane's animation (-1, -3) drive the prompt;
    // everything else goes to the VIN.
    virtual void OnAnimationEvent(int32_t code);

    // Slots of the board, in order.
    // Sets the computer's-turn flag; the base never calls it (the games decide its use).
    virtual void SetComputerTurn() { mComputersTurn = 1; }
    // Nonzero while the characters may not start idle actions and the computer may not move (the
    // screen is animating). The VINs ask it through the current board.
    int32_t BlocksRandomActions() override = 0;
    virtual int32_t IsGameOver() = 0;
    // 1 or 2; 0 when neither.
    virtual int16_t GetSideToMove() = 0;
    // (Re)creates the two players and the driver from the saved word: 1 makes player 1 the
    // computer; any other value player 2 with one player, nobody with two.
    virtual void InitializePlayers(int32_t playerOneIsComputer) = 0;
    // Takes the last move back (see the source for the steps); a finished one-player game drops
    // its latest result.
    virtual void UndoMove();
    // Replays the next move taken back; a one-player game it finishes records its result again.
    virtual void RedoMove();
    // The board's part of the saved game (see the contract).
    virtual void LoadBoard(TGameStreamReader& reader);
    virtual void SaveBoard(TGameStreamWriter& writer);
    // The turn opens: the driver's computer side (when there is one) is activated, the turn is
    // open and it is the computer's turn when the computer plays the current player.
    virtual void ResumePlay();
    // The turn closes: the driver's computer side (when there is one) is deactivated, the turn is
    // closed and it is not the computer's turn.
    virtual void PausePlay();
    // The teacher posts 40 (game in progress) or 41 with class Game. Only the leave flow posts it,
    // so the board counts as leaving from then on.
    virtual void PostGameStateEvent();
    virtual void Spare1() {}
    // A click while a prompt is requested: states 1 and 3 skip the animation to its end, state 2
    // starts the video at once, state 0 stops the video pane.
    virtual void OnPromptClick();
    // Whether the game is far enough on to be worth saving (the save prompt asks it).
    virtual int32_t IsGameInProgress() = 0;
    // 'PTVS', 'LRWV' and 'DWVP': handled, 1; other codes 0.
    virtual int32_t HandleBoardMessage(uint32_t code);
    virtual void NotifyTeacherOfState() = 0;
    // Hilites ended, the CVOM flushed, the world's four lists suspended, the controller repainted.
    virtual void SuspendEverything();
    // The no-input timer and the teacher's idle timer restarted, the VINs' idle actions resumed,
    // the four lists running again.
    virtual void ResumeEverything();
    // Deferred commands 7, 8 and 9. Nothing here.
    virtual void RunGameCommand(int32_t command);
    // A button-down anywhere on the screen: a freeze by the no-input timer ends; the timer restarts.
    virtual void OnUserInput();
    // 180 s without input: everything is suspended until the next input.
    virtual void OnNoInputTimerExpired();
    virtual void Spare2() {}
    virtual TMoveHistory* GetHistory() = 0;
    virtual TGameModule* GetModule() = 0;
    // 1 or 2; 0 for none.
    virtual int16_t GetWinner() = 0;

    // The VIN's tick; with the test channel on it also says when the board's own animations (a
    // piece moving, seeds sown) start and stop: "board animating" / "board still", the latter once
    // the frame that shows them ended has been painted.
    int32_t Tick() override;

    // Starts the movie prompt; ignored while one is requested or the prompt state is not 0.
    void RequestMoviePrompt(int32_t requestId);
    // Ends the prompt after the video, or when it could not be prepared or shown. countIt: the
    // advisor (when there is one, and the request was not the Alt shortcut) counts event 42.
    // Nothing while no prompt is requested or its closing animation already plays.
    void EndMoviePrompt(int32_t countIt);
    void DeletePlayers();
    // The player object of side 1 or 2, or null.
    TBoardPlayer* GetPlayer(int16_t side) const;
    // Posts a board message; a board deleted first cancels it.
    void PostBoardMessage(uint32_t code);

    TVOMStateNotifier& BusyNotifier() { return mBusyNotifier; }
    // The prompt's pending 3 s task, or null.
    TListedTask* VideoPromptTask() const { return mVideoPromptTask; }
    int32_t PendingMessageCount() const { return int32_t(mPendingMessages.size()); }

    // Fields, in the order of the board's record.
    TTeacher* mTeacher = nullptr; // the game's; set by the game
    int32_t mPlayersCreated = 0;
    int16_t mCurrentPlayer = 1;
    int32_t mGameInProgress = 0;
    int32_t mComputersTurn = 0;
    int32_t mTurnOpen = 1;
    int16_t mComputerSide = 0; // 0: the computer plays no side
    int32_t mPlayerCount = 0;  // 1 against the computer, 2 for two children; 0 until set
    int32_t mPromptRequest = kNoPromptRequest;
    int32_t mPromptState = kPromptNone;
    std::unique_ptr<TSprite> mPreviewSprite;
    // Written by the module's leave flow (2) and by the controller (0, options through the bar).
    int32_t mDeferredCommand = kBoardCommandNone;
    TVOMStateNotifier mBusyNotifier;                     // the code 0 or 1 of each report
    std::vector<std::unique_ptr<TBoardPlayer>> mPlayers; // index 0 player 1
    TTaskList mTaskList;
    std::unique_ptr<TNoInputTimer> mNoInputTimer;
    int32_t mSuspendedByNoInput = 0;
    int32_t mLeavePending = 0; // 0 until the leave flow posts the game state (40/41)

protected:
    // New options from the module, first half: the old first option is kept, the record taken, no
    // game, the player count from the record and the turn open only with one player. The game then
    // drops its driver and makes its new teacher.
    void TakeNewOptions(const TLevelRecord& record);
    // Second half, once the new teacher (mTeacher, required) is made: no computer side, player 1 to
    // move, not the computer's turn; the teacher's idle timer restarts and the characters' click
    // responses reset.
    void FinishNewOptions();

    // The games' InitializePlayers: the players deleted and the driver dropped, then
    // - computerFirst 1: player 1 the computer, player 2 the child; a driver for side 1 that may
    //   think at once, its side deactivated while the turn is closed; computer's side 1; the
    //   computer's turn while the turn is open; the teacher's computer-first flag 1;
    // - otherwise, one player: player 1 the child, player 2 the computer; a driver for side 2 that
    //   waits, deactivated while the turn is closed; computer's side 2; not the computer's turn;
    //   the teacher's computer-first flag 0;
    // - otherwise, two players: both children, no driver, no computer side, not its turn.
    // Then the teacher hears the position's state, the game is in progress and the players exist.
    void SetUpPlayers(int32_t computerFirst);
    // The game's computer-player driver, or null (two children, or no game set up yet).
    virtual TComputerPlayerDriver* PlayerDriver() { return nullptr; }
    // Deletes the game's driver.
    virtual void DropPlayerDriver() {}
    // A new driver of the game's own with the computer playing `side`; startNow 1 lets it think at
    // once. Null when the board has no computer player.
    virtual TComputerPlayerDriver* MakePlayerDriver(int16_t side, int32_t startNow);

    // The games' boards end the response they show alike when the manager cancels or completes
    // it: while their animations run (BlocksRandomActions) the VIN's own operation marks the end
    // of those animations as not to be reported; with none running there is no end to hide, and a
    // mark left from before is cleared so that the next behaviour's end is reported. The board
    // then finishes its animations at once. CancelShownResponse answers the cancel's answer.
    int32_t CancelShownResponse(int32_t responseId);
    void CompleteShownResponse(int32_t responseId);

    // True while the board answers a click's re-enactment of an earlier event (a character
    // clicked after it answered: the event comes again with its class raised). What that event
    // did to the game (a move shown, the board cleared, the players chosen) was done when it came
    // first, so the games' behaviours that act on the game or move pieces only complete then.
    bool AnswersReplayedEvent() const;

    // The end of a game won by side `winner` (0 a draw): in a one-player game the module records
    // it, a win when the winner's player object is the child's and a loss otherwise; then
    // FinishGame with the winner's code, or kTeacherLevelComplete when the win completed the level.
    void EndGame(int32_t winner);
    // The teacher hears the game over (`teacherCode`); no game; the other player to move.
    void FinishGame(int32_t teacherCode);

    TLevelRecord mLevelRecord;        // the options the game is played with
    int32_t mPreviousFirstOption = 0; // the first option before the latest new options

    // 1 when the side's player object is the computer, else 0.
    int32_t IsComputerPlayer(int16_t side) const;
    // The module's two-player flag; 0 without a record.
    int32_t IsTwoPlayerGame();
    // The computer's turn: the computer plays a side and it is the current player.
    void RecomputeComputersTurn();
    // The module's input controller, or null.
    TInputController* Controller();

private:
    friend class TBoardMessage;
    friend class TVideoPromptTask;
    void StartPrompt();
    void StartVideo();
    // No prompt is requested any more (said on the test channel, as the request is).
    void ClearPromptRequest();
    void RunDeferredCommand();

    TGameModule* mModule;
    bool mSaidAnimating = false;                  // what the test channel last heard of the board's animations
    int32_t mStillTicks = 0;                      // ticks in a row that found nothing animating
    TListedTask* mVideoPromptTask = nullptr;      // owned by the frame task list
    std::vector<TDeferredCall*> mPendingMessages; // owned by the deferred-call queue
};

// The current board, or null.
CBoard* CurrentBoard();
