/*
 * Carries a board through players, turns, undo, saving, freezing and the movie prompt, while the
 * derived game supplies the rules through virtual calls. mCurrentPlayer, mComputerSide and
 * mTurnOpen describe the turn, and mComputersTurn is derived from them, so code that changes them
 * has to refresh it. Screen changes wait in mDeferredCommand until a busy report leaves the stored
 * state idle. The movie prompt is a state machine: a request freezes the screen and posts a
 * message, then animation ends, a delay task or clicks advance mPromptState until the request is
 * cleared. Messages and tasks point back to the board, so each side unhooks itself from the other
 * when destroyed.
 */
#include "framework/Board.h"
#include "platform/base/TestChannel.h"

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/stage/Layer.h"
#include "engine/stage/Scene.h"
#include "engine/stage/StageItem.h"
#include "entities/AdvisorLink.h"
#include "entities/EnumIds.h"
#include "entities/VINAnimPane.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/BoardMessage.h"
#include "framework/ButtonBar.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "framework/InputController.h"
#include "framework/LevelRecord.h"
#include "framework/MoveHistory.h"
#include "framework/Teacher.h"
#include "framework/VideoPromptTask.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Not an owner: the constructor stores the board here and the destructor clears it.
CBoard* gCurrentBoard = nullptr;

// The game module codes whose preview pictures are offset.
constexpr uint32_t kMancalaCode = 'MANC';
constexpr uint32_t kGomokuCode = 'GMKU';
// These two have no picture offset; they are the destinations RunDeferredCommand gives to
// GoToActivity.
constexpr uint32_t kMainMenuCode = 'MMOD';
constexpr uint32_t kAdultSectionCode = 'ADLT';

} // namespace

CBoard* CurrentBoard() { return gCurrentBoard; }

// ---- the board's tasks ------------------------------------------------------------------------

TNoInputTimer::TNoInputTimer(CBoard& board, TTaskList* list) : TListedTask(kNoInputInterval, false, false, list), mBoard(board) {}

int32_t TNoInputTimer::Run() {
    mBoard.OnNoInputTimerExpired();
    // 1 keeps the task in its list for another interval, where the one-shot tasks below return 0
    // to leave theirs.
    return 1;
}

// Moving the last run to now makes the next expiry a full 180,000 ms away, however much of the
// interval had already passed.
void TNoInputTimer::Restart() { SetLastRun(timeGetTime()); }

TBoardDeferredTask::TBoardDeferredTask(CBoard& board, TTaskList* list) : TListedTask(0, false, true, list), mBoard(board) {}

int32_t TBoardDeferredTask::Run() {
    if (TGameModule* module = mBoard.GetModule())
        module->StartNewGame();
    return 0;
}

// ---- construction -----------------------------------------------------------------------------

CBoard::CBoard(int32_t vinId, int16_t level, int32_t game, TGameModule* module)
        : CVIN(vinId, WorldTaskLists().entities, level, game), mModule(module) {
    gCurrentBoard = this;
    SetCurrentBoardLink(this);
    // Made last, because the timer keeps a reference to this board and joins a list of the world
    // that exists apart from it.
    mNoInputTimer = std::make_unique<TNoInputTimer>(*this, WorldTaskLists().entities);
}

CBoard::~CBoard() {
    // Work queued for this board must not run after it.
    delete mVideoPromptTask; // its destructor clears the pointer
    // The exchange empties the member before the loop, so nothing edits the vector while it is
    // being walked.
    for (TDeferredCall* call : std::exchange(mPendingMessages, {})) {
        auto* message = static_cast<TBoardMessage*>(call);
        // With a null board the message's destructor skips its erase, and a message that is
        // already out of the queue ends at the null check in Run. It is deleted here only when the
        // unlink succeeds, which shows that the queue still held it.
        message->mBoard = nullptr;
        if (UnlinkDeferredCall(message))
            delete message;
    }
    // The pane's animation ends would otherwise reach the base's handler of a half-destroyed board.
    UnregisterFromManager();
    DeletePlayers();
    // A newer board may have taken over already. If board A is made, then B, then A is destroyed,
    // the pointer names B and must stay.
    if (gCurrentBoard == this)
        gCurrentBoard = nullptr;
    if (CurrentBoardLink() == this)
        SetCurrentBoardLink(nullptr);
    mNoInputTimer.reset();
    mPreviewSprite.reset();
}

int32_t CBoard::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                       int32_t y) {
    // Without this link the board's own list would not be reached from the frame tasks, and a new
    // game queued there by RunDeferredCommand would not start.
    if (gCurrentScene)
        gCurrentScene->FrameTasks().Add(&mTaskList);
    return CVIN::Attach(manager, layer, animId, pose, allowedPoseMask, x, y);
}

int32_t CBoard::TeacherState() { return mTeacher ? mTeacher->State() : kTeacherStateNoGame; }

void CBoard::DeletePlayers() { mPlayers.clear(); }

TBoardPlayer* CBoard::GetPlayer(int16_t side) const {
    // Side 1 is index 0. Side 0, which EndGame passes for a draw, has to be caught by the first
    // test, since it would pass the size test and then index -1. With no players yet every side
    // gives null.
    if (side < 1 || size_t(side) > mPlayers.size())
        return nullptr;
    return mPlayers[size_t(side - 1)].get();
}

int32_t CBoard::IsComputerPlayer(int16_t side) const {
    const TBoardPlayer* player = GetPlayer(side);
    return player && player->IsComputer() != 0 ? 1 : 0;
}

int32_t CBoard::IsTwoPlayerGame() {
    TGameModule* module = GetModule();
    const TLevelRecord* record = module ? module->GetLevelRecord() : nullptr;
    // The answer comes from the module's record, not from mPlayerCount or the copy in
    // mLevelRecord.
    return record && record->twoPlayer != 0 ? 1 : 0;
}

// mTurnOpen is not looked at: with computer side 2 and player 2 to move the result is 1 even while
// the turn is closed. Callers that close the turn must clear the flag themselves.
void CBoard::RecomputeComputersTurn() { mComputersTurn = mComputerSide != 0 && mCurrentPlayer == mComputerSide ? 1 : 0; }

void CBoard::SetUpPlayers(int32_t computerFirst) {
    DeletePlayers();
    DropPlayerDriver();
    if (computerFirst == 1 || mPlayerCount == 1) {
        // A computerFirst of 1 wins over the player count, so it gives computer side 1 even when
        // mPlayerCount is 2. With computerFirst 0 and one player the computer gets side 2.
        const int16_t computerSide = computerFirst == 1 ? 1 : 2;
        mPlayers.push_back(std::make_unique<TBoardPlayer>(1, computerSide == 1 ? 1 : 0));
        mPlayers.push_back(std::make_unique<TBoardPlayer>(2, computerSide == 2 ? 1 : 0));
        // The base MakePlayerDriver gives null, so the driver is tested before use; the sides are
        // set up either way.
        TComputerPlayerDriver* driver = MakePlayerDriver(computerSide, computerSide == 1 ? 1 : 0);
        if (driver && !mTurnOpen)
            driver->DeactivateSide(computerSide);
        mComputerSide = computerSide;
        // The computer moving first plays as soon as the turn is open; as player 2 it waits.
        mComputersTurn = computerSide == 1 && mTurnOpen == 1 ? 1 : 0;
        if (mTeacher)
            mTeacher->SetComputerFirst(computerSide == 1 ? 1 : 0);
    } else {
        mPlayers.push_back(std::make_unique<TBoardPlayer>(1, 0));
        mPlayers.push_back(std::make_unique<TBoardPlayer>(2, 0));
        mComputerSide = 0;
        mComputersTurn = 0;
    }
    // The two flags below are set after this call, so an override that reads mGameInProgress here
    // still sees the previous value.
    NotifyTeacherOfState();
    mGameInProgress = 1;
    mPlayersCreated = 1;
}

TComputerPlayerDriver* CBoard::MakePlayerDriver(int16_t, int32_t) { return nullptr; }

void CBoard::ResumePlay() {
    TComputerPlayerDriver* driver = PlayerDriver();
    if (driver && mComputerSide != 0)
        driver->ActivateSide(mComputerSide);
    mTurnOpen = 1;
    RecomputeComputersTurn();
}

void CBoard::PausePlay() {
    TComputerPlayerDriver* driver = PlayerDriver();
    if (driver && mComputerSide != 0)
        driver->DeactivateSide(mComputerSide);
    mTurnOpen = 0;
    // Cleared directly, because RecomputeComputersTurn ignores the closed turn and could set it to
    // 1 again.
    mComputersTurn = 0;
}

void CBoard::TakeNewOptions(const TLevelRecord& record) {
    // Has to come before the next line, which overwrites the old option.
    mPreviousFirstOption = mLevelRecord.firstOption;
    mLevelRecord = record;
    mGameInProgress = 0;
    mPlayerCount = record.twoPlayer ? 2 : 1;
    // A two-player game starts with the turn closed and stays so until ResumePlay opens it.
    mTurnOpen = mPlayerCount == 1 ? 1 : 0;
}

void CBoard::EndGame(int32_t winner) {
    // Any winner other than 0 and 1 gets side 2's code.
    int32_t code = winner == 0 ? kTeacherDraw : winner == 1 ? kTeacherSide1Won : kTeacherSide2Won;
    TGameModule* module = GetModule();
    if (mPlayerCount == 1 && module) {
        // For a draw GetPlayer(0) is null, so the game is recorded with 0, like a loss, while the
        // code stays kTeacherDraw. If the child is side 1 and wins, 1 is recorded, and an answer
        // of 1 replaces kTeacherSide1Won with kTeacherLevelComplete.
        const TBoardPlayer* winning = GetPlayer(int16_t(winner));
        if (winning && !winning->IsComputer()) {
            if (module->RecordGameResult(1) == 1)
                code = kTeacherLevelComplete;
        } else {
            module->RecordGameResult(0);
        }
    }
    FinishGame(code);
}

void CBoard::FinishGame(int32_t teacherCode) {
    if (mTeacher)
        mTeacher->GameOver(teacherCode);
    mGameInProgress = 0;
    // Switched after the teacher's call, which therefore still sees the player who was current
    // when the game ended. A 1 becomes 2, and anything else becomes 1.
    mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
}

void CBoard::FinishNewOptions() {
    // TakeNewOptions leaves these three fields alone, so until this point they still describe the
    // previous game.
    mComputerSide = 0;
    mCurrentPlayer = 1;
    mComputersTurn = 0;
    mTeacher->RestartIdleTimer();
    if (CVOM* manager = Manager())
        manager->BroadcastResetClickResponse();
}

TInputController* CBoard::Controller() {
    TGameModule* module = GetModule();
    return module ? module->GetInputController() : nullptr;
}

// ---- busy reports and deferred commands -------------------------------------------------------

void CBoard::OnVOMBusyChanged(int32_t code) {
    if (code == kVOMStateIdle || code == kVOMStateBusy) {
        platform::TestSay("board %s", code == kVOMStateIdle ? "idle" : "busy");
        // The qualified call is needed: the board's own SetVOMState override leads back to this
        // method and would recurse without end.
        CVIN::SetVOMState(code);
        mBusyNotifier.Broadcast(&code);
    }
    // The stored state is tested, not the code. A report of 2 or 3 while the board is already idle
    // therefore also runs the deferred command.
    if (GetVOMState() == kVOMStateIdle)
        RunDeferredCommand();
}

void CBoard::RunDeferredCommand() {
    const int32_t command = mDeferredCommand;
    if (command == kBoardCommandNone) {
        // A reminder the teacher holds back until the characters have answered the last one.
        if (mTeacher)
            mTeacher->ResumeIdleTimer();
        return;
    }
    // This first switch only filters. An unknown value returns before the reset below and is
    // looked at again on the next idle report.
    switch (command) {
    case kBoardCommandQuit:
    case kBoardCommandMainMenu:
    case kBoardCommandAdult:
    case kBoardCommandNewGame:
    case kBoardCommandOptions:
    case kBoardCommandGame7:
    case kBoardCommandGame8:
    case kBoardCommandGame9: break;
    default: return; // unknown: it stays
    }
    // Reset first: what the command starts may report idle again, or set a command of its own.
    mDeferredCommand = kBoardCommandNone;
    switch (command) {
    case kBoardCommandQuit:
        if (gCurrentScene)
            gCurrentScene->ExitProgram();
        break;
    case kBoardCommandMainMenu:
        if (gCurrentScene)
            gCurrentScene->GoToActivity(kMainMenuCode);
        break;
    case kBoardCommandAdult:
        if (gCurrentScene)
            gCurrentScene->GoToActivity(kAdultSectionCode);
        break;
    case kBoardCommandNewGame:
        // The new game starts when the board's list next runs, not inside the manager's idle
        // report that led here.
        new TBoardDeferredTask(*this, &mTaskList); // owned by the list
        break;
    case kBoardCommandOptions: PostDeferredCommand(GetModule(), kOptionsPanelCommand); break;
    // Only 7, 8 and 9 can arrive here, as the first switch has returned for unknown values.
    default: RunGameCommand(command); break;
    }
}

void CBoard::RunGameCommand(int32_t) {}

// ---- undo and redo ----------------------------------------------------------------------------

void CBoard::UndoMove() {
    const int16_t previous = mCurrentPlayer;
    const int32_t twoPlayer = IsTwoPlayerGame();
    if (!twoPlayer) {
        // A move the computer had found is dropped; there may be no driver at all.
        if (TComputerPlayerDriver* driver = CurrentComputerPlayerDriver())
            driver->mMoveReady = 0;
        // Asked before the history takes the move back, while the position is still the finished
        // one; afterwards the result to drop could no longer be recognised.
        if (IsGameOver())
            if (TGameModule* module = GetModule())
                module->DropLatestResult();
    }
    if (TMoveHistory* history = GetHistory())
        mCurrentPlayer = history->Undo(previous, IsComputerPlayer(previous));
    // Taking back the final move reopens a game that FinishGame had closed.
    mGameInProgress = 1;
    RecomputeComputersTurn();
    NotifyTeacherOfState();
    // The event names the side that was to move before the undo: going from player 1 to player 2
    // posts the Player1 event. A two-player undo that leaves the player unchanged takes the other
    // branch, as a one-player game does.
    if (twoPlayer && mCurrentPlayer != previous) {
        if (mTeacher)
            mTeacher->PostEvent(previous == 1 ? kCM2PTurnCompletePlayer1 : kCM2PTurnCompletePlayer2, kEventClassSpecial);
    } else if (CVOM* manager = Manager()) {
        manager->BroadcastResetClickResponse();
    }
}

void CBoard::RedoMove() {
    const int16_t previous = mCurrentPlayer;
    const int32_t twoPlayer = IsTwoPlayerGame();
    if (TMoveHistory* history = GetHistory())
        mCurrentPlayer = history->Redo(previous, IsComputerPlayer(previous));
    NotifyTeacherOfState();
    if (IsGameOver()) {
        mGameInProgress = 0;
        mComputersTurn = 0;
        if (!twoPlayer) {
            const int16_t winner = GetWinner();
            // With computer side 2, winner 1 gives 1, winner 2 gives 0 and a draw (0) gives 0.
            // This puts back the result that UndoMove dropped.
            const int32_t childWon = winner != 0 && winner != mComputerSide ? 1 : 0;
            if (TGameModule* module = GetModule())
                module->RecordGameResult(childWon);
        }
        // A finished game skips the turn-complete event, and mComputersTurn stays 0.
        return;
    }
    RecomputeComputersTurn();
    if (twoPlayer && mCurrentPlayer != previous && mTeacher)
        mTeacher->PostEvent(previous == 1 ? kCM2PTurnCompletePlayer1 : kCM2PTurnCompletePlayer2, kEventClassSpecial);
}

// ---- saved game -------------------------------------------------------------------------------

void CBoard::SaveBoard(TGameStreamWriter& writer) {
    // A board without players writes 0. The fields take 10 bytes before the history's data, and
    // LoadBoard must read them in this same order.
    const int32_t playerOneIsComputer = mPlayersCreated && !mPlayers.empty() && mPlayers[0] ? mPlayers[0]->mIsComputer : 0;
    writer.WriteLong(playerOneIsComputer);
    writer.WriteShort(int16_t(mGameInProgress));
    writer.WriteShort(int16_t(mComputersTurn));
    writer.WriteWord(uint16_t(mCurrentPlayer));
    if (TMoveHistory* history = GetHistory())
        history->Save(writer);
}

void CBoard::LoadBoard(TGameStreamReader& reader) {
    // Comes first because setting up the players also sets mGameInProgress and mComputersTurn; the
    // saved values assigned below must have the last word.
    InitializePlayers(reader.ReadLong());
    const int16_t inProgress = reader.ReadShort();
    const int16_t computersTurn = reader.ReadShort();
    const uint16_t player = reader.ReadWord();
    // Checked before the three fields are assigned, so a refused value does not reach
    // mCurrentPlayer. The players have been rebuilt by then.
    if (player != 1 && player != 2)
        reader.Refuse("the current player is " + std::to_string(player) + ", not 1 or 2");
    mGameInProgress = inProgress;
    mComputersTurn = computersTurn;
    mCurrentPlayer = int16_t(player);
    if (TMoveHistory* history = GetHistory())
        history->Load(reader);
}

// ---- game state, suspend and resume, no input -------------------------------------------------

void CBoard::PostGameStateEvent() {
    // Set even without a teacher, since the characters read it through IsLeavePending.
    mLeavePending = 1;
    if (mTeacher)
        mTeacher->PostEvent(mGameInProgress ? kXMGameInProgress : kXMNoGameInProgress, kEventClassGame);
}

void CBoard::SuspendEverything() {
    platform::DebugPrint("CBoard::SuspendEverything():  Everything suspended.");
    if (TGameModule* module = GetModule())
        if (TButtonBar* bar = module->FindButtonBar())
            bar->StopHilites();
    if (CVOM* manager = Manager())
        manager->Flush();
    SuspendWorldTaskLists(true);
    if (TInputController* controller = Controller())
        controller->UpdateNow();
}

void CBoard::ResumeEverything() {
    platform::DebugPrint("CBoard::ResumeEverything():  Everything resumed.");
    // The last run may lie far back after a freeze, say 200,000 ms. Left like that, the 180,000 ms
    // timer could expire as soon as the lists run again, so it restarts before they do.
    mNoInputTimer->Restart();
    if (mTeacher)
        mTeacher->RestartIdleTimer();
    if (CVOM* manager = Manager())
        manager->BroadcastResume();
    SuspendWorldTaskLists(false);
}

int32_t CBoard::CancelShownResponse(int32_t responseId) {
    if (BlocksRandomActions() > 0)
        return CVIN::CancelResponse(responseId);
    mCancellingInProgressResponse = 0;
    // With nothing animating the VIN is not asked, and the answer is 1 whatever the response id.
    return 1;
}

void CBoard::CompleteShownResponse(int32_t responseId) {
    if (BlocksRandomActions() > 0)
        CVIN::CompleteInProgressResponse(responseId);
    else
        mCancellingInProgressResponse = 0;
}

bool CBoard::AnswersReplayedEvent() const {
    const CVOMEvent* event = CurrentEvent();
    return event && event->mClass > kRaisedClassOffset;
}

void CBoard::OnUserInput() {
    // Only a freeze made by the no-input timer is lifted. One made by RequestMoviePrompt leaves
    // this flag 0, so a click does not unfreeze the screen under the prompt.
    if (mSuspendedByNoInput) {
        ResumeEverything();
        mSuspendedByNoInput = 0;
    }
    mNoInputTimer->Restart();
}

void CBoard::OnNoInputTimerExpired() {
    platform::DebugPrint("CBoard::OnNoInputTimerExpired():  No user input; therefore, everything suspended.");
    SuspendEverything();
    mSuspendedByNoInput = 1;
}

// ---- board messages ---------------------------------------------------------------------------

void CBoard::PostBoardMessage(uint32_t code) { (new TBoardMessage(this, code))->Post(); }

int32_t CBoard::HandleBoardMessage(uint32_t code) {
    switch (code) {
    // 1 means the code was recognised, not that something started: StartPrompt and StartVideo may
    // return early when the prompt state has moved on.
    case kBoardMessageStartPrompt: StartPrompt(); return 1;
    case kBoardMessageStartVideo: StartVideo(); return 1;
    case kBoardMessageCloseVideo:
        if (TInputController* controller = Controller())
            controller->CloseVideoPane();
        return 1;
    default: return 0;
    }
}

int32_t CBoard::Tick() {
    const int32_t result = CVIN::Tick();
    if (platform::TestChannelOn()) {
        // "still" waits for a second tick that finds nothing animating: the last step of an
        // animation may run after this task in the same pass, and its frame is painted (and the
        // pieces' posted messages handled) only before the next pass. Whoever hears the word then
        // sees the board as it rests.
        const bool animating = BlocksRandomActions() > 0;
        // One animating tick sets the count back to 0. After the last one the count goes 1, 2, and
        // "board still" is said at 2. mSaidAnimating keeps each word from being repeated on every
        // tick.
        mStillTicks = animating ? 0 : mStillTicks + 1;
        if (animating && !mSaidAnimating) {
            mSaidAnimating = true;
            platform::TestSay("board animating");
        } else if (mSaidAnimating && mStillTicks >= 2) {
            mSaidAnimating = false;
            platform::TestSay("board still");
        }
    }
    return result;
}

// ---- the movie prompt -------------------------------------------------------------------------

void CBoard::RequestMoviePrompt(int32_t requestId) {
    if (mPromptRequest != kNoPromptRequest || mPromptState != kPromptNone)
        return;
    // Stored before the message is posted, since StartPrompt gives up when it finds no request.
    mPromptRequest = requestId;
    platform::TestSay("prompt requested");
    PostBoardMessage(kBoardMessageStartPrompt);
    SuspendEverything();
}

void CBoard::ClearPromptRequest() {
    // The prompt state is left alone, so a caller that has moved it must set it back to
    // kPromptNone for a new request to be accepted.
    mPromptRequest = kNoPromptRequest;
    platform::TestSay("prompt ended");
}

void CBoard::StartPrompt() {
    // A prompt ended before its posted start came (a bar button was pressed) does not start.
    if (mPromptRequest == kNoPromptRequest || mPromptState != kPromptNone)
        return;
    TGameModule* module = GetModule();
    const int32_t animId = module ? module->GetMoviePromptBase() : 0;
    if (!mPane || !HasResource(kAnimType, animId)) {
        // Undoes the freeze made by RequestMoviePrompt; no prompt animation follows whose end
        // could lead to it.
        ResumeEverything();
        ClearPromptRequest();
        return;
    }
    try {
        mPane->LoadAnimation(kAnimType, animId, true);
    } catch (...) {
        // A damaged animation must not leave the screen frozen with the prompt half started.
        ResumeEverything();
        ClearPromptRequest();
        throw;
    }
    mPane->MoveTo(kPromptAnimX, kPromptAnimY);
    if (TBitmapLayer* layer = mPane->Layer())
        layer->MoveItemToFirst(mPane.get());
    mPane->Wake();
    // Set once the animation has loaded, so the failure paths above leave the state at
    // kPromptNone.
    mPromptState = kPromptAnimating;
    // Still without a picture; OnAnimationEvent sets it when the prompt animation ends.
    mPreviewSprite = std::make_unique<TSprite>(mLayer);
}

void CBoard::OnAnimationEvent(int32_t code) {
    const bool ended = code == kAnimEventEnded || code == kAnimEventStopped;
    if (!ended || mPromptRequest == kNoPromptRequest) {
        // Qualified for the same reason as in OnVOMBusyChanged: the board's HandleAnimEvent
        // override calls this method.
        CVIN::HandleAnimEvent(code);
        return;
    }
    // An end in any state but kPromptAnimating, such as that of the closing animation, finishes
    // the prompt and lets a new one be requested.
    if (mPromptState != kPromptAnimating) {
        mPromptState = kPromptNone;
        ClearPromptRequest();
        return;
    }
    TGameModule* module = GetModule();
    int32_t offset = 0;
    if (module && module->Code() == kMancalaCode)
        offset = kMancalaPreviewOffset;
    else if (module && module->Code() == kGomokuCode)
        offset = kGomokuPreviewOffset;
    TInputController* controller = Controller();
    const int32_t video = controller ? controller->ChosenVideo() : 0;
    if (!mPreviewSprite)
        mPreviewSprite = std::make_unique<TSprite>(mLayer);
    // Video 5 shows picture 105 in the Mancala module, 205 in the Gomoku one and 5 elsewhere.
    mPreviewSprite->SetPictureAt(video + offset, kPreviewX, kPreviewY);
    // The task's destructor sets the member to null, so without a current scene it stays null and
    // a click is what starts the video.
    delete mVideoPromptTask;
    if (gCurrentScene)
        mVideoPromptTask = new TVideoPromptTask(*this, &gCurrentScene->FrameTasks(), kVideoPromptDelayMs);
    mPromptState = kPromptWaiting;
}

void CBoard::StartVideo() {
    // The delay task's message and a click can both lead here. The first one leaves
    // kPromptWaiting, so the second does nothing.
    if (mPromptState != kPromptWaiting)
        return;
    delete mVideoPromptTask; // a click came before the 3 s were up
    // The request id stays set while the video shows. It keeps a second prompt out and lets
    // EndMoviePrompt know that there is one to end.
    mPromptState = kPromptNone;
    // Without a controller, or with no video chosen (an empty catalogue), there is nothing to show.
    TInputController* controller = Controller();
    if (!controller || controller->ChosenVideo() == 0) {
        EndMoviePrompt(0);
        return;
    }
    controller->PrepareVideo();
    controller->ShowVideo();
}

void CBoard::EndMoviePrompt(int32_t countIt) {
    // The video pane's end and the controller's failures may both report; the prompt ends once.
    if (mPromptRequest == kNoPromptRequest || mPromptState == kPromptClosing)
        return;
    delete mVideoPromptTask; // a prompt ended while its preview waited starts no video
    if (countIt && mPromptRequest != kAltPromptRequest)
        if (TAdvisorLink* advisor = CurrentAdvisor())
            advisor->RecordEvent(kCCPlayMovie);
    mPreviewSprite.reset();
    TGameModule* module = GetModule();
    // The closing animation's id follows the opening one: a base of 300 gives 301.
    const int32_t closingId = module ? module->GetMoviePromptBase() + 1 : 0;
    bool closing = false;
    if (mPane && module && HasResource(kAnimType, closingId)) {
        try {
            mPane->LoadAnimation(kAnimType, closingId, true);
            mPane->Wake();
            closing = true;
        } catch (const CException& e) {
            // A damaged closing animation is skipped like a missing one; the prompt still ends.
            platform::DebugPrint("CBoard::EndMoviePrompt(): closing animation %d: %s", closingId, e.what());
        }
    }
    if (closing) {
        // The request stays set until OnAnimationEvent receives the end of this animation and
        // clears it.
        mPromptState = kPromptClosing;
    } else {
        mPromptState = kPromptNone;
        ClearPromptRequest();
    }
    // Matches the SuspendEverything of RequestMoviePrompt, whether or not a closing animation
    // plays.
    ResumeEverything();
    PostBoardMessage(kBoardMessageCloseVideo);
}

void CBoard::OnPromptClick() {
    switch (mPromptState) {
    case kPromptAnimating:
    case kPromptClosing:
        // The state is not changed here. The stop is left to arrive as an animation end in
        // OnAnimationEvent, which turns 1 into 2 and 3 into 0.
        if (mPane)
            mPane->Stop();
        break;
    // Handled at once, without the queue. If the delay task has already posted its own message,
    // that one finds the state changed.
    case kPromptWaiting: HandleBoardMessage(kBoardMessageStartVideo); break;
    default:
        if (TInputController* controller = Controller())
            controller->StopVideoPane();
        break;
    }
}

// ---- TBoardMessage and TVideoPromptTask -------------------------------------------------------

TBoardMessage::TBoardMessage(CBoard* board, uint32_t code) : mBoard(board), mCode(code) {
    // Being listed here is how the board's destructor finds messages that have not run yet.
    if (mBoard)
        mBoard->mPendingMessages.push_back(this);
}

TBoardMessage::~TBoardMessage() {
    // The board is null once it has been destroyed or Run has taken it out, and then there is no
    // list to leave.
    if (mBoard)
        std::erase(mBoard->mPendingMessages, this);
}

void TBoardMessage::Run() {
    // Taken out before the handler runs, so the message no longer refers to the board even if the
    // handler destroys it.
    CBoard* board = std::exchange(mBoard, nullptr);
    if (!board)
        return;
    // Needed here because the destructor skips its own erase once mBoard is null.
    std::erase(board->mPendingMessages, this);
    board->HandleBoardMessage(mCode);
}

TVideoPromptTask::TVideoPromptTask(CBoard& board, TTaskList* list, int32_t delayMs)
        : TListedTask(delayMs, false, true, list), mBoard(board) {}

TVideoPromptTask::~TVideoPromptTask() {
    // The member is cleared only while it names this task, so the end of an older task cannot wipe
    // out a newer one.
    if (mBoard.mVideoPromptTask == this)
        mBoard.mVideoPromptTask = nullptr;
}

int32_t TVideoPromptTask::Run() {
    // Posted, not called: StartVideo deletes mVideoPromptTask, which would be this task in the
    // middle of its own run.
    mBoard.PostBoardMessage(kBoardMessageStartVideo);
    return 0;
}
