/*
 * Runs the Gomoku board between the rules in mPosition, the teacher, the computer's driver and the
 * scene that shows the stones. Moves go through TryMove on the position, whose notifier the
 * teacher listens to; the teacher's responses come back as forced behaviours, which draw stones,
 * clear the board or highlight slots. A behaviour is either handed to the scene with its response
 * id or completed at once, so that none is left waiting. Attach must come before play, as it
 * creates the teacher and the history, and the players are set up when the first stone or the
 * computer's opening needs them.
 */
#include "games/gomoku/GomokuBoard.h"

#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/ButtonBar.h"
#include "framework/InputController.h"
#include "framework/Teacher.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuGame.h"
#include "games/gomoku/GomokuHistory.h"
#include "games/gomoku/GomokuPlayerDriver.h"
#include "games/gomoku/GomokuScene.h"
#include "games/gomoku/GomokuTeachers.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

namespace {

// The format must hold two %s, the first for the response's name and the second for its code.
void TraceBehavior(const char* format, int32_t responseId) {
    platform::DebugPrintOn(platform::TraceChannel::Events, format, gResponseNames.Lookup(responseId),
                           gResponseCodes.Lookup(responseId));
}

// Lists the highlights that take their slots from an advice event. A new one must be added here,
// or ExhibitForcedBehavior completes it at once without showing anything. The two that use the
// second list are caught earlier in its switch.
bool IsAdviceHighlight(int32_t responseId) {
    switch (responseId) {
    case kGomBrdHiliteUnbound:
    case kGomBrdHiliteChilds4InRow:
    case kGomBrdHiliteOpps4InRow:
    case kGomBrdHiliteOppsDiagonal3InRow:
    case kGomBrdHiliteOpenSquare:
    case kGomBrdHiliteOpps3InRow:
    case kGomBrdHiliteChilds3InRow:
    case kGomBrdHiliteChildsBoundedStones:
    case kGomBrdHiliteSpiffyStone:
    case kGomBrdHiliteSquareToBlackAndAdd:
    case kGomBrdHilite2ndOrderSpiffy:
    case kGomBrdHilite5InRowThreat: return true;
    default: return false;
    }
}

// The behaviours that place a stone, clear the board or choose the players: done once, when their
// event first comes.
bool ActsOnGame(int32_t responseId) {
    return responseId == kGomBrdOppPlacesPiece || responseId == kGomBrdClearBoard || responseId == kGomBrdOppMovesFirst;
}

} // namespace

TGomokuBoard::TGomokuBoard(TGomokuPosition& position, const TLevelRecord& record, TGomokuGame& module,
                           TGomokuInputController& controller)
        : CBoard(kBoardVINId, record.level, 2, &module), mGame(module), mPosition(position), mController(controller) {
    mLevelRecord = record;
    mPreviousFirstOption = record.firstOption;
    mCurrentPlayer = 1;
    mGameInProgress = 0;
    mPlayerCount = record.twoPlayer ? 2 : 1;
}

TGomokuBoard::~TGomokuBoard() {
    // The manager's cancels must still reach this class's overrides.
    UnregisterFromManager();
    // The controller is cleared only while it still points here, so a board that has already taken
    // this one's place stays connected.
    if (mController.GomokuBoard() == this)
        mController.SetBoard(nullptr);
    mDriver.reset();
    mHistory.reset();
    delete mTeacher;
    mTeacher = nullptr;
}

TGomokuScene* TGomokuBoard::Scene() const { return mController.Scene(); }

TGomokuAdvisor* TGomokuBoard::Advisor() const { return mGame.Advisor(); }

int32_t TGomokuBoard::Tick() {
    // Idle sounds wait until no animation runs and the board's own state is 0, so they do not play
    // over either.
    if (TGomokuScene* scene = Scene())
        if (scene->RunningAnimations() == 0 && GetVOMState() == 0)
            scene->RunIdleSounds(timeGetTime());
    return CBoard::Tick();
}

void TGomokuBoard::MakeTeacher() {
    if (mTeacher) {
        // The old teacher leaves the notifier before it is deleted, or the next move would reach a
        // dead object.
        mTeacher->StopListening(kTeacherSinkGomokuMoves);
        delete mTeacher;
        mTeacher = nullptr;
    }
    if (mLevelRecord.twoPlayer)
        mTeacher = new TGomokuTwoPlayerTeacher(Manager());
    else
        mTeacher = new TGomokuOnePlayerTeacher(Manager());
    // A new teacher hears nothing until it is connected, so this is repeated each time one is
    // made. The advice is connected only when the game has an advisor.
    mTeacher->Listen<kTeacherSinkGomokuMoves>(mPosition.Notifier());
    if (TGomokuAdvisor* advisor = Advisor())
        mTeacher->Listen<kTeacherSinkGomokuTeaching>(advisor->Notifier());
}

int32_t TGomokuBoard::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask,
                             int32_t x, int32_t y) {
    const int32_t attached = CBoard::Attach(manager, layer, animId, pose, allowedPoseMask, x, y);
    // Follows the base attach because the teacher is built with Manager(), and precedes the timer
    // call below, which uses mTeacher without a null check.
    MakeTeacher();
    mHistory = std::make_unique<TGomokuHistory>();
    mHistory->Init(mController, mPosition, mPosition.Notifier());
    mTeacher->RestartIdleTimer();
    return attached;
}

void TGomokuBoard::RestartBoard(const TLevelRecord& record) {
    // The options come first because MakeTeacher chooses the kind of teacher from the level
    // record. The driver is dropped with the old game, and clearing mStarted makes the players be
    // set up again.
    TakeNewOptions(record);
    mDriver.reset();
    MakeTeacher();
    mStarted = 0;
    FinishNewOptions();
}

// Called with 0 by the child's first stone and with 1 when the computer opens. Setting mStarted
// keeps PlayChildMove from doing it a second time.
void TGomokuBoard::InitializePlayers(int32_t computerMovesFirst) {
    // The stone colours follow who plays which side.
    if (TGomokuScene* scene = Scene())
        scene->SetSides(mPlayerCount != 1 ? 1 : 0, computerMovesFirst == 1 ? 1 : 0);
    SetUpPlayers(computerMovesFirst);
    mStarted = 1;
}

TComputerPlayerDriver* TGomokuBoard::PlayerDriver() { return mDriver.get(); }

void TGomokuBoard::DropPlayerDriver() { mDriver.reset(); }

// The board owns the driver. The returned pointer is valid only until the next call here,
// DropPlayerDriver, RestartBoard or the board's end.
TComputerPlayerDriver* TGomokuBoard::MakePlayerDriver(int16_t side, int32_t) {
    // The Gomoku driver starts ready to think whichever side it plays.
    mDriver = std::make_unique<TGomokuPlayerDriver>(*this, mPosition, Advisor());
    mDriver->CreateComputerPlayer(side);
    return mDriver.get();
}

int32_t TGomokuBoard::IsLegalChildMove(const TGomokuSlot& slot) {
    // Without a teacher the state counts as no game, so the move is refused before the position is
    // asked.
    const int32_t state = mTeacher ? mTeacher->State() : kTeacherNoGame;
    if (state != kTeacherStarting && state != kTeacherChildTurn && state != kTeacherPlayer1Turn && state != kTeacherPlayer2Turn)
        return 0;
    return mPosition.CheckMove(slot, mCurrentPlayer, nullptr, nullptr);
}

// The slot must already be legal, as the turn passes on without a look at the result code. Callers
// can use IsLegalChildMove for that.
void TGomokuBoard::PlayChildMove(const TGomokuSlot& slot) {
    // The players must exist before the stone is played, since the sides given to the scene decide
    // its colour.
    if (!mStarted)
        InitializePlayers(0);
    TGomokuGameMsg message;
    mPosition.TryMove(slot, mCurrentPlayer, &message);
    if (message.mState == kGomokuGameOver) {
        GameOver();
    } else {
        mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
        if (mPlayerCount == 1 && mTurnOpen)
            mComputersTurn = 1;
        // The side has already changed, so the event names the other player: if mCurrentPlayer is
        // now 1, it was player 2 who finished.
        if (mPlayerCount == 2 && mTeacher)
            mTeacher->PostEvent(mCurrentPlayer == 1 ? kCM2PTurnCompletePlayer2 : kCM2PTurnCompletePlayer1, kEventClassSpecial);
    }
    if (CVOM* manager = Manager())
        manager->BroadcastResetClickResponse();
}

// Sends a click through the position without passing the turn. In states where nobody may click,
// the clicked slot is replaced by None, so no stone can land on it.
void TGomokuBoard::ReportClick(const TGomokuSlot& slot) {
    const int32_t state = mTeacher ? mTeacher->State() : kTeacherNoGame;
    if (state == kTeacherNoGame || state == kTeacherGameOver || state == kTeacherComputerTurn)
        mPosition.TryMove(TGomokuSlot::None(), mCurrentPlayer);
    else
        mPosition.TryMove(slot, mCurrentPlayer);
}

// Counterpart of PlayChildMove for the driver. The next side follows from the side passed in, not
// from mCurrentPlayer, and mComputersTurn is cleared even when the stone ends the game.
void TGomokuBoard::VINMakeComputerMove(const TGomokuSlot& slot, int16_t side) {
    TGomokuGameMsg message;
    mPosition.TryMove(slot, side, &message);
    mController.MarkLastComputerStone(slot);
    if (message.mState == kGomokuGameOver) {
        GameOver();
    } else {
        mCurrentPlayer = side == 1 ? 2 : 1;
        if (mTeacher)
            mTeacher->RestartIdleTimer();
    }
    mComputersTurn = 0;
}

void TGomokuBoard::GameOver() { EndGame(mPosition.Winner()); }

// ---- Forced behaviours ------------------------------------------------------------------------

void TGomokuBoard::AdviceHighlight(int32_t responseId, bool second) {
    const auto* advice = dynamic_cast<const TGomokuAdviceEvent*>(CurrentEvent());
    TGomokuScene* scene = Scene();
    // Without an advice event or a scene there is nothing to show, and the response must still be
    // completed.
    if (!advice || advice->mKind != kEventKindGomokuAdvice || !scene) {
        CompleteAtOnce(responseId);
        return;
    }
    scene->HighlightSlots(second ? &advice->Second() : &advice->First(), responseId, kGomokuHighlightMs);
}

void TGomokuBoard::HiliteBarButton(int32_t command) {
    TButtonBar* bar = mGame.FindButtonBar();
    if (!bar)
        return;
    if (TButtonBarButton* button = bar->FindButton(command)) {
        const TRect area = button->Area();
        bar->HiliteButton(command, kGomokuHilitePicture, {area.left, area.top}, {area.Width(), area.Height()},
                          kGomokuButtonHiliteMs);
    }
}

// Starts the response the teacher has chosen. Each path ends in CompleteAtOnce or in a scene call
// that carries the response id.
void TGomokuBoard::ExhibitForcedBehavior(int32_t responseId) {
    const CVOMEvent* event = CurrentEvent();
    if (event && event->mKind == kGomokuFilteredEventKind) {
        // For events of the filtered kind only three highlights go through, plus the computer's
        // opening while a game is in progress whose players are not set up yet. Other responses
        // are completed without effect.
        const bool carried = responseId == kGomBrdHiliteBoard || responseId == kGomBrdHilitePlayButton ||
                             responseId == kGomBrdHiliteRulesButton ||
                             (responseId == kGomBrdOppMovesFirst && mGameInProgress && !mStarted);
        if (!carried) {
            TraceBehavior("FORCED BEHAVIOR:  %s (%s)", responseId);
            CompleteAtOnce(responseId);
            return;
        }
    }
    TraceBehavior("BEHAVIOR:  %s (%s)", responseId);
    // A replayed event must not place its stone, clear the board or choose the players a second
    // time.
    if (ActsOnGame(responseId) && AnswersReplayedEvent()) {
        CompleteAtOnce(responseId);
        return;
    }
    TGomokuScene* scene = Scene();
    switch (responseId) {
    case kGomBrdOppPlacesPiece: {
        const auto* carried = dynamic_cast<const CVOMGomokuMsgEvent*>(event);
        const TGomokuGameMsg* message = carried ? carried->Message() : nullptr;
        // The message comes from the event being answered. With the turn closed, or without a
        // scene or message, no stone is drawn.
        if (mTurnOpen && scene && message) {
            scene->PlaceStone(message->mPlayer, message->mSlot, responseId, mLevelRecord.firstOption ? 0 : 1);
            return;
        }
        CompleteAtOnce(responseId);
        return;
    }
    case kGomBrdClearBoard: {
        // Set before the scene is checked, so the new game follows even when there are no stones
        // to clear on screen.
        mDeferredCommand = kBoardCommandNewGame;
        if (!scene) {
            CompleteAtOnce(responseId);
            return;
        }
        const bool newScene = mController.NeedsNewScene(mLevelRecord.level, mLevelRecord.gameOption) != 0;
        scene->ClearStones(responseId, newScene ? 0 : (mPreviousFirstOption ? 0 : 1));
        return;
    }
    case kGomBrdHiliteChild5inRow:
    case kGomBrdHiliteOpp5inRow:
        if (scene) {
            // The line is searched afresh for the winner. When none is found the list is empty and
            // the response is completed instead.
            mController.FindFiveInRow(mPosition, mPosition.Winner());
            if (mController.FiveInRow().Count() > 0) {
                scene->HighlightSlots(&mController.FiveInRow(), responseId, kGomokuHighlightMs);
                return;
            }
        }
        CompleteAtOnce(responseId);
        return;
    case kGomBrdHilitePlayButton:
        HiliteBarButton(kOptionsCommand);
        CompleteAtOnce(responseId);
        return;
    case kGomBrdHiliteRulesButton:
        HiliteBarButton(kRulesMovieCommand);
        CompleteAtOnce(responseId);
        return;
    case kGomBrdOppMovesFirst:
        InitializePlayers(1);
        CompleteAtOnce(responseId);
        return;
    case kGomBrdPlayRealWorldVideo:
        platform::DebugPrintOn(platform::TraceChannel::Events, "BEHAVIOR:Play real world video.");
        CompleteAtOnce(responseId);
        RequestMoviePrompt(responseId);
        return;
    case kGomBrdHiliteSquareToBlackAndAdd:
    case kGomBrdHilite2ndOrderSpiffy: AdviceHighlight(responseId, true); return;
    default:
        if (IsAdviceHighlight(responseId)) {
            AdviceHighlight(responseId, false);
            return;
        }
        CompleteAtOnce(responseId);
        return;
    }
}

// Applies only what a behaviour changes in the game, without its show. Highlights change nothing,
// so they fall to the default case.
void TGomokuBoard::FinishForcedBehavior(int32_t responseId) {
    // The same guard as in ExhibitForcedBehavior, so the two ways of handling a response agree on
    // replayed events.
    if (ActsOnGame(responseId) && AnswersReplayedEvent())
        return;
    switch (responseId) {
    case kGomBrdOppPlacesPiece:
        if (mTurnOpen)
            if (const auto* carried = dynamic_cast<const CVOMGomokuMsgEvent*>(CurrentEvent()))
                if (const TGomokuGameMsg* message = carried->Message())
                    if (TGomokuScene* scene = Scene())
                        scene->PlaceStone(message->mPlayer, message->mSlot, kGomokuLoadBehavior, 0);
        break;
    case kGomBrdClearBoard:
        if (TGomokuScene* scene = Scene())
            scene->ClearStones(kGomokuNoBehavior, 0);
        mDeferredCommand = kBoardCommandNewGame;
        break;
    case kGomBrdOppMovesFirst: InitializePlayers(1); break;
    default: break;
    }
}

// The base class is asked only while an animation runs; otherwise the progress flag is simply
// cleared and the answer is 1. The animations are finished last, because finishing them first
// could change the count that this choice depends on.
int32_t TGomokuBoard::CancelResponse(int32_t responseId) {
    TGomokuScene* scene = Scene();
    int32_t answer = 1;
    if (scene && scene->RunningAnimations() > 0)
        answer = CVIN::CancelResponse(responseId);
    else
        mbRespInProgress = 0;
    if (scene)
        scene->FinishAllStoneAnimations();
    return answer;
}

// Makes the same choice as CancelResponse, in the same order, but completes the response.
void TGomokuBoard::CompleteInProgressResponse(int32_t responseId) {
    TGomokuScene* scene = Scene();
    if (scene && scene->RunningAnimations() > 0)
        CVIN::CompleteInProgressResponse(responseId);
    else
        mbRespInProgress = 0;
    if (scene)
        scene->FinishAllStoneAnimations();
}

// ---- CBoard slots -----------------------------------------------------------------------------

void TGomokuBoard::UndoMove() {
    // With no history or an empty list the request is dropped here and the base class never sees
    // it.
    if (mHistory && !mHistory->UndoList().empty())
        CBoard::UndoMove();
}

void TGomokuBoard::RedoMove() {
    if (mHistory && !mHistory->RedoList().empty())
        CBoard::RedoMove();
}

int32_t TGomokuBoard::BlocksRandomActions() {
    TGomokuScene* scene = Scene();
    // The number of running animations serves as the answer: not zero blocks, and a board without
    // a scene does not block.
    return scene ? scene->RunningAnimations() : 0;
}

int32_t TGomokuBoard::IsGameOver() { return mPosition.State() == kGomokuGameOver ? 1 : 0; }

int16_t TGomokuBoard::GetSideToMove() { return int16_t(mPosition.SideToMove()); }

int32_t TGomokuBoard::IsGameInProgress() {
    const int32_t n = mPosition.Size();
    // Counts the stones on the board as cells minus the stones both sides still hold, which relies
    // on the two supplies adding up to n * n at the start. With n = 15 and 224 stones left, 225 -
    // 224 = 1 stone has been played. An empty board does not count as a game in progress.
    const int32_t stones = n * n - mPosition.StonesLeft(1) - mPosition.StonesLeft(2);
    return mStarted && mGameInProgress && stones > 0 ? 1 : 0;
}

void TGomokuBoard::NotifyTeacherOfState() {
    if (mTeacher)
        mTeacher->OnGameStateChanged(mPosition.State());
}

void TGomokuBoard::SuspendEverything() {
    // Stone animations are brought to their end before the base class suspends, so none is left
    // halfway during the pause.
    if (TGomokuScene* scene = Scene())
        scene->FinishAllStoneAnimations();
    CBoard::SuspendEverything();
}

void TGomokuBoard::ResumeEverything() {
    if (TGomokuScene* scene = Scene())
        scene->RestartIdleSounds();
    CBoard::ResumeEverything();
}

// The board keeps ownership; the answer is null until Attach has created the history.
TMoveHistory* TGomokuBoard::GetHistory() { return mHistory.get(); }

TGameModule* TGomokuBoard::GetModule() { return &mGame; }

int16_t TGomokuBoard::GetWinner() { return int16_t(mPosition.Winner()); }
