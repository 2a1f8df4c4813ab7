/*
 * Runs a Mancala game between the position, the teacher, the computer-player driver and the play
 * pane. A move by either player goes to the position through TryMove, is sown to its end at once
 * by RunSowingSteps, and then ends the game, keeps the turn or passes it. What is shown comes
 * separately, as behaviours whose ids ExhibitForcedBehavior hands to the pane, so the position can
 * be ahead of the picture. mCurrentPlayer and mComputersTurn carry the turn from call to call.
 * Attach creates the teacher and the history, and the players are set up later, by the first move
 * or by the behaviour that lets the opponent begin.
 */
#include "games/mancala/MancalaBoard.h"

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/ButtonBar.h"
#include "framework/InputController.h"
#include "games/mancala/MancalaAdviceEvent.h"
#include "games/mancala/MancalaAdvisor.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaInputController.h"
#include "games/mancala/MancalaPlayerDriver.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaTeachers.h"
#include "platform/base/DebugPrint.h"

namespace {

constexpr int32_t kPlayButtonCommand = 13002;
constexpr int32_t kRulesButtonCommand = 13000;
constexpr int32_t kButtonHilitePicture = 22190;
constexpr int32_t kButtonHiliteMs = 1000;
constexpr int32_t kTraceOnlyEventKind = 10;

const char* ResponseName(int32_t id) { return gResponseNames.Lookup(id); }

// The behaviours that sow, capture, collect or count stones, set the board up or choose the
// players: done once, when their event first comes.
bool ActsOnGame(int32_t id) {
    switch (id) {
    case kMancalaBoardChildMoveRegular:
    case kMancalaBoardOppMoveRegular:
    case kMancalaBoardChildMoveQuickPlay:
    case kMancalaBoardOppMoveQuickPlay:
    case kMancalaBoardBoardSetUp:
    case kMancalaBoardOppCapture:
    case kMancalaBoardChildCapture:
    case kMancalaBoardMoveChildStonesToStore:
    case kMancalaBoardMoveOppStonesToStore:
    case kMancalaBoardPlayer2PiecesToStore:
    case kMancalaBoardPlayer1PiecesToStore:
    case kMancalaBoardStonesGetCounted:
    case kMancalaBoardOppMovesFirst: return true;
    default: return false;
    }
}

} // namespace

// Position, module and controller are kept as plain pointers and not deleted by this class's
// destructor. The teacher and history wait for Attach, the driver for MakePlayerDriver.
TMancalaBoard::TMancalaBoard(TMancalaPosition* position, const TLevelRecord& record, TMancalaGame* module,
                             TMancalaInputController* controller)
        : CBoard(kBoardVINId, record.level, kEnumGameMancala, module), mModule(module), mPosition(position),
          mController(controller) {
    mLevelRecord = record;
    mPreviousFirstOption = record.firstOption;
    mPlayerCount = record.twoPlayer ? 2 : 1;
}

TMancalaBoard::~TMancalaBoard() {
    // The teacher goes first because it is still listening to the position and to the advisor's
    // notifier.
    DeleteTeacher();
    mDriver.reset();
    mHistory.reset();
}

TGameModule* TMancalaBoard::GetModule() { return mModule; }

// Takes its queue from Manager(), so Attach calls it after the base class has attached. The kind
// of teacher follows mLevelRecord.twoPlayer, which must be up to date by then. Without a position
// or an advisor the teacher is still made, but does not listen to the one that is absent.
void TMancalaBoard::MakeTeacher() {
    CVOM* queue = Manager();
    if (mLevelRecord.twoPlayer) {
        auto teacher = std::make_unique<TMancalaTwoPlayerTeacher>(queue);
        mOwnedTeacher = std::move(teacher);
    } else {
        auto teacher = std::make_unique<TMancalaOnePlayerTeacher>(queue);
        teacher->SetComputerFirst(2);
        mOwnedTeacher = std::move(teacher);
    }
    // mTeacher is a plain pointer to what mOwnedTeacher holds, so the two have to change together.
    mTeacher = mOwnedTeacher.get();
    if (mPosition)
        mTeacher->Listen<kTeacherSinkMancalaMoves>(*mPosition);
    if (mModule)
        if (TMancalaAdvisor* advisor = mModule->Advisor())
            mTeacher->Listen<kTeacherSinkMancalaTeaching>(advisor->AdviceNotifier());
}

void TMancalaBoard::DeleteTeacher() {
    // Cleared before the teacher is destroyed, so that the null checks on mTeacher already hold
    // while its destructor runs.
    mTeacher = nullptr;
    mOwnedTeacher.reset(); // its sinks leave the notifiers
}

int32_t TMancalaBoard::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask,
                              int32_t x, int32_t y) {
    const int32_t result = CBoard::Attach(manager, layer, animId, pose, allowedPoseMask, x, y);
    MakeTeacher();
    mHistory = std::make_unique<TMancalaHistory>(mModule);
    mHistory->Attach(mController, mPosition, mPosition);
    mTeacher->RestartIdleTimer();
    return result;
}

int32_t TMancalaBoard::Tick() {
    // Idle sounds are polled when the pane has nothing pending and the board itself is idle, which
    // keeps them from starting over a running animation.
    if (mController && mController->PendingCount() == 0 && GetVOMState() == kVOMStateIdle)
        mController->PollIdleSounds();
    return CBoard::Tick();
}

// The pane's pending count doubles as the flag: a value other than 0 blocks.
int32_t TMancalaBoard::BlocksRandomActions() { return mController ? mController->PendingCount() : 0; }

int32_t TMancalaBoard::IsGameOver() { return mPosition && mPosition->State() == kMancalaGameOver ? 1 : 0; }

int16_t TMancalaBoard::GetSideToMove() { return mPosition ? int16_t(mPosition->SideToMove()) : int16_t(0); }

int16_t TMancalaBoard::GetWinner() { return mPosition ? int16_t(mPosition->GetWinner()) : int16_t(0); }

// Creating the players is not enough: a position that is still fresh does not count as a game in
// progress.
int32_t TMancalaBoard::IsGameInProgress() {
    return mPlayersCreated && mGameInProgress && mPosition && !mPosition->IsFresh() ? 1 : 0;
}

void TMancalaBoard::NotifyTeacherOfState() {
    if (mTeacher && mPosition)
        mTeacher->OnGameStateChanged(mPosition->State());
}

void TMancalaBoard::ResumeEverything() {
    if (mController)
        mController->RestartIdleSounds();
    CBoard::ResumeEverything();
}

// Gets 1 from the behaviour that lets the opponent begin, and 0 when the child moves before there
// are players.
void TMancalaBoard::InitializePlayers(int32_t computerFirst) {
    // The child's pits are drawn on the child's side: the rows swap when the computer plays side 1.
    if (computerFirst == 1 && mController)
        mController->SwapRows(true);
    SetUpPlayers(computerFirst);
}

TComputerPlayerDriver* TMancalaBoard::PlayerDriver() { return mDriver.get(); }

void TMancalaBoard::DropPlayerDriver() { mDriver.reset(); }

// The board owns the driver. The returned pointer lasts until DropPlayerDriver, RestartWithOptions
// or the next call here replaces or drops it.
TComputerPlayerDriver* TMancalaBoard::MakePlayerDriver(int16_t side, int32_t startNow) {
    TMancalaAdvisor* advisor = mModule ? mModule->Advisor() : nullptr;
    mDriver = std::make_unique<TMancalaPlayerDriver>(this, mPosition, advisor);
    mDriver->CreateComputerPlayer(side, startNow);
    return mDriver.get();
}

int32_t TMancalaBoard::StartComputer() {
    ResumePlay();
    return mComputersTurn;
}

// The teacher's state is asked before the rules: with no game, a finished game or the computer to
// move, even a playable pit is refused. A board without a teacher counts as having no game. The
// two codes exist because CheckMove fills them in; they are not passed on.
bool TMancalaBoard::VINISValidChildMove(const TMancalaMove& move) {
    const int32_t state = mTeacher ? mTeacher->State() : kTeacherNoGame;
    if (state == 0 || state == kTeacherNoGame || state == kTeacherGameOver || state == kTeacherComputerTurn)
        return false;
    int32_t classCode = kMancalaMsgRefused;
    int32_t resultCode = kGameMsgNoMove;
    return mPosition && mPosition->CheckMove(move, mCurrentPlayer, classCode, resultCode);
}

void TMancalaBoard::SubmitRejectedChildMove(const TMancalaMove& move) {
    if (!mPosition)
        return;
    const int32_t state = mTeacher ? mTeacher->State() : kTeacherNoGame;
    const bool nobodyMayMove = state == kTeacherNoGame || state == kTeacherGameOver || state == kTeacherComputerTurn;
    // While nobody may move, an empty move stands in for the chosen pit, so that the position does
    // not judge that pit by the rules. Otherwise the move goes in as it is, and the position gives
    // its own answer.
    mPosition->TryMove(nobodyMayMove ? TMancalaMove::Empty() : move, mCurrentPlayer);
}

// Drives the position until the sowing is over and returns the state reached. Callers must have
// checked mPosition. If a step is refused, the state returned is still kMancalaDistributing.
int32_t TMancalaBoard::RunSowingSteps() {
    while (mPosition->State() == kMancalaDistributing) {
        // Packs cursor, step kind and stones in hand into one number to tell whether the step
        // changed anything. Cursor 3, kind 1 and 2 in hand give 192 + 4 + 2 = 198; moving to
        // cursor 4 with 1 in hand gives 261.
        const int32_t before = mPosition->Cursor() * 64 + mPosition->StepKind() * 4 + mPosition->Count(kMancalaHand);
        mPosition->StepOnce();
        // A step refused from inside a broadcast leaves everything as it was; never spin on it.
        if (mPosition->State() == kMancalaDistributing &&
            before == mPosition->Cursor() * 64 + mPosition->StepKind() * 4 + mPosition->Count(kMancalaHand))
            break;
    }
    return mPosition->State();
}

// Plays the child's move, or either player's in a two-player game, from acceptance to the change
// of turn. A refused move leaves the turn alone, and an extra turn returns before mCurrentPlayer
// changes.
void TMancalaBoard::VINMakeChildMove(const TMancalaMove& move) {
    if (!mPosition)
        return;
    // The first move of a game can arrive before a side was chosen; the players are then set up
    // with nobody named as computer first.
    if (!mPlayersCreated)
        InitializePlayers(0);
    TMancalaGameMsg message;
    mPosition->TryMove(move, mCurrentPlayer, &message);
    if (message.mClassCode != kMancalaMsgMoveAccepted)
        return;
    if (RunSowingSteps() == kMancalaGameOver) {
        GameOverRoutine();
        return;
    }
    if (GetSideToMove() == mCurrentPlayer)
        return; // an extra turn
    // Kept because mCurrentPlayer is switched on the next line, while the event below must name
    // the player who has just finished.
    const int16_t finished = mCurrentPlayer;
    mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
    if (mPlayerCount == 1) {
        // The computer is not started from here; the flag is what StartComputer hands back when it
        // is asked.
        if (mTurnOpen)
            mComputersTurn = 1;
    } else if (mTeacher) {
        mTeacher->PostEvent(finished == 1 ? kCM2PTurnCompletePlayer1 : kCM2PTurnCompletePlayer2, kEventClassSpecial);
    }
}

// Plays one computer move for the given side. On an extra turn mComputersTurn stays set, so
// StartComputer still reports that the computer is to move.
void TMancalaBoard::VINMakeComputerMove(const TMancalaMove& move, int16_t side) {
    if (!mPosition)
        return;
    TMancalaGameMsg message;
    mPosition->TryMove(move, side, &message);
    if (message.mClassCode != kMancalaMsgMoveAccepted)
        return;
    if (RunSowingSteps() == kMancalaGameOver) {
        GameOverRoutine();
        mComputersTurn = 0;
        return;
    }
    // The turn has passed to the child, so the teacher's idle timer starts afresh instead of
    // including the time the computer took.
    if (GetSideToMove() != mCurrentPlayer) {
        mComputersTurn = 0;
        mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
        if (mTeacher)
            mTeacher->RestartIdleTimer();
    }
}

// Tells the teacher, works out the result code, records the result in a one-player game and closes
// the game with that code. mPosition must not be null.
void TMancalaBoard::GameOverRoutine() {
    const int32_t winner = mPosition->GetWinner();
    // The argument tells which row ran out: 4 when side 1 has no stones left in its pits, 5
    // otherwise.
    if (mTeacher)
        mTeacher->GameOver(mPosition->RowTotal(1) == 0 ? 4 : 5);
    int32_t code = winner == 0 ? kTeacherDraw : winner == 1 ? kTeacherSide1Won : kTeacherSide2Won;
    if (mPlayerCount == 1 && mModule) {
        if (winner == 0) {
            mModule->RecordGameResult(0); // a tie counts as a lost game
        } else if (winner != mComputerSide) {
            // When recording the win returns true, the level-complete code replaces the plain code
            // for the winning side.
            if (mModule->RecordGameResult(1))
                code = kTeacherLevelComplete;
        } else {
            mModule->RecordGameResult(0);
        }
    }
    FinishGame(code);
}

// The new options are taken before MakeTeacher, which chooses the teacher by the level record. The
// old driver and teacher are dropped first, so neither carries over into the new game.
void TMancalaBoard::RestartWithOptions(const TLevelRecord& record) {
    TakeNewOptions(record);
    mDriver.reset();
    DeleteTeacher();
    MakeTeacher();
    // Makes the next child move set the players up again.
    mPlayersCreated = 0;
    FinishNewOptions();
}

// ---- forced behaviours ------------------------------------------------------------------------

void TMancalaBoard::ExhibitForcedBehavior(int32_t id) {
    // Carries out one behaviour for the current event. A case that hands its id to the pane
    // returns at once, leaving the completion to the pane; a case that breaks, also for lack of a
    // pane or of event data, is reported complete at the bottom, so that it does not stay open.
    const CVOMEvent* event = CurrentEvent();
    // Events of this kind are logged and reported complete without touching the game or the pane.
    if (event && event->mKind == kTraceOnlyEventKind) {
        platform::DebugPrint("Mancala board was asked to Exhibit Forced Behavior: %s", ResponseName(id));
        OnAnimationComplete(id);
        return;
    }
    // Move data is the event's payload, whereas advice is the event itself. Either is null when
    // the event is of another sort, and the cases below test for that.
    const auto* message = event ? dynamic_cast<const TMancalaGameMsg*>(event->GetPayload()) : nullptr;
    const auto* advice =
        event && event->mKind == kEventKindMancalaAdvice ? dynamic_cast<const TMancalaAdviceEvent*>(event) : nullptr;
    // Sowing or collecting again for a replayed event would act twice on the same move, so the
    // behaviour is just reported complete.
    if (ActsOnGame(id) && AnswersReplayedEvent()) {
        OnAnimationComplete(id);
        return;
    }
    TMancalaInputController* pane = mController;
    const int32_t animate = AnimateFlag();

    switch (id) {
    case kMancalaBoardDoNothing: platform::DebugPrint("BEHAVIOR:The board will now do nothing"); break;
    case kMancalaBoardHilitePlayableHoles:
        if (pane && mPosition) {
            TMancalaPitSet pits;
            const int32_t side = mPosition->SideToMove();
            const int32_t first = side == 2 ? kMancalaFirstPit2 : kMancalaFirstPit1;
            // With no side to move the set stays empty, and the pane is still called with it. For
            // side 2 the loop covers pits 7 to 12.
            if (side != 0)
                for (int32_t pit = first; pit < first + 6; ++pit)
                    if (mPosition->Count(pit) > 0)
                        pits.insert(int16_t(pit));
            pane->HilitePitsFor(id, pits);
            return;
        }
        break;
    case kMancalaBoardChildMoveRegular:
    case kMancalaBoardOppMoveRegular:
    case kMancalaBoardChildMoveQuickPlay:
    case kMancalaBoardOppMoveQuickPlay:
        if (pane && message) {
            pane->SowFor(id, message->mMove.from, message->mPlayer, animate);
            return;
        }
        break;
    // Only the command is noted here; the board is not reset in the middle of the behaviour.
    case kMancalaBoardBoardSetUp: mDeferredCommand = kBoardCommandNewGame; break;
    case kMancalaBoardOppCapture:
    case kMancalaBoardChildCapture:
        if (pane && message) {
            pane->CaptureFor(id, message->mMove.from, MancalaOwnStore(message->mPlayer), animate);
            return;
        }
        break;
    case kMancalaBoardHilitePlayButton:
    case kMancalaBoardHiliteRulesButton:
        if (TButtonBar* bar = mModule ? mModule->FindButtonBar() : nullptr) {
            const int32_t command = id == kMancalaBoardHilitePlayButton ? kPlayButtonCommand : kRulesButtonCommand;
            if (TButtonBarButton* button = bar->FindButton(command)) {
                const TRect& rect = button->Rect();
                // The highlight runs for kButtonHiliteMs on its own: the behaviour is reported
                // complete straight away and does not wait for it.
                bar->HiliteButton(command, kButtonHilitePicture, TPoint{0, 0}, TExtent{rect.Width(), rect.Height()},
                                  kButtonHiliteMs);
            }
        }
        break;
    case kMancalaBoardStoreFlashOnLastStone:
        platform::DebugPrint("BEHAVIOR:Flash Store on last stone");
        if (pane && message) {
            pane->FlashStoreFor(id, message->mPlayer);
            return;
        }
        break;
    case kMancalaBoardMoveChildStonesToStore:
    case kMancalaBoardMoveOppStonesToStore:
    case kMancalaBoardPlayer2PiecesToStore:
    case kMancalaBoardPlayer1PiecesToStore:
        if (pane) {
            pane->CollectAllFor(id, animate);
            return;
        }
        break;
    case kMancalaBoardStonesGetCounted:
        if (pane) {
            pane->FinalCountFor(id, animate);
            return;
        }
        break;
    case kMancalaBoardOppMovesFirst: InitializePlayers(1); break;
    // The pits come from the advice event: its second set for the second-order highlight, its
    // first set for the other two.
    case kMancalaBoardHiliteNonEmptyChildPits:
    case kMancalaBoardHiliteOppEmptyHole:
    case kMancalaBoardSecondOrderHilite:
        if (pane && advice) {
            pane->HilitePitsFor(id, id == kMancalaBoardSecondOrderHilite ? advice->mSecond : advice->mFirst);
            return;
        }
        break;
    case kMancalaBoardPlayRealWorldVideo:
        platform::DebugPrint("BEHAVIOR:Play real world video.");
        OnAnimationComplete(id);
        RequestMoviePrompt(event ? event->mId : int32_t(kCCPlayMovie));
        return;
    default: break;
    }
    OnAnimationComplete(id);
}

// Brings a behaviour to its end state without playing it. Moves, captures and collections need the
// pane's animations finished, while board set-up and the opponent's first move still have to make
// their change to the game. Highlights and sounds leave nothing behind, so they are not listed.
void TMancalaBoard::FinishForcedBehavior(int32_t id) {
    // The same test as in ExhibitForcedBehavior, so a replayed event does not ask for a new game
    // or set up the players a second time.
    if (ActsOnGame(id) && AnswersReplayedEvent())
        return;
    switch (id) {
    case kMancalaBoardChildMoveRegular:
    case kMancalaBoardOppMoveRegular:
    case kMancalaBoardChildMoveQuickPlay:
    case kMancalaBoardOppMoveQuickPlay:
    case kMancalaBoardOppCapture:
    case kMancalaBoardChildCapture:
    case kMancalaBoardMoveChildStonesToStore:
    case kMancalaBoardMoveOppStonesToStore:
    case kMancalaBoardPlayer2PiecesToStore:
    case kMancalaBoardPlayer1PiecesToStore:
    case kMancalaBoardStonesGetCounted:
        if (mController)
            mController->FinishAnimations();
        break;
    case kMancalaBoardBoardSetUp: mDeferredCommand = kBoardCommandNewGame; break;
    case kMancalaBoardOppMovesFirst: InitializePlayers(1); break;
    default: break;
    }
}

// FinishAnimations takes no id, so the pane is told to finish whatever it is running, not just
// what belongs to this response. The result is that of CancelShownResponse.
int32_t TMancalaBoard::CancelResponse(int32_t responseId) {
    const int32_t result = CancelShownResponse(responseId);
    if (mController)
        mController->FinishAnimations();
    return result;
}

// Completes the response first and then has the pane finish its animations, in the same order as
// CancelResponse.
void TMancalaBoard::CompleteInProgressResponse(int32_t responseId) {
    CompleteShownResponse(responseId);
    if (mController)
        mController->FinishAnimations();
}
