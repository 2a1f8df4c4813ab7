/*
 * Applies the moves of both sides to the shared position, tracks whose turn it is, and carries out
 * the behaviours picked in answer to events as highlights, animations or game changes. A move goes
 * to the position first; the resulting state and side to move then decide between ending the game,
 * passing the turn and leaving it with the same side. A mill is announced in a later step, with
 * the players' task list suspended from the request until the posted message is handled. Attach
 * builds the teacher and the history, so it comes before play. A behaviour is reported complete by
 * its id, at once when there is nothing to show.
 */
#include "games/morris/T9mmBoard.h"

#include "engine/stage/Task.h"
#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VOM.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/Teacher.h"
#include "framework/WorldTaskLists.h"
#include "games/morris/T9mmAdviceEvent.h"
#include "games/morris/T9mmGameMsg.h"
#include "games/morris/T9mmHistory.h"
#include "games/morris/T9mmInputController.h"
#include "games/morris/T9mmMillFinder.h"
#include "games/morris/T9mmTeachers.h"
#include "platform/base/DebugPrint.h"

#include <algorithm>

namespace {

const char* BehaviorName(int32_t id) { return gResponseNames.Lookup(id); }

// Ids whose points come from the first list of the answered advice. Ids in the gaps, such as
// 1005032, fall through to the switch in ExhibitForcedBehavior.
bool IsAdviceListBehavior(int32_t id) {
    return (id >= 1005005 && id <= 1005008) || id == 1005013 || (id >= 1005018 && id <= 1005031) ||
           (id >= 1005034 && id <= 1005037);
}

bool IsOpponentMoveBehavior(int32_t id) {
    return id == k9mmBehaviorOppPlaceMove || id == k9mmBehaviorOppLeapMove || id == k9mmBehaviorOppSlideMove;
}

// The behaviours that show a move, clear the board, choose the players or count the hand: done
// once, when their event first comes.
bool ActsOnGame(int32_t id) {
    return id == k9mmBehaviorChildPieceCaptured || id == k9mmBehaviorOppPieceCaptured || IsOpponentMoveBehavior(id) ||
           id == k9mmBehaviorClearBoard || id == k9mmBehaviorOppMovesFirst || id == k9mmBehaviorDecrementBucketCounter;
}

bool IsEndState(int32_t state) { return state == k9mmPlayer1Won || state == k9mmPlayer2Won; }

} // namespace

T9mmBoard::T9mmBoard(T9mmPosition& position, const TLevelRecord& record, TGameModule* module, T9mmInputController* playPane)
        : CBoard(kBoardVINId, record.level, 0, module), mModule(module), mPosition(position), mPlayPane(playPane) {
    mLevelRecord = record;
    mPlayerCount = record.twoPlayer ? 2 : 1;
}

// The teacher goes first because its sinks must leave the position. The last call covers a board
// destroyed between the mill request and its message: without it the shared players' list would
// stay suspended.
T9mmBoard::~T9mmBoard() {
    DeleteTeacher();
    mDriver.reset();
    mHistory.reset();
    ReleaseHeldPlayers();
}

void T9mmBoard::ReleaseHeldPlayers() {
    // The flag records that this board did the suspending, so a second call cannot resume a list
    // that someone else has suspended since.
    if (!mHoldsPlayers)
        return;
    mHoldsPlayers = false;
    if (TTaskList* players = WorldTaskLists().players)
        players->SetSuspended(false);
}

void T9mmBoard::MakeTeacher() {
    if (mLevelRecord.twoPlayer)
        mOwnedTeacher = std::make_unique<T9mmTwoPlayerTeacher>(Manager(), mPosition, this);
    else
        mOwnedTeacher = std::make_unique<T9mmOnePlayerTeacher>(Manager(), mPosition, this);
    // mTeacher is a plain alias of the owned teacher; DeleteTeacher clears both together.
    mTeacher = mOwnedTeacher.get();
    mTeacher->Listen<kTeacherSink9mmMoves>(mPosition);
}

void T9mmBoard::DeleteTeacher() {
    // The alias is cleared before the teacher is destroyed, so code running meanwhile that tests
    // mTeacher finds null.
    mTeacher = nullptr;
    mOwnedTeacher.reset(); // its sinks leave the position
}

int32_t T9mmBoard::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                          int32_t y) {
    const int32_t attached = CBoard::Attach(manager, layer, animId, pose, allowedPoseMask, x, y);
    // The teacher is given Manager(), so this follows the base call that receives the manager.
    MakeTeacher();
    mBusyNotifier.Add(&mBusyTrace);
    mHistory = std::make_unique<T9mmHistory>();
    mHistory->Attach(mPlayPane, &mPosition, &mLevelRecord);
    mTeacher->RestartIdleTimer();
    return attached;
}

int32_t T9mmBoard::Tick() {
    // Due sounds wait until the board is idle and no child move is deferred, which keeps them from
    // starting in the middle of either.
    if (mPlayPane && !mPlayPane->HasDeferredChildMove() && GetVOMState() == kVOMStateIdle)
        mPlayPane->PlayDueSounds();
    return CBoard::Tick();
}

// ---- players and turns ------------------------------------------------------------------------

void T9mmBoard::InitializePlayers(int32_t computerFirst) { SetUpPlayers(computerFirst); }

TComputerPlayerDriver* T9mmBoard::PlayerDriver() { return mDriver.get(); }

void T9mmBoard::DropPlayerDriver() { mDriver.reset(); }

// Replaces an earlier driver. The board keeps ownership: the returned pointer dies with
// DropPlayerDriver, Restart or the next call here.
TComputerPlayerDriver* T9mmBoard::MakePlayerDriver(int16_t side, int32_t startNow) {
    mDriver = std::make_unique<T9mmPlayerDriver>(*this, mPosition, mCoach);
    mDriver->AddComputerPlayer(side, startNow);
    return mDriver.get();
}

int32_t T9mmBoard::IsGameInProgress() {
    // Men on the board are those neither in hand nor lost. With nine men a side, hands of 7 and 8
    // and no losses, this is 18 - 15 = 3. An empty board does not count as a game in progress,
    // even with the players created.
    const int32_t onBoard =
        2 * mPosition.GetMenPerSide() - mPosition.GetHand(1) - mPosition.GetHand(2) - mPosition.GetLost(1) - mPosition.GetLost(2);
    return mPlayersCreated && mGameInProgress && onBoard != 0 ? 1 : 0;
}

void T9mmBoard::NotifyTeacherOfState() {
    if (mTeacher)
        mTeacher->OnGameStateChanged(mPosition.GetState());
}

TMoveHistory* T9mmBoard::GetHistory() { return mHistory.get(); }

// ---- moves --------------------------------------------------------------------------------------

int32_t T9mmBoard::VINISValidChildMove(const T9mmMove& move) {
    // While the computer is to act, or no game is running, the answer is 0 without asking the
    // rules, so a click cannot play for the computer.
    switch (TeacherState()) {
    case kTeacherNoGame:
    case kTeacherGameOver:
    case k9mmTeacherComputerPlaces:
    case k9mmTeacherComputerMoves:
    case k9mmTeacherComputerCaptures: return 0;
    default: return mPosition.CheckMove(move, mCurrentPlayer);
    }
}

// Decides whether a man may be picked up, before a target is known. When placing, that is a man
// from the hand of the side to act; against the computer the child's hand is hand 1.
int32_t T9mmBoard::CanPickPiece(int32_t manLocation, const T9mmMove& move) {
    switch (TeacherState()) {
    case kTeacherStarting:
    case k9mmTeacherChildPlaces:
    case k9mmTeacherPlayer1Places: return manLocation == k9mmHand1 ? 1 : 0;
    case k9mmTeacherPlayer2Places: return manLocation == k9mmHand2 ? 1 : 0;
    case k9mmTeacherChildMoves:
    case k9mmTeacherPlayer1Moves:
    // The lifted phase with no target asks whether this man may leave its point at all.
    case k9mmTeacherPlayer2Moves: return mPosition.CheckMove(T9mmMove(manLocation, k9mmNoLocation, k9mmLifted), mCurrentPlayer);
    case k9mmTeacherChildCaptures:
    case k9mmTeacherPlayer1Captures:
    // In a capture the click is the whole move, so the move itself is checked and manLocation is
    // ignored.
    case k9mmTeacherPlayer2Captures: return mPosition.CheckMove(move, mCurrentPlayer);
    default: return 0;
    }
}

void T9mmBoard::VINMakeChildMove(const T9mmMove& move) {
    // The first move of a new game creates the players, with the computer not starting. The other
    // way in is the behaviour that lets the opponent move first.
    if (!mPlayersCreated)
        InitializePlayers(0);
    mPosition.TryMove(move, mCurrentPlayer);
    // The state is read after the attempt. If the same side must still act, as with the capture
    // after a mill, the side to move still equals mCurrentPlayer and the turn stays put.
    const int32_t state = mPosition.GetState();
    if (IsEndState(state)) {
        EndOfGame();
    } else if (mPosition.GetSideToMove() != mCurrentPlayer) {
        if (mPlayerCount == 1) {
            // With the turn not open the computer is not started here, yet mCurrentPlayer still
            // changes below.
            if (mTurnOpen)
                SetComputerTurn();
        } else if (mTeacher) {
            // The event names the player who has just finished, so it must be posted before
            // mCurrentPlayer flips.
            mTeacher->PostEvent(mCurrentPlayer == 1 ? kCM2PTurnCompletePlayer1 : kCM2PTurnCompletePlayer2, kEventClassSpecial);
        }
        mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
    }
    if (CVOM* manager = Manager())
        manager->BroadcastResetClickResponse();
}

void T9mmBoard::VINMakeComputerMove(const T9mmMove& move, int16_t side) {
    mPosition.TryMove(move, side);
    if (mPlayPane)
        mPlayPane->MarkOpponentTarget(move);
    if (IsEndState(mPosition.GetState())) {
        EndOfGame();
        // Cleared when the game ends or the turn passes, not after every computer move: between a
        // mill and its capture it stays set, and HandleBoardMessage relies on it to tell whose
        // mill it was.
        mComputersTurn = 0;
    } else if (mPosition.GetSideToMove() != mCurrentPlayer) {
        mComputersTurn = 0;
        mCurrentPlayer = mCurrentPlayer == 1 ? 2 : 1;
        if (mTeacher)
            mTeacher->RestartIdleTimer();
    }
}

void T9mmBoard::ReportRejectedMove(const T9mmMove& move) {
    const int32_t state = TeacherState();
    T9mmMove reported = move;
    int16_t player = mCurrentPlayer;
    if (state == kTeacherNoGame || state == kTeacherGameOver) {
        // Without a running game there is no man to speak of, so an empty move is reported.
        reported = T9mmMove();
    } else if (state == k9mmTeacherComputerPlaces || state == k9mmTeacherComputerMoves || state == k9mmTeacherComputerCaptures) {
        // During the computer's turn the click still came from the child, so it is reported for
        // the child's side: with the computer on side 2, player 1.
        player = mComputerSide == 1 ? 2 : 1;
    }
    // A refusal must not become a move no man made: a click the rules would accept as it stands
    // is reported as a click on nothing.
    if (mPosition.CheckMove(reported, player))
        reported = T9mmMove();
    mPosition.TryMove(reported, player);
}

void T9mmBoard::EndOfGame() { EndGame(mPosition.GetWinner()); }

void T9mmBoard::Restart(const TLevelRecord& record) {
    // The new options come first because MakeTeacher chooses the teacher by the two-player
    // setting.
    TakeNewOptions(record);
    mDriver.reset();
    DeleteTeacher();
    MakeTeacher();
    // Zero makes the next child move create the players again. Clearing the two mill flags below
    // makes the next mill of each side count as a first one.
    mPlayersCreated = 0;
    mChildMadeMill = 0;
    mOpponentMadeMill = 0;
    FinishNewOptions();
}

// ---- the mill announcement ----------------------------------------------------------------------

void T9mmBoard::RunGameCommand(int32_t command) {
    if (command != kBoardCommandMill)
        return;
    // Holding the players before posting keeps the computer from moving on, so the handler still
    // finds the position in which the mill was closed.
    if (TTaskList* players = WorldTaskLists().players) {
        players->SetSuspended(true);
        mHoldsPlayers = true;
    }
    PostBoardMessage(kMillAnnounceMessage);
    mDeferredCommand = kBoardCommandNone;
}

int32_t T9mmBoard::HandleBoardMessage(uint32_t code) {
    if (code != kMillAnnounceMessage)
        return CBoard::HandleBoardMessage(code);
    // The side that closed the mill still owes a capture and so is the side to move. A side of 0
    // means nobody is to move; the winner is then taken as the mill's owner.
    int32_t side = mPosition.GetSideToMove();
    if (side == 0)
        side = mPosition.GetWinner();
    T9mmMillFinder finder(mPosition, T9mmMillFinder::kFullMill, side, mMillPoint);
    if (finder.IsValid()) {
        int32_t id;
        // The first mill of a game gets its own event: the computer's first gives kOMFirstMill,
        // later ones kOMMadeMill. Two-player games make no such distinction.
        if (mComputersTurn) {
            id = mOpponentMadeMill ? kOMMadeMill : kOMFirstMill;
            mOpponentMadeMill = 1;
        } else if (mPlayerCount == 1) {
            id = mChildMadeMill ? kCMMadeMill : kCMFirstMill;
            mChildMadeMill = 1;
        } else {
            id = kCM2PMadeMill;
        }
        T9mmAdviceEvent event(id, 0);
        const TPositionList points = finder.GetPoints();
        for (int32_t i = 0; i < points.Count(); ++i)
            event.AddPoint(points[i]);
        if (mPlayPane)
            mPlayPane->SetHighlightLists(event.mPoints, event.mSecondPoints);
        if (CVOM* manager = Manager())
            manager->PostEvent(event);
    }
    // The point serves one announcement. Both this reset and the release also run when the finder
    // found no mill, or the players would stay suspended.
    mMillPoint = -1;
    ReleaseHeldPlayers();
    return 1;
}

// ---- behaviours ---------------------------------------------------------------------------------

int32_t T9mmBoard::BlocksRandomActions() { return mPlayPane ? mPlayPane->PendingAnimationCount() : 0; }

void T9mmBoard::CompleteAtOnce(int32_t responseId) {
    platform::DebugPrint("BEHAVIOR COMPLETE: %s", BehaviorName(responseId));
    OnAnimationComplete(responseId);
}

// Collects the points marked for the current player in ascending order: marks at kMapFirstPoint +
// 3 and + 7 give {3, 7}. The list stops at the highlight capacity, so higher points are dropped if
// there are more.
std::vector<int32_t> T9mmBoard::LegalMapPoints() const {
    int32_t map[T9mmPosition::kMapSize] = {};
    std::vector<int32_t> points;
    mPosition.GetLegalMoveMap(T9mmMove(), mCurrentPlayer, map);
    for (int32_t point = 0; point < k9mmPointCount && int32_t(points.size()) < kHighlightListCapacity; ++point)
        if (map[T9mmPosition::kMapFirstPoint + point])
            points.push_back(point);
    return points;
}

// The pointer belongs to the current event and is null when that event is not advice; use it at
// once and do not keep it.
const T9mmAdviceEvent* T9mmBoard::AnsweredAdvice() const {
    const CVOMEvent* event = CurrentEvent();
    return event && event->mKind == kEventKind9mmAdvice ? dynamic_cast<const T9mmAdviceEvent*>(event) : nullptr;
}

void T9mmBoard::HighlightAdvice(int32_t responseId, bool secondList) {
    const T9mmAdviceEvent* advice = AnsweredAdvice();
    // Without advice or a pane no highlight will run, so the response is completed here instead of
    // being left waiting.
    if (!advice || !mPlayPane) {
        CompleteAtOnce(responseId);
        return;
    }
    mPlayPane->StartHighlight(secondList ? advice->mSecondPoints : advice->mPoints, responseId, kPointHighlightMs);
}

// Returns false and leaves `move` untouched when the current event carries no game message.
bool T9mmBoard::PayloadMove(T9mmMove& move) const {
    const CVOMEvent* event = CurrentEvent();
    const auto* msg = event ? dynamic_cast<const T9mmGameMsg*>(event->GetPayload()) : nullptr;
    if (!msg)
        return false;
    const T9mmMove carried = msg->GetMove();
    move = T9mmMove(carried.GetFrom(), carried.GetTo(), carried.GetPhase());
    return true;
}

void T9mmBoard::MoveFromPayload(int32_t responseId, int32_t animate) {
    T9mmMove move;
    if (!mPlayPane || !PayloadMove(move)) {
        CompleteAtOnce(responseId);
        return;
    }
    mPlayPane->MovePieceFor(move.from, move.to, responseId, animate);
}

void T9mmBoard::ExhibitForcedBehavior(int32_t responseId) {
    const CVOMEvent* event = CurrentEvent();
    // A trace-only event wants the log line and the completion, with no effect on the board.
    if (event && event->mKind == kEventKindTraceOnly) {
        platform::DebugPrint("Nine MM board was asked to Exhibit Forced Behavior: %s", BehaviorName(responseId));
        CompleteAtOnce(responseId);
        return;
    }
    // A replayed event must not act twice: repeating the counter behaviour, for instance, would
    // take a second man off the displayed hand.
    if (ActsOnGame(responseId) && AnswersReplayedEvent()) {
        CompleteAtOnce(responseId);
        return;
    }
    const int32_t animate = mLevelRecord.firstOption == 0 ? 1 : 0;
    if (IsAdviceListBehavior(responseId)) {
        HighlightAdvice(responseId, false);
        return;
    }
    switch (responseId) {
    case k9mmBehaviorHiliteChildUnplayed:
        if (mPlayPane)
            mPlayPane->StartHighlight({mCurrentPlayer == 1 ? k9mmHand1 : k9mmHand2}, responseId, kHandHighlightMs);
        else
            CompleteAtOnce(responseId);
        return;
    case k9mmBehaviorHiliteChildMovable:
    case k9mmBehaviorHiliteOppCapturable:
        // Movable men and capturable men share one map, since what is legal follows from the
        // position.
        if (mPlayPane)
            mPlayPane->StartHighlight(LegalMapPoints(), responseId, kPointHighlightMs);
        else
            CompleteAtOnce(responseId);
        return;
    case k9mmBehaviorHilitePlayButton:
    case k9mmBehaviorHiliteRulesButton: {
        const int32_t command = responseId == k9mmBehaviorHilitePlayButton ? kPlayButtonCommand : kRulesButtonCommand;
        TButtonBar* bar = mModule ? mModule->FindButtonBar() : nullptr;
        if (TButtonBarButton* button = bar ? bar->FindButton(command) : nullptr) {
            // The blink covers the whole button, from its own corner to its full width and height.
            // The response does not wait for it, and completes even when the bar or button is
            // absent.
            const TRect& rect = button->Rect();
            bar->HiliteButton(command, kButtonBlinkPicture, TPoint{0, 0}, TExtent{rect.Width(), rect.Height()},
                              kPointHighlightMs);
        }
        CompleteAtOnce(responseId);
        return;
    }
    case k9mmBehaviorChildPieceCaptured:
    case k9mmBehaviorOppPieceCaptured: MoveFromPayload(responseId, animate); return;
    case k9mmBehaviorOppPlaceMove:
    case k9mmBehaviorOppLeapMove:
    case k9mmBehaviorOppSlideMove:
        if (mTurnOpen)
            MoveFromPayload(responseId, animate);
        else
            CompleteAtOnce(responseId);
        return;
    case k9mmBehaviorClearBoard: {
        // Set before anything can complete, because without a pane the completion is reported
        // right below and the new-game command must already be waiting.
        mDeferredCommand = kBoardCommandNewGame;
        if (!mPlayPane) {
            CompleteAtOnce(responseId);
            return;
        }
        // The men going home belong to the game being cleared, so the previous option decides: a
        // value of 0 animates. A change of scene skips the animation.
        const int32_t animateHome = mPlayPane->NeedsNewScene(mLevelRecord) ? 0 : mPreviousFirstOption == 0 ? 1 : 0;
        mPlayPane->ReturnAllPieces(responseId, animateHome);
        return;
    }
    case k9mmBehaviorOppMovesFirst:
        InitializePlayers(1);
        CompleteAtOnce(responseId);
        return;
    case k9mmBehaviorPlayRealWorldVideo:
        // The response is closed before the movie is requested, so it is not held open by the
        // prompt.
        CompleteAtOnce(responseId);
        RequestMoviePrompt(responseId);
        return;
    case k9mmBehaviorHilitePotentialOpenFork:
    case k9mmBehaviorHilitePotentialDoubleMill: HighlightAdvice(responseId, true); return;
    case k9mmBehaviorDecrementBucketCounter:
        if (mPlayPane) {
            mPlayPane->SetHandCount(mPlayPane->GetHandCount() - 1, 1);
            mPlayPane->ClearCountPending();
        }
        CompleteAtOnce(responseId);
        return;
    default: CompleteAtOnce(responseId); return;
    }
}

// Brings the board to the result of a behaviour without showing it: moves are made unanimated and
// with kMoveNoReport, so they do not report a completion for this response.
void T9mmBoard::FinishForcedBehavior(int32_t responseId) {
    if (ActsOnGame(responseId) && AnswersReplayedEvent())
        return;
    T9mmMove move;
    if (responseId == k9mmBehaviorChildPieceCaptured || responseId == k9mmBehaviorOppPieceCaptured ||
        (IsOpponentMoveBehavior(responseId) && mTurnOpen)) {
        if (mPlayPane && PayloadMove(move))
            mPlayPane->MovePieceFor(move.from, move.to, kMoveNoReport, 0);
    } else if (responseId == k9mmBehaviorClearBoard) {
        mDeferredCommand = kBoardCommandNewGame;
        if (mPlayPane)
            mPlayPane->ReturnAllPieces(kMoveNoReport, 0);
    } else if (responseId == k9mmBehaviorOppMovesFirst) {
        InitializePlayers(1);
    }
}

int32_t T9mmBoard::CancelResponse(int32_t responseId) {
    const int32_t answer = CancelShownResponse(responseId);
    if (mPlayPane)
        mPlayPane->FinishAnimations();
    return answer;
}

void T9mmBoard::CompleteInProgressResponse(int32_t responseId) {
    CompleteShownResponse(responseId);
    if (mPlayPane)
        mPlayPane->FinishAnimations();
}

void T9mmBoard::SuspendEverything() {
    // Running animations are brought to their end before the base suspends, so no man is left
    // halfway between points.
    if (mPlayPane)
        mPlayPane->FinishAnimations();
    CBoard::SuspendEverything();
}

void T9mmBoard::ResumeEverything() {
    if (mPlayPane)
        mPlayPane->RestartIdleSounds();
    CBoard::ResumeEverything();
}
