/*
 * Overrides the points where a VIN handles clicks, picks poses and builds animation lists, and
 * falls back to the base class where the game has no say. The bystander's overrides depend on each
 * other: ChoosePose asks for the sign pose, AddTransitionAfter raises the right sign on the way
 * there, and the response overrides change signs while it is held. Game state is read afresh at
 * each decision, and MakeCharacterVIN decides which class an id gets.
 */
#include "entities/Characters.h"

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/stage/Layer.h"
#include "entities/CharacterAnimations.h"
#include "entities/CharacterGameState.h"
#include "entities/VINAnimPane.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "platform/base/Clock.h"

namespace {

// The move point or pit that stands for "no place of its own".
constexpr int32_t kNoPlace = 28;

void FlushAndPost(CVOM* manager, int32_t eventId) {
    if (!manager) {
        return;
    }
    // Flushing first keeps the new event out of the flush.
    manager->Flush();
    manager->PostEvent(CVOMPlainEvent(eventId, kEventClassGame));
}

} // namespace

// ---- COpponentVIN ----

void COpponentVIN::OnVINClick() {
    // Without a board the state is kTeacherStateNoBoard, so the click goes to the base class.
    switch (CurrentTeacherState()) {
    case kTeacherStateStarting: FlushAndPost(Manager(), kSGOppMovesFirst); break;
    case kTeacherStateNoGame: FlushAndPost(Manager(), kBAClickOpp); break;
    default: CVIN::OnVINClick(); break;
    }
}

// ---- CMaidenVIN ----

int32_t CMaidenVIN::Attach(CVOM* manager, TBitmapLayer* layer, int32_t animId, int32_t pose, uint32_t allowedPoseMask, int32_t x,
                           int32_t y) {
    const int32_t result = COpponentVIN::Attach(manager, layer, animId, pose, allowedPoseMask, x, y);
    // The reordering waits for the base attach and needs both a pane and a layer; the base's
    // result is returned either way.
    if (Pane() && layer) {
        layer->MoveItemAfter(Pane(), nullptr);
    }
    return result;
}

int32_t CMaidenVIN::ChoosePose() {
    const int32_t state = CurrentTeacherState();
    // The player turns and the missing board all leave the choice to the base class.
    if (state != kTeacherStateNoGame && state != kTeacherStateStarting && state != kTeacherStateFinished) {
        return COpponentVIN::ChoosePose();
    }
    // The result is pose 2 or 3, which may be the one she already has. A forced or disallowed pose
    // skips the 25 in 100 chance, but the first draw is still made.
    if (RandomBelow(100) < 25 || IsPoseForced() || IsPoseDisallowed(Pose())) {
        return 2 + RandomBelow(2);
    }
    return Pose();
}

// ---- CFaceVIN ----

int32_t CFaceVIN::ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t /*wantedPose*/) {
    // Returning 0 leaves the list untouched; 1 means that it has been filled here.
    if (responseId != k9mmFacePlacesPiece && responseId != k9mmFaceMovesPieceLeaping) {
        return 0;
    }
    const T9mmMoveFields* move = NineMensMorrisMoveOf(CurrentEvent());
    if (!move) {
        return 0; // no move to reach for: the tables' own choice
    }
    // A later phase has no point to reach for, so 28 goes in and FaceReachAnimation picks either
    // pair at random.
    const int32_t point = move->MovePhase() == 0 ? move->MoveDestination() : kNoPlace;
    list.Append(FaceReachAnimation(point));
    return 1;
}

// ---- CMancalaMoverVIN ----

int32_t CMancalaMoverVIN::ChooseResponseAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t wantedPose) {
    // This test also guarantees that MancalaMoveAnimation returns a value below, where the
    // optional is used without a check.
    if (responseId != kMancalaChildMoves && responseId != kMancalaVillagerMoves) {
        return 0;
    }
    const TMancalaMoveFields* move = MancalaMoveOf(CurrentEvent());
    if (!move) {
        return 0;
    }
    const int32_t kind = move->MoveKind();
    const int32_t pit = kind == 0 || kind == 2 ? kNoPlace : move->MoveFromPit();
    const auto choice = MancalaMoveAnimation(responseId, Pose(), pit);
    if (choice->needsTransition) {
        AddTransitionBefore(list, Pose(), 1);
    }
    list.Append(choice->animation);
    // The closing transition starts from here. In pose 4 with pose 2 wanted, the list becomes:
    // transition 4 to 1, the move from pose 1, transition 1 to 2.
    const int32_t reached = choice->needsTransition ? 1 : Pose();
    if (wantedPose != Pose()) {
        AddTransitionAfter(list, reached, wantedPose);
    }
    return 1;
}

// ---- CBystanderVIN ----

int32_t CBystanderVIN::SignPose() const { return BystanderSignPose(GetVINId()); }
int32_t CBystanderVIN::RestPose() const { return BystanderRestPose(GetVINId()); }
// The player is asked for on each call, so the answer changes with the turn; without a board it is
// player 1's sign.
int32_t CBystanderVIN::SignAnimation() const { return BystanderSignAnimation(GetVINId(), Level(), CurrentBoardPlayer()); }

void CBystanderVIN::OnVINClick() {
    if (CurrentTeacherState() == kTeacherStateNoGame) {
        FlushAndPost(Manager(), kBAClickBys);
        return;
    }
    CVIN::OnVINClick();
}

int32_t CBystanderVIN::ChoosePose() {
    const int32_t sign = SignPose();
    const int32_t rest = RestPose();
    // A VIN without a sign has 0 for both poses, which must not be taken as real poses.
    if (sign == 0 || rest == 0) {
        return CVIN::ChoosePose();
    }
    if (!IsTwoPlayerGame()) {
        // A sign pose left over from a two-player game is given up here; any other pose is the
        // base's choice.
        return Pose() == sign ? rest : CVIN::ChoosePose();
    }
    return IsGameInProgress() && !IsBoardLeaving() ? sign : rest;
}

void CBystanderVIN::ReturnToAllowedPose() {
    // Once the board is leaving, the base may change the pose even if the game still counts as in
    // progress.
    if (IsTwoPlayerPlay() && !IsBoardLeaving()) {
        return; // the sign stays up
    }
    CVIN::ReturnToAllowedPose();
}

void CBystanderVIN::AddTransitionAfter(TLinkedList<int32_t>& list, int32_t fromPose, int32_t toPose) {
    const int32_t sign = SignAnimation();
    // The test against 0 matters for a VIN without a sign, where a toPose of 0 would otherwise
    // match. The starting pose plays no part: the sign animation replaces the whole transition.
    if (toPose == SignPose() && SignPose() != 0 && sign != 0) {
        list.Append(sign);
        return;
    }
    CVIN::AddTransitionAfter(list, fromPose, toPose);
}

void CBystanderVIN::ChooseDefaultAnimations(TLinkedList<int32_t>& list, int32_t responseId, int32_t pose, int32_t& wantedPose) {
    // With a game running, a sign response in the sign pose uses the animation for a sign already
    // up. With the option set but no game running, the winner responses apply. Everything else
    // goes to the base.
    if (IsTwoPlayerPlay()) {
        const int32_t held = SignResponseAnimation(responseId);
        if (SignPose() != 0 && pose == SignPose() && held != 0) {
            list.Append(held);
            return;
        }
    } else if (IsTwoPlayerGame()) {
        if (const auto won = WinAnimations(responseId)) {
            // The base fills the list first so that the other two can go around its entries: for
            // k9mmAlbBlinkPlayer1Won the order is 12116, the base's animations, 12121.
            CVIN::ChooseDefaultAnimations(list, responseId, pose, wantedPose);
            if (won->first != 0) {
                list.Prepend(won->first);
            }
            list.Append(won->last);
            // Passed back through the reference, so the caller goes on with the sign pose as the
            // wanted one.
            wantedPose = SignPose();
            return;
        }
    }
    CVIN::ChooseDefaultAnimations(list, responseId, pose, wantedPose);
}

void CBystanderVIN::DoRandomAction() {
    if (!IsTwoPlayerPlay()) {
        CVIN::DoRandomAction();
        return;
    }
    // The bystander keeps still: its earliest action only moves on to its next due time.
    CRandomActionTree& actions = Tables().mRandomActions;
    auto* earliest = actions.FirstNode();
    if (!earliest) {
        return;
    }
    // The action is copied before Erase ends the node's life. Its due time is changed outside the
    // tree and the copy inserted again, because a change in place would leave the node in its old
    // position.
    CRandomResponse action = earliest->value;
    actions.Erase(earliest);
    action.mDueTime = NextDueTime(action, timeGetTime());
    actions.InsertValue(action);
}

void CBystanderVIN::CompleteResponse(int32_t responseId) {
    const int32_t held = SignResponseAnimation(responseId);
    // The resource is checked before the pane loads it; if anything is lacking, the base completes
    // the response.
    if (!IsTwoPlayerPlay() || held == 0 || !Pane() || !HasResource(kAnimType, held)) {
        CVIN::CompleteResponse(responseId);
        return;
    }
    // The sign is shown at once, without an end report.
    Pane()->LoadAnimation(kAnimType, held, true);
    Pane()->WakeSkippingEnd();
    Pane()->Stop();
}

void CBystanderVIN::CompleteActivatedResponse(int32_t responseId) {
    // The current event is tested because it is dereferenced below.
    if (!IsTwoPlayerPlay() || !IsSignResponse(responseId) || !Pane() || !CurrentEvent()) {
        CVIN::CompleteActivatedResponse(responseId);
        return;
    }
    StartorCompleteResponse(responseId, *CurrentEvent());
    // Set after the response is started again and before Stop, so that code run from Stop finds it
    // set.
    mCancellingInProgressResponse = 1;
    Pane()->Stop();
}

// A new id needs a case here. A new bystander also needs entries in BystanderSignPose,
// BystanderRestPose and BystanderSignAnimation, or it holds no sign.
std::unique_ptr<CVIN> MakeCharacterVIN(int32_t vinId, TTaskList* taskList, int16_t level, int32_t game) {
    switch (vinId) {
    case kVINMaiden: return std::make_unique<CMaidenVIN>(vinId, taskList, level, game);
    case kVINFace: return std::make_unique<CFaceVIN>(vinId, taskList, level, game);
    case kVINChild:
    case kVINVillager: return std::make_unique<CMancalaMoverVIN>(vinId, taskList, level, game);
    case kVINViking:
    case kVINSamurai:
    case kVINGeisha:
    case kVINDragon:
    case kVINAnimal: return std::make_unique<COpponentVIN>(vinId, taskList, level, game);
    case kVINAlbatross:
    case kVINWooden:
    case kVINMonkey:
    case kVINTurtleAndFrog:
    case kVINHyena:
    case kVINExpertHelper: return std::make_unique<CBystanderVIN>(vinId, taskList, level, game);
    default: return nullptr;
    }
}
