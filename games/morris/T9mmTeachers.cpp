/*
 * Turns game messages into teacher events and keeps the teacher's state in step with the game, for
 * a child against the computer and for two players. A refused move goes through DispatchEvent to
 * ExplainRefusal, which picks an event by refusal code and state or leaves the message to the base
 * class. For a move that was made, OnMoveMade uses the kind of move, the current state and the
 * game state in the message to find the event and the next state. OnGameStateChanged sets the
 * state from a game state alone. When a mill is closed, the board gets its point and a mill
 * command.
 */
#include "games/morris/T9mmTeachers.h"

#include "entities/EnumIds.h"
#include "entities/VOMEvent.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmGameMsg.h"

namespace {

// Null when the message is of another class; MoveOf then falls back to a default move.
const T9mmGameMsg* As9mm(const TGameMsg& message) { return dynamic_cast<const T9mmGameMsg*>(&message); }

T9mmMove MoveOf(const TGameMsg& message) {
    const T9mmGameMsg* own = As9mm(message);
    return own ? own->GetMove() : T9mmMove();
}

// Callers pass the Move and Jump states of one player, since the turn can pass to that player in
// either form.
bool SidesMoveState(int32_t next, int32_t a, int32_t b) { return next == a || next == b; }
bool IsMovingState(int32_t next) {
    return next == k9mmPlayer1Move || next == k9mmPlayer2Move || next == k9mmPlayer1Jump || next == k9mmPlayer2Jump;
}
bool IsPlacingState(int32_t next) { return next == k9mmPlayer1Place || next == k9mmPlayer2Place; }
bool IsCaptureState(int32_t next) { return next == k9mmPlayer1Capture || next == k9mmPlayer2Capture; }
bool IsWonState(int32_t next) { return next == k9mmPlayer1Won || next == k9mmPlayer2Won; }

// The target of the move for the mill announcement: 28 for a partial move.
int16_t MillTarget(const T9mmMove& move) { return int16_t(move.IsWhole() ? move.to : k9mmNoLocation); }

// A partial move or one to nowhere.
bool IsClickOnNothing(const T9mmMove& move) { return !move.IsWhole() || move.to == k9mmNoLocation; }

} // namespace

// ---- both -------------------------------------------------------------------------------------

template <class TBase>
void T9mmTeacherOf<TBase>::PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg& message) {
    // PostGameMsgEvent is a member template reached through a dependent base, so without
    // `this->template` the call would not parse.
    this->template PostGameMsgEvent<T9mmGameMsg>(eventId, eventClass, message);
}

// Deals with refused moves before the base class sees them. kExplained sets the clock class,
// kPassedOver leaves eventClass and postNow as they came, and kLeftToBase carries on to
// TTeacher::DispatchEvent as other messages do.
template <class TBase>
void T9mmTeacherOf<TBase>::DispatchEvent(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    if (message.mClassCode == k9mmMsgRejected) {
        // A move after the end of the game skips ExplainRefusal. OnMoveRejected gets a local
        // postNow, so what it writes there does not reach the caller.
        if (message.mResultCode == k9mmGameIsOver) {
            int32_t unusedPostNow = 0;
            this->OnMoveRejected(message, eventClass, unusedPostNow);
            return;
        }
        switch (ExplainRefusal(message)) {
        case TRefusal::kExplained: eventClass = kEventClassClock; return;
        case TRefusal::kPassedOver: return;
        case TRefusal::kLeftToBase: break;
        }
    }
    TTeacher::DispatchEvent(message, eventClass, postNow);
}

// The member functions are defined in this source file, so both bases in use are instantiated
// here. A third base would need its own line, or its users would fail to link.
template class T9mmTeacherOf<TOnePlayerTeacher>;
template class T9mmTeacherOf<TTwoPlayerTeacher>;

// ---- one player -------------------------------------------------------------------------------

T9mmOnePlayerTeacher::T9mmOnePlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board)
        : T9mmTeacherOf<TOnePlayerTeacher>(queue), mPosition(position), mBoard(board) {
    SetComputerFirst(kComputerFirstUnknown);
}

// The same refusal gets a different event depending on what the child was doing. A case whose
// state matches none of its branches chooses no event but still answers kExplained, so the clock
// class is set and the base class is not asked.
T9mmOnePlayerTeacher::TRefusal T9mmOnePlayerTeacher::ExplainRefusal(const TGameMsg& message) {
    const T9mmMove move = MoveOf(message);
    const int32_t state = State();
    switch (message.mResultCode) {
    case k9mmSourceNotOwn:
        // The position tells a man that is not the child's from an empty point. The event for the
        // man is limited to placing and moving, while the one for an empty point is chosen in any
        // state.
        if (mPosition.GetLocation(move.GetFrom()) != 0) {
            if (state == k9mmTeacherChildPlaces || state == k9mmTeacherChildMoves)
                ChooseFirstThen(kCTClickOpp, kCTClickOpp2);
        } else {
            ChooseFirstThen(kDRClickEmpty, kDRClickEmpty2);
        }
        break;
    case k9mmNotFromOwnHand:
        // Three cases in order: play has not started, the move came from one of the hands, and
        // anything else, which is answered as a move to an occupied point.
        if (state == kTeacherStarting)
            ChooseEvent(kSGClickOpp);
        else if (move.GetFrom() == k9mmHand1 || move.GetFrom() == k9mmHand2)
            ChooseFirstThen(kCTClickOpp, kCTClickOpp2);
        else
            ChooseFirstThen(kCTToOccupied, kCTToOccupied2);
        break;
    case k9mmBadTarget:
        if (state == kTeacherStarting)
            ChooseFirstThen(kSGClickBoard, kSGClickBoard2);
        else if (state == k9mmTeacherChildPlaces)
            ChooseFirstThen(kPLClickBoard, kPLClickBoard2);
        else if (state == k9mmTeacherChildMoves)
            ChooseFirstThen(kDRClickBoard, kDRClickBoard2);
        break;
    case k9mmTargetOccupied: ChooseFirstThen(kCTToOccupied, kCTToOccupied2); break;
    case k9mmBadSource:
        if (state == k9mmTeacherChildMoves) {
            // A whole move that names a location is answered as a click on an empty point, a
            // partial one or one to nowhere as a click on the board.
            if (IsClickOnNothing(move))
                ChooseFirstThen(kDRClickBoard, kDRClickBoard2);
            else
                ChooseFirstThen(kDRClickEmpty, kDRClickEmpty2);
        } else if (state == k9mmTeacherChildCaptures) {
            if (IsClickOnNothing(move))
                ChooseFirstThen(kMMClickBoard, kMMClickBoard2);
            else
                ChooseFirstThen(kMMClickEmpty, kMMClickEmpty2);
        }
        break;
    case k9mmNotAdjacent: ChooseEvent(kDRBadJump); break;
    case k9mmCaptureOwnMan: ChooseFirstThen(kMMClickOwn, kMMClickOwn2); break;
    case k9mmCaptureEmptyPoint: ChooseFirstThen(kMMClickEmpty, kMMClickEmpty2); break;
    case k9mmCaptureProtectedByMill: ChooseFirstThen(kMMClickOppMill, kMMClickOppMill2); break;
    default: return TRefusal::kLeftToBase;
    }
    return TRefusal::kExplained;
}

// Works like a table keyed on the kind of move, the state before it and the game state after it. A
// combination that is not listed, such as a placement while the state is kTeacherStarting, chooses
// no event and takes no turn step.
void T9mmOnePlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    const T9mmMove move = MoveOf(message);
    const int32_t next = message.mState;
    const int32_t kind = mPosition.ClassifyMove(move);
    const int32_t state = State();
    // The moving phase reached through a capture is announced with it.
    auto announceDragAfterCapture = [&](int32_t captureEvent) {
        // The flag lets this happen once. If the computer's last placed man closes a mill, the
        // flag is still 0 at the capture, so kOTOppCapture is posted and kPLStartDragPhase chosen.
        // At later captures it is 1 and the capture event stands alone.
        if (!mDragAnnounced) {
            PostEventWithMessage(captureEvent, kEventClassSpecial, message);
            ChooseEvent(kPLStartDragPhase);
            eventClass = kEventClassGame;
            mDragAnnounced = 1;
        }
    };
    if (kind == k9mmPlaceMove && state == k9mmTeacherChildPlaces) {
        // Placing the last man without closing a mill leads straight to moving, so the phase is
        // announced here and the flag keeps a later capture from announcing it again.
        if (IsMovingState(next)) {
            ChooseEvent(kPLStartDragPhase);
            eventClass = kEventClassGame;
            SetState(k9mmTeacherComputerMoves);
            mDragAnnounced = 1;
        } else if (IsPlacingState(next)) {
            SetState(k9mmTeacherComputerPlaces);
        } else if (IsCaptureState(next)) {
            SetState(k9mmTeacherChildCaptures);
        }
    } else if (kind == k9mmPlaceMove && state == k9mmTeacherComputerPlaces) {
        // This one move can give two events, so both are posted directly: first the placement,
        // then, if it was the last man, the start of the moving phase.
        PostEventWithMessage(kOTOppPlacePiece, kEventClassSpecial, message);
        if (IsMovingState(next)) {
            PostEventWithMessage(kPLStartDragPhase, kEventClassGame, message);
            SetState(k9mmTeacherChildMoves);
            mDragAnnounced = 1;
        } else if (IsPlacingState(next)) {
            SetState(k9mmTeacherChildPlaces);
        } else if (IsCaptureState(next)) {
            SetState(k9mmTeacherComputerCaptures);
        }
    } else if ((kind == k9mmSlideMove || kind == k9mmJumpMove) && state == k9mmTeacherChildMoves) {
        // The child's own slides and jumps choose no event; just the state follows the game.
        if (IsMovingState(next))
            SetState(k9mmTeacherComputerMoves);
        else if (IsCaptureState(next))
            SetState(k9mmTeacherChildCaptures);
    } else if ((kind == k9mmSlideMove || kind == k9mmJumpMove) && state == k9mmTeacherComputerMoves) {
        ChooseEvent(kind == k9mmSlideMove ? kOTOppSlideMove : kOTOppLeapMove);
        eventClass = kEventClassSpecial;
        if (IsMovingState(next))
            SetState(k9mmTeacherChildMoves);
        else if (IsCaptureState(next))
            SetState(k9mmTeacherComputerCaptures);
    } else if (kind == k9mmLiftMove && state == k9mmTeacherChildCaptures) {
        // This is the ordinary case. When the capture opens the moving phase,
        // announceDragAfterCapture posts the capture event itself, chooses the phase event after
        // it and replaces the class with kEventClassGame.
        ChooseEvent(kMMCapturePiece);
        eventClass = kEventClassSpecial;
        if (IsMovingState(next)) {
            announceDragAfterCapture(kMMCapturePiece);
            SetState(k9mmTeacherComputerMoves);
        } else if (IsPlacingState(next)) {
            SetState(k9mmTeacherComputerPlaces);
        }
    } else if (kind == k9mmLiftMove && state == k9mmTeacherComputerCaptures) {
        ChooseEvent(kOTOppCapture);
        eventClass = kEventClassSpecial;
        if (IsMovingState(next)) {
            announceDragAfterCapture(kOTOppCapture);
            SetState(k9mmTeacherChildMoves);
        } else if (IsPlacingState(next)) {
            SetState(k9mmTeacherChildPlaces);
        }
    }
    // The branches above do not touch the state when the game is won, so after a winning capture
    // the teacher is still in a capture state here. OnGameOver tests PreviousState() for exactly
    // that.
    if (kind != k9mmNonsenseMove && IsWonState(next))
        SetState(kTeacherGameOver);

    if (!mBoard)
        return;
    // State() is read afresh, after the transitions. The computer's mill command is left in
    // mDeferredCommand while the child's runs at once; either way the mill point is set first. A
    // winning capture has already reached kTeacherGameOver and gives no command.
    if (State() == k9mmTeacherComputerCaptures) {
        mBoard->SetMillPoint(MillTarget(move));
        mBoard->mDeferredCommand = kBoardCommandMill;
    } else if (State() == k9mmTeacherChildCaptures) {
        mBoard->SetMillPoint(MillTarget(move));
        mBoard->RunGameCommand(kBoardCommandMill);
    }
}

// Uses the same pair of events as a move the child tries while the computer is at work.
void T9mmOnePlayerTeacher::OnOtherResult(const TGameMsg&, int32_t& eventClass, int32_t&) {
    ChooseFirstThen(kOTClickBoard, kOTClickBoard2);
    eventClass = kEventClassClock;
}

// In the three computer states the child has acted out of turn and gets an event for it. The two
// general turn states choose nothing and leave eventClass as it was.
void T9mmOnePlayerTeacher::OnMoveRejected(const TGameMsg& message, int32_t& eventClass, int32_t& postNow) {
    switch (State()) {
    case kTeacherChildTurn:
    case kTeacherComputerTurn: break;
    case k9mmTeacherComputerPlaces:
    case k9mmTeacherComputerMoves:
    case k9mmTeacherComputerCaptures:
        ChooseFirstThen(kOTClickBoard, kOTClickBoard2);
        eventClass = kEventClassClock;
        break;
    default: TOnePlayerTeacher::OnMoveRejected(message, eventClass, postNow); break;
    }
}

// While the computer is at work no reminder is offered and `seconds` stays as the caller passed
// it. The child's states offer the first reminder of a chain that OnIdleTimeout continues.
void T9mmOnePlayerTeacher::StartIdleTimer(int32_t& seconds) {
    switch (State()) {
    case kTeacherChildTurn:
    case kTeacherComputerTurn:
    case k9mmTeacherComputerPlaces:
    case k9mmTeacherComputerMoves:
    case k9mmTeacherComputerCaptures: break;
    case k9mmTeacherChildPlaces: OfferReminder(seconds, kPLWait30); break;
    case k9mmTeacherChildMoves: OfferReminder(seconds, kDRWait30); break;
    case k9mmTeacherChildCaptures: OfferReminder(seconds, kMMWait20); break;
    default: TOnePlayerTeacher::StartIdleTimer(seconds); break;
    }
}

// Goes by the last reminder, not by the state: kPLWait30 is followed by kPLWait60, which then
// follows itself at each further timeout. Moving and capturing work the same way.
void T9mmOnePlayerTeacher::OnIdleTimeout(int32_t& seconds) {
    switch (LastIdleEvent()) {
    case kPLWait30:
    case kPLWait60: OfferReminder(seconds, kPLWait60); break;
    case kDRWait30:
    case kDRWait60: OfferReminder(seconds, kDRWait60); break;
    case kMMWait20:
    case kMMWait40: OfferReminder(seconds, kMMWait40); break;
    default: TOnePlayerTeacher::OnIdleTimeout(seconds); break;
    }
}

// A draw gets the game class but no event. Results other than a win or a draw go to the base class
// with eventClass already set.
void T9mmOnePlayerTeacher::OnGameOver(int32_t result, int32_t& eventClass) {
    eventClass = kEventClassGame;
    const int32_t previous = PreviousState();
    if (result == kTeacherSide1Won || result == kTeacherSide2Won) {
        // The loser's men left on the board tell a capture from a block.
        const int32_t loser = result == kTeacherSide1Won ? 2 : 1;
        const bool loserDownToTwo = mPosition.MenOnBoard(loser) == 2;
        // The child has won when the winning side is not the computer's: if side 2 won and the
        // computer is side 1, false != true gives true.
        const bool childWon = (result == kTeacherSide1Won) != ComputerIsSide1();
        // Both tests are needed. A capture that leaves the loser four men but no move also ends
        // the game from a capture state, and it must be reported as a block.
        if (previous == k9mmTeacherChildCaptures && loserDownToTwo)
            ChooseEvent(kGOWinByCapture);
        else if (previous == k9mmTeacherComputerCaptures && loserDownToTwo)
            ChooseEvent(kGOLoseByCapture);
        else
            ChooseEvent(childWon ? kGOWinByBlock : kGOLoseByBlock);
        return;
    }
    if (result == kTeacherDraw)
        return;
    TOnePlayerTeacher::OnGameOver(result, eventClass);
}

// Sets the teacher's state without a move to go by. Move and Jump share one teacher state, and a
// won game maps to kTeacherNoGame, not to kTeacherGameOver as in OnMoveMade.
void T9mmOnePlayerTeacher::OnGameStateChanged(int32_t gameState) {
    const bool c = ComputerIsSide1();
    switch (gameState) {
    case k9mmPlayer1Move:
    case k9mmPlayer1Jump:
        ChangeState(c ? k9mmTeacherComputerMoves : k9mmTeacherChildMoves);
        // The moving phase is already under way, so a later capture must not announce its start.
        mDragAnnounced = 1;
        break;
    case k9mmPlayer2Move:
    case k9mmPlayer2Jump:
        ChangeState(c ? k9mmTeacherChildMoves : k9mmTeacherComputerMoves);
        mDragAnnounced = 1;
        break;
    case k9mmPlayer1Place:
        ChangeState(c ? k9mmTeacherComputerPlaces : k9mmTeacherChildPlaces);
        // Men are still being placed, so the announcement of the moving phase is yet to come.
        mDragAnnounced = 0;
        break;
    case k9mmPlayer2Place:
        ChangeState(c ? k9mmTeacherChildPlaces : k9mmTeacherComputerPlaces);
        mDragAnnounced = 0;
        break;
    case k9mmPlayer1Capture:
        ChangeState(c ? k9mmTeacherComputerCaptures : k9mmTeacherChildCaptures);
        // A capture can belong to either phase, so the hands decide. With both empty the moving
        // phase counts as announced; with a man still in hand, say 0 and 1, the announcement is
        // kept for later.
        mDragAnnounced = mPosition.GetHand(1) == 0 && mPosition.GetHand(2) == 0 ? 1 : 0;
        break;
    case k9mmPlayer2Capture:
        ChangeState(c ? k9mmTeacherChildCaptures : k9mmTeacherComputerCaptures);
        mDragAnnounced = mPosition.GetHand(1) == 0 && mPosition.GetHand(2) == 0 ? 1 : 0;
        break;
    case k9mmPlayer1Won:
    case k9mmPlayer2Won:
        ChangeState(kTeacherNoGame);
        mDragAnnounced = 1;
        break;
    // Other game states keep the teacher's state but still pass through ChangeState.
    default: ChangeState(State()); break;
    }
}

// ---- two players ------------------------------------------------------------------------------

T9mmTwoPlayerTeacher::T9mmTwoPlayerTeacher(CVOM* queue, T9mmPosition& position, T9mmBoard* board)
        : T9mmTeacherOf<TTwoPlayerTeacher>(queue), mPosition(position), mBoard(board) {}

// Each refusal has single events here, not pairs, and they do not depend on which of the two
// players acted. As with one player, a case that chooses nothing still answers kExplained unless
// it returns something else.
T9mmTwoPlayerTeacher::TRefusal T9mmTwoPlayerTeacher::ExplainRefusal(const TGameMsg& message) {
    const T9mmMove move = MoveOf(message);
    const int32_t state = State();
    switch (message.mResultCode) {
    // These two are passed over: no event is chosen, the event class is not changed and the base
    // class is not asked.
    case k9mmSourceNotOwn:
    case k9mmNotAdjacent: return TRefusal::kPassedOver;
    case k9mmNotFromOwnHand:
    case k9mmTargetOccupied:
        if (state != kTeacherStarting)
            ChooseEvent(kPT2PToOccupied);
        break;
    case k9mmBadTarget:
        if (state == k9mmTeacherPlayer1Moves || state == k9mmTeacherPlayer2Moves)
            ChooseEvent(kDR2PClickBackground);
        else if (state == k9mmTeacherPlayer1Places || state == k9mmTeacherPlayer2Places)
            ChooseEvent(kPL2PClickBackground);
        break;
    case k9mmBadSource:
        if (state == k9mmTeacherPlayer1Captures || state == k9mmTeacherPlayer2Captures)
            ChooseEvent(IsClickOnNothing(move) ? kMM2PClickBoard : kMM2PClickEmpty);
        else if (state == k9mmTeacherPlayer1Moves || state == k9mmTeacherPlayer2Moves)
            ChooseEvent(kDR2PClickBackground);
        break;
    case k9mmCaptureOwnMan: ChooseEvent(kMM2PClickOwn); break;
    case k9mmCaptureEmptyPoint: ChooseEvent(kMM2PClickEmpty); break;
    case k9mmCaptureProtectedByMill: ChooseEvent(kMM2PClickOppMill); break;
    default: return TRefusal::kLeftToBase;
    }
    return TRefusal::kExplained;
}

// Acts just from kTeacherNoGame; otherwise the caller's values stay as they are. Player 1 places
// first, so the state goes there directly.
void T9mmTwoPlayerTeacher::OnNewGame(const TGameMsg&, int32_t& eventClass, int32_t& postNow) {
    if (State() != kTeacherNoGame)
        return;
    ChooseEvent(kSGDialog);
    eventClass = kEventClassSpecial;
    postNow = 1;
    ChangeState(k9mmTeacherPlayer1Places);
}

// Follows the one-player scheme, but the states name the player. Placements, slides and jumps post
// their event directly with the clock class, while a capture chooses one event shared by both
// players with the special class.
void T9mmTwoPlayerTeacher::OnMoveMade(const TGameMsg& message, int32_t& eventClass, int32_t&) {
    const T9mmMove move = MoveOf(message);
    const int32_t next = message.mState;
    const int32_t kind = mPosition.ClassifyMove(move);
    const int32_t state = State();
    if (kind == k9mmPlaceMove) {
        if (state == k9mmTeacherPlayer1Places) {
            PostEventWithMessage(kPT2PPlayer1PlacePiece, kEventClassClock, message);
            // Player 1 starts and both have nine men, so the last placement falls to player 2.
            // Hence player 2's branch is the one that tests for the moving phase and for a win by
            // leaving player 1 without a move.
            if (next == k9mmPlayer1Capture)
                SetState(k9mmTeacherPlayer1Captures);
            else if (next == k9mmPlayer2Place)
                SetState(k9mmTeacherPlayer2Places);
        } else if (state == k9mmTeacherPlayer2Places) {
            PostEventWithMessage(kPT2PPlayer2PlacePiece, kEventClassClock, message);
            if (SidesMoveState(next, k9mmPlayer1Move, k9mmPlayer1Jump))
                SetState(k9mmTeacherPlayer1Moves);
            else if (next == k9mmPlayer1Place)
                SetState(k9mmTeacherPlayer1Places);
            else if (next == k9mmPlayer2Capture)
                SetState(k9mmTeacherPlayer2Captures);
            else if (next == k9mmPlayer2Won)
                SetState(kTeacherGameOver);
        }
    } else if (kind == k9mmSlideMove || kind == k9mmJumpMove) {
        // A player who closes a mill keeps the turn to capture; otherwise the turn passes to the
        // other player, who may slide or jump.
        if (state == k9mmTeacherPlayer1Moves) {
            PostEventWithMessage(kPT2PPlayer1DragMove, kEventClassClock, message);
            if (SidesMoveState(next, k9mmPlayer2Move, k9mmPlayer2Jump))
                SetState(k9mmTeacherPlayer2Moves);
            else if (next == k9mmPlayer1Capture)
                SetState(k9mmTeacherPlayer1Captures);
            else if (next == k9mmPlayer1Won)
                SetState(kTeacherGameOver);
        } else if (state == k9mmTeacherPlayer2Moves) {
            PostEventWithMessage(kPT2PPlayer2DragMove, kEventClassClock, message);
            if (SidesMoveState(next, k9mmPlayer1Move, k9mmPlayer1Jump))
                SetState(k9mmTeacherPlayer1Moves);
            else if (next == k9mmPlayer2Capture)
                SetState(k9mmTeacherPlayer2Captures);
            else if (next == k9mmPlayer2Won)
                SetState(kTeacherGameOver);
        }
    } else if (kind == k9mmLiftMove) {
        // A capture can fall in either phase, so `next` decides whether the other player moves or
        // places, or whether the game is won.
        if (state == k9mmTeacherPlayer1Captures) {
            ChooseEvent(kMM2PCapture);
            eventClass = kEventClassSpecial;
            if (SidesMoveState(next, k9mmPlayer2Move, k9mmPlayer2Jump))
                SetState(k9mmTeacherPlayer2Moves);
            else if (next == k9mmPlayer1Won)
                SetState(kTeacherGameOver);
            else if (next == k9mmPlayer2Place)
                SetState(k9mmTeacherPlayer2Places);
        } else if (state == k9mmTeacherPlayer2Captures) {
            ChooseEvent(kMM2PCapture);
            eventClass = kEventClassSpecial;
            if (SidesMoveState(next, k9mmPlayer1Move, k9mmPlayer1Jump))
                SetState(k9mmTeacherPlayer1Moves);
            else if (next == k9mmPlayer1Place)
                SetState(k9mmTeacherPlayer1Places);
            else if (next == k9mmPlayer2Won)
                SetState(kTeacherGameOver);
        }
    }
    // Goes by the game state in the message, not by State(), and runs the command at once
    // whichever player closed the mill.
    if (mBoard && IsCaptureState(next)) {
        mBoard->SetMillPoint(MillTarget(move));
        mBoard->RunGameCommand(kBoardCommandMill);
    }
}

// Relies on the enum keeping the play states between these two values; a play state numbered
// outside them would get the base class's timer. During play `seconds` is left as it came.
void T9mmTwoPlayerTeacher::StartIdleTimer(int32_t& seconds) {
    if (State() >= k9mmTeacherPlayer1Places && State() <= k9mmTeacherPlayer2Captures)
        return;
    TTwoPlayerTeacher::StartIdleTimer(seconds);
}

// Player numbers carry over directly, as there is no computer side to allow for. A won game goes
// to kTeacherNoGame, the state OnNewGame requires.
void T9mmTwoPlayerTeacher::OnGameStateChanged(int32_t gameState) {
    switch (gameState) {
    case k9mmPlayer1Move:
    case k9mmPlayer1Jump: ChangeState(k9mmTeacherPlayer1Moves); break;
    case k9mmPlayer2Move:
    case k9mmPlayer2Jump: ChangeState(k9mmTeacherPlayer2Moves); break;
    case k9mmPlayer1Place: ChangeState(k9mmTeacherPlayer1Places); break;
    case k9mmPlayer2Place: ChangeState(k9mmTeacherPlayer2Places); break;
    case k9mmPlayer1Capture: ChangeState(k9mmTeacherPlayer1Captures); break;
    case k9mmPlayer2Capture: ChangeState(k9mmTeacherPlayer2Captures); break;
    case k9mmPlayer1Won:
    case k9mmPlayer2Won: ChangeState(kTeacherNoGame); break;
    default: ChangeState(State()); break;
    }
}
