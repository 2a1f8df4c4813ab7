/*
 * Finds and plays the computer's moves in stages spread over repeated Run calls, none of which
 * waits for the search. A position message cancels a running search and, when there is an advisor,
 * makes Run consult it before thinking starts; Run then begins a search, collects its result on a
 * later pass and hands the move to the board once the delay is over. PrepareChoice, ChooseMove and
 * EndChoice belong in that order: the search is pointed at a private copy, run, and pointed back.
 * Run does nothing while the board is busy.
 */
#include "games/mancala/MancalaPlayerDriver.h"

#include "engine/foundation/ClickProbe.h"
#include "engine/stage/App.h"
#include "entities/VOM.h"
#include "framework/Advisor.h"
#include "games/mancala/MancalaAdvisor.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaPosition.h"
#include "platform/base/Clock.h"

TMancalaPlayerDriver::TMancalaPlayerDriver(TMancalaBoard* board, TMancalaPosition* position, TMancalaAdvisor* advisor)
        : mBoard(board), mPosition(position), mAdvisor(advisor) {
    // The board owns the driver, not the list.
    SetOwned(false);
    mMayThink = 0;
    if (mPosition)
        mPosition->Add(&mMessageSink);
    if (mBoard) {
        mBoard->BusyNotifier().Add(&mBusySink);
        mIdle = mBoard->GetVOMState() == kVOMStateIdle ? 1 : 0;
    }
}

TMancalaPlayerDriver::~TMancalaPlayerDriver() {
    // The worker may still be using a search, so the choice is cancelled before either search is
    // destroyed.
    CancelChoice();
    mSearch1.reset();
    mSearch2.reset();
}

TMancalaSearch* TMancalaPlayerDriver::Search(int16_t side) const {
    return side == 1 ? mSearch1.get() : side == 2 ? mSearch2.get() : nullptr;
}

void TMancalaPlayerDriver::CreateComputerPlayer(int16_t side, int32_t startThinking) {
    mMayThink = startThinking;
    mWaitForAdvisor = 0;
    if (side != 1 && side != 2)
        return;
    std::unique_ptr<TMancalaSearch>& search = side == 1 ? mSearch1 : mSearch2;
    // An existing search keeps the level it was made with; such a call changes only the two flags
    // above.
    if (search)
        return;
    // The default probe reports a click once the count differs from the one PrepareChoice stored.
    search = std::make_unique<TMancalaSearch>(
        mClickProbe ? mClickProbe : TMancalaSearch::ClickProbe([this] { return ClickCount() != mClicksAtStart; }));
    search->SetSide(side);
    search->SetPosition(mPosition);
    search->SetLevel(mBoard ? mBoard->OptionsLevel() : 1);
    search->TakeMessage(mLastMsg);
    (side == 1 ? mSide1 : mSide2) = 1;
}

void TMancalaPlayerDriver::ActivateSide(int16_t side) {
    mMayThink = 1;
    mWaitForAdvisor = 0;
    mDeferred = 0;
    if (side == 1)
        mSide1 = 1;
    else if (side == 2)
        mSide2 = 1;
}

void TMancalaPlayerDriver::DeactivateSide(int16_t side) {
    CancelChoice();
    mMayThink = 0;
    mWaitForAdvisor = 0;
    mDeferred = 0;
    if (side == 1)
        mSide1 = 0;
    else if (side == 2)
        mSide2 = 0;
}

void TMancalaPlayerDriver::OnBoardMessage(const TMancalaGameMsg& message) {
    // The position has changed under a running search (the child's click, an undo): it goes.
    CancelChoice();
    mLastMsg = message;
    for (TMancalaSearch* search : {mSearch1.get(), mSearch2.get()})
        if (search)
            search->TakeMessage(message);
    mDeferred = 0;
    if (mAdvisor) {
        mMayThink = 0;
        mWaitForAdvisor = 1;
    } else {
        mMayThink = 1;
        mWaitForAdvisor = 0;
    }
}

void TMancalaPlayerDriver::OnBusyChanged(int32_t busyState) {
    if (busyState != kVOMStateIdle) {
        mIdle = 0;
        return;
    }
    mIdle = 1;
    // An idle report after a deferral ends the wait without asking the advisor again.
    if (mDeferred) {
        mDeferred = 0;
        mWaitForAdvisor = 0;
        mMayThink = 1;
    }
}

TMancalaAdvisor* TMancalaPlayerDriver::LiveAdvisor() const {
    // The stored pointer may outlive its advisor, so it is compared here without being followed.
    if (!mAdvisor || CurrentGameAdvisor() != static_cast<TAdvisor*>(mAdvisor))
        return nullptr;
    return mAdvisor;
}

int16_t TMancalaPlayerDriver::SideToMove() { return mPosition ? int16_t(mPosition->SideToMove()) : int16_t(0); }

void TMancalaPlayerDriver::PrepareChoice(int16_t side) {
    TMancalaSearch* search = Search(side);
    if (!search || !mPosition)
        return;
    mSnapshot = std::make_unique<TMancalaPosition>(*mPosition);
    mClicksAtStart = ClickCount();
    search->SetPosition(mSnapshot.get());
    search->SetStopFlag(&StopFlag());
}

bool TMancalaPlayerDriver::ChooseMove(int16_t side) {
    TMancalaSearch* search = Search(side);
    if (!search || !search->GetMove())
        return false;
    mMove = search->Chosen();
    return true;
}

void TMancalaPlayerDriver::EndChoice(int16_t side) {
    if (TMancalaSearch* search = Search(side)) {
        // The search is pointed back before the reset, or it would keep a pointer to the deleted
        // copy.
        search->SetPosition(mPosition);
        search->SetStopFlag(nullptr);
    }
    mSnapshot.reset();
}

void TMancalaPlayerDriver::PlayMove(int16_t side) {
    if (mBoard)
        mBoard->VINMakeComputerMove(mMove, side);
}

int32_t TMancalaPlayerDriver::Run() {
    if (!mIdle || (mBoard && mBoard->BlocksRandomActions()))
        return 1;

    if (mWaitForAdvisor) {
        // An advisor that has already gone (the screen is being left) delivers nothing.
        TMancalaAdvisor* advisor = LiveAdvisor();
        // A nonzero answer leaves the wait in place, so the next pass that gets this far asks
        // again unless an idle report has ended the wait by then.
        if (advisor && advisor->AnalyseNow() != 0) {
            mDeferred = 1;
        } else {
            mWaitForAdvisor = 0;
            mMayThink = 1;
        }
    }

    TChoice choice = TChoice::Running;
    if (IsChoosing()) {
        choice = FinishChoice();
    } else if (mMayThink && mPosition) {
        int16_t side = 0;
        if (mSide1 && mPosition->State() == kMancalaPlayer1ToMove)
            side = 1;
        else if (mSide2 && mPosition->State() == kMancalaPlayer2ToMove)
            side = 2;
        if (side != 0) {
            // The delay counts from the start of the search, so a search that takes longer than
            // 3000 ms has its move played in the pass that collects it.
            mPlayTime = timeGetTime() + kMancalaMoveDelayMs;
            SetCursorById(TCursorId{kThinkingCursorId});
            choice = BeginChoice(side);
        }
    }
    // Only a found move turns may-think off here; after NoMove a later pass can search again.
    if (choice == TChoice::Move) {
        mMoveReady = 1;
        mReadySide = ChosenSide();
        mWaitForAdvisor = 0;
        mMayThink = 0;
    } else if (choice == TChoice::NoMove) {
        SetCursorById(TCursorId{kArrowCursorId});
    }

    // The signed difference survives the wrap of the 32-bit clock: a start at 4294967000 gives a
    // play time of 2704, and at 2800 the difference is 96, so the move is due.
    if (mMoveReady && int32_t(timeGetTime() - mPlayTime) > 0) {
        mMoveReady = 0;
        SetCursorById(TCursorId{kArrowCursorId});
        const int16_t side = int16_t(mReadySide);
        PlayMove(side);
        ReportMovePlayed(side);
        if (mPosition) {
            const int32_t toMove = mPosition->SideToMove();
            // While a sowing is still being stepped the side to move is 0 and may-think stays as
            // the messages left it. Otherwise, if the other side of the one to move has a search,
            // thinking goes on only when the mover has earned another turn.
            if ((toMove == 1 && mSearch2) || (toMove == 2 && mSearch1))
                mMayThink = toMove == side ? 1 : 0;
        }
    }
    return 1;
}
