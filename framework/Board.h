#pragma once
// The board base of the three games: an animated entity of its screen (a CVIN) that also keeps the
// players and the current player, the in-progress state, undo and redo through the move history,
// its part of the saved game, the 180 s no-input timer, the suspend and resume of everything on
// the screen, the deferred command run when the screen's CVOM turns idle, and the movie prompt that
// leads into a real-world video. The board made last is the current board (TBoardLink).
// Main thread only.
//
// Board bytes in the saved game: int32 player 1 is the computer, int16 in progress, int16 the
// computer's turn, uint16 current player (1 or 2), then the move history.

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/Task.h"
#include "entities/BoardLink.h"
#include "entities/VIN.h"
#include "entities/VOMBusyTraceObserver.h"

class TBoardPlayer;
class TGameModule;
class TGameStreamReader;
class TGameStreamWriter;
class TMoveHistory;
class TNoInputTimer;
class TSprite;
class TTeacher;

// The deferred board command, run when the screen's CVOM turns idle.
inline constexpr int32_t kBoardCommandNone = 0; // re-arms a pending teacher reminder
inline constexpr int32_t kBoardCommandQuit = 1;
inline constexpr int32_t kBoardCommandMainMenu = 2;
inline constexpr int32_t kBoardCommandAdult = 3;
inline constexpr int32_t kBoardCommandNewGame = 5;
inline constexpr int32_t kBoardCommandOptions = 6;

// The prompt request id: none, and a request made by the Alt+Rules shortcut.
inline constexpr int32_t kNoPromptRequest = INT_MAX;
inline constexpr int32_t kAltPromptRequest = 0x7FFFFFFE;

// The movie prompt's states.
inline constexpr int32_t kPromptNone = 0;
inline constexpr int32_t kPromptAnimating = 1;
inline constexpr int32_t kPromptWaiting = 2;
inline constexpr int32_t kPromptClosing = 3;

// The board messages.
inline constexpr uint32_t kBoardMessageStartPrompt = 'PTVS';
inline constexpr uint32_t kBoardMessageStartVideo = 'LRWV';
inline constexpr uint32_t kBoardMessageCloseVideo = 'DWVP';

// The no-input timer's interval.
inline constexpr int32_t kNoInputInterval = 180000;

class CBoard : public CVIN, public TBoardLink {
public:
    // The CVIN in the world's entity list; current player 1, turn open, no prompt; becomes the
    // current board; the no-input timer starts.
    CBoard(int32_t vinId, int16_t level, int32_t game, TGameModule* module);
    ~CBoard() override;

    int32_t Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                   int32_t y) override;
    // The CVIN slot through which the CVOM reports its busy state.
    void SetVOMState(int32_t code) override { OnVOMBusyChanged(code); }
    void HandleAnimEvent(int32_t code) override { OnAnimationEvent(code); }

    // TBoardLink.
    int32_t RandomActionsBlocked() override { return BlocksRandomActions(); }
    // Whether the game is far enough to be worth saving (the save prompt asks it; the characters
    // read it as the game in progress).
    int32_t IsGameInProgress() override = 0;
    int32_t IsLeavePending() override { return mLeavePending; }
    int16_t CurrentPlayer() override { return mCurrentPlayer; }
    int32_t TeacherState() override;

    virtual void OnVOMBusyChanged(int32_t code);
    virtual void OnAnimationEvent(int32_t code);

    virtual void SetComputerTurn();
    virtual int32_t BlocksRandomActions() = 0;
    virtual int32_t IsGameOver() = 0;
    virtual int16_t GetSideToMove() = 0;
    // (Re)creates the two players and the driver from the saved word (1: the computer plays side 1).
    virtual void InitializePlayers(int32_t playerOneIsComputer) = 0;
    virtual void UndoMove();
    virtual void RedoMove();
    virtual void LoadBoard(TGameStreamReader& reader);
    virtual void SaveBoard(TGameStreamWriter& writer);
    virtual void ResumePlay() = 0;
    virtual void PausePlay() = 0;
    virtual void PostGameStateEvent();
    virtual void Spare1() {}
    virtual void OnPromptClick();
    virtual int32_t HandleBoardMessage(uint32_t code);
    virtual void NotifyTeacherOfState() = 0;
    virtual void SuspendEverything();
    virtual void ResumeEverything();
    virtual void RunGameCommand(int32_t command);
    virtual void OnUserInput();
    virtual void OnNoInputTimerExpired();
    virtual void Spare2() {}
    virtual TMoveHistory* GetHistory() = 0;
    virtual TGameModule* GetModule() = 0;
    virtual int16_t GetWinner() = 0;

    void RequestMoviePrompt(int32_t requestId);
    void EndMoviePrompt(int32_t countIt);
    void DeletePlayers();

    // Fields, in the order of the board's record.
    TTeacher* mTeacher = nullptr;
    int32_t mPlayersCreated = 0;
    int16_t mCurrentPlayer = 1;
    int32_t mGameInProgress = 0;
    int32_t mComputersTurn = 0;
    int32_t mTurnOpen = 1;
    int16_t mComputerSide = 0;
    int32_t mPlayerCount = 0;
    int32_t mPromptRequest = kNoPromptRequest;
    int32_t mPromptState = kPromptNone;
    std::unique_ptr<TSprite> mPreviewSprite;
    int32_t mDeferredCommand = kBoardCommandNone;
    TVOMStateNotifier mBusyNotifier; // the busy state 0 or 1 to the drivers and observers
    std::vector<std::unique_ptr<TBoardPlayer>> mPlayers;
    TTaskList mTaskList;
    std::unique_ptr<TNoInputTimer> mNoInputTimer;
    int32_t mSuspendedByNoInput = 0;
    int32_t mLeavePending = 0; // set when the module's leave flow posts the game state (40/41)
    int32_t mBusyState = 0;
};

// The current board, or null.
CBoard* CurrentBoard();
