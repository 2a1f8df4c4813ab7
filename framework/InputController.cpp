/*
 * Passes the button bar's commands and the play screen's clicks on to the game module, the board
 * or the video pane, and manages one real-world video at a time. A video goes from a chosen id to
 * a pane with a player in PrepareVideo, which sets the ready flag that ShowVideo needs, so
 * preparing comes before showing. Leaving goes through a queued call; the controller keeps a
 * pointer to it while it waits, and the call clears that pointer when it runs.
 */
#include "framework/InputController.h"
#include "platform/base/TestChannel.h"

#include <iterator>

#include "engine/foundation/Random.h"
#include "engine/media/Video.h"
#include "engine/stage/DeferredCall.h"
#include "framework/Board.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/RealWorldVideoPane.h"
#include "framework/VideoCatalogue.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

// The posted leave (13200): it tells its controller when it runs, so that a controller deleted
// before then can take it out of the queue.
class TControllerLeaveCall : public TDeferredCommand {
public:
    explicit TControllerLeaveCall(TInputController* controller)
            : TDeferredCommand(controller, uint32_t(kPostedLeaveCommand)), mController(controller) {}
    void Run() override {
        // Cleared before the command runs, because the leave may delete the controller. Its
        // destructor then finds nothing to cancel, and the controller must not be touched after
        // Run returns.
        mController->mPendingLeave = nullptr;
        TDeferredCommand::Run();
    }

private:
    TInputController* mController;
};

namespace {

// A controller made without a parent covers a game screen.
TRect ParentArea(const TPane* parent) { return parent ? parent->Area() : TRect{0, 0, 640, 480}; }

} // namespace

TInputController::TInputController(TPane* parent, TGameModule* module)
        : TPixMapPane(parent, ParentArea(parent)), mModule(module) {}

TInputController::~TInputController() {
    if (mPendingLeave) {
        CancelDeferredCall(mPendingLeave);
        mPendingLeave = nullptr;
    }
    CloseVideoPane();
}

CBoard* TInputController::Board() const { return mModule ? mModule->GetBoard() : nullptr; }

TVideoCatalogue* TInputController::Catalogue() const { return mModule ? mModule->GetVideoCatalogue() : nullptr; }

int32_t TInputController::OnCommand(int32_t id, int32_t argument) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    CBoard* board = Board();
    switch (id) {
    case kRulesMovieCommand:
        // The high bit of the result means the key is down now, which makes the signed value
        // negative; a plain nonzero test would also accept the low bit.
        if (GetAsyncKeyState(VK_MENU) < 0) {
            NextVideo();
            // The choice moves on even without a board, when no prompt follows.
            if (board)
                board->RequestMoviePrompt(kAltPromptRequest);
        } else if (mModule) {
            mModule->PlayRulesMovie();
        }
        return 1;
    case kSecondMovieCommand:
        if (mModule)
            mModule->PlaySecondMovie();
        return 1;
    case kOptionsCommand:
        if (board)
            board->mDeferredCommand = kBoardCommandNone;
        if (mModule)
            mModule->ShowOptionsPanel();
        return 1;
    case kRedoCommand:
        if (board) {
            board->RedoMove();
            board->ResumeEverything();
        }
        return 1;
    case kUndoCommand:
        if (board) {
            board->UndoMove();
            board->ResumeEverything();
        }
        return 1;
    case kLeaveCommand:
        // The leave may delete this pane's screen: it runs from the message loop. One is enough.
        if (!mPendingLeave) {
            mPendingLeave = new TControllerLeaveCall(this);
            mPendingLeave->Post();
        }
        return 1;
    case kPostedLeaveCommand:
        // The module asked is the one current when the queued call runs, which need not be
        // mModule. With none, the command still counts as handled.
        if (TGameModule* current = CurrentGameModule())
            current->RequestLeave(kBoardCommandMainMenu);
        return 1;
    default: return TPixMapPane::OnCommand(id, argument);
    }
}

int32_t TInputController::OnButtonDown(const TMouseEvent& event) {
    // This step does not return, so hilites stop even for a click that one of the tests below then
    // takes.
    if (TGameModule* current = CurrentGameModule())
        if (TButtonBar* bar = current->FindButtonBar())
            bar->StopHilites();
    if (mModule && mModule->IsMoviePlaying()) {
        mModule->PostStopMovie(0);
        return 1;
    }
    CBoard* board = Board();
    if (board && board->mPromptRequest != kNoPromptRequest) {
        board->OnPromptClick();
        return 1;
    }
    if (mModule && (mModule->StartState() == kStartStatePending || mModule->StartState() == kStartStateNoGame)) {
        platform::TestSay("click-ignored %s start state %d", mModule->GetName().c_str(), int(mModule->StartState()));
        return 1;
    }
    return TPixMapPane::OnButtonDown(event);
}

// --- Video choice -----------------------------------------------------------------------------

void TInputController::ReadVideoRange() {
    const TVideoCatalogue* catalogue = Catalogue();
    if (!catalogue || catalogue->AllVideos().empty()) {
        mLowestVideo = mHighestVideo = 0;
        return;
    }
    mLowestVideo = catalogue->AllVideos().begin()->first;
    mHighestVideo = catalogue->AllVideos().rbegin()->first;
}

void TInputController::SetVideoId(int32_t videoId) {
    // Only an id below the known range, or a range not yet read, causes a new reading. With a
    // range of 3 to 9, 12 becomes 3 straight away and 5 is kept even if the catalogue has no key
    // 5. With no videos the range is 0 to 0, so the choice becomes 0.
    if (mLowestVideo == 0 || videoId < mLowestVideo)
        ReadVideoRange();
    mChosenVideo = videoId < mLowestVideo || videoId > mHighestVideo ? mLowestVideo : videoId;
}

void TInputController::NextVideo() {
    const TVideoCatalogue* catalogue = Catalogue();
    if (mChosenVideo != 0 && mChosenVideo >= mLowestVideo && catalogue && !catalogue->AllVideos().empty()) {
        const TVideoMap& videos = catalogue->AllVideos();
        auto at = videos.find(mChosenVideo);
        // An id that was not found stays at end, which must not be stepped past. With keys 3, 5
        // and 9, 5 goes to 9, while 9 and the missing 4 both go to 3.
        if (at != videos.end())
            ++at;
        mChosenVideo = at == videos.end() ? videos.begin()->first : at->first;
        return;
    }
    // The range must be current before an id is drawn: HasChosenVideo compares against it, and a
    // range still at 0 to 0 would turn down a positive id.
    ReadVideoRange();
    if (!catalogue || catalogue->AllVideos().empty())
        return; // nothing to draw from
    const TVideoMap& videos = catalogue->AllVideos();
    auto at = videos.begin();
    // The draw is over positions, not ids, so gaps between keys do not matter. The empty catalogue
    // has already returned, so the size is at least 1.
    std::advance(at, RandomBelow(int32_t(videos.size())));
    mChosenVideo = at->first;
}

bool TInputController::HasChosenVideo() const {
    const TVideoCatalogue* catalogue = Catalogue();
    return catalogue && !catalogue->AllVideos().empty() && mChosenVideo != 0 && mChosenVideo >= mLowestVideo &&
           mChosenVideo <= mHighestVideo;
}

void TInputController::EndPrompt() {
    if (CBoard* board = Board())
        board->EndMoviePrompt(0);
}

void TInputController::PrepareVideo() {
    if (!mVideoPane)
        mVideoPane = new TRealWorldVideoPane(this, kVideoPaneRect);
    if (!HasChosenVideo()) {
        mVideoReady = 0;
        return;
    }
    // Set before the player exists, so the handler below has to take it back; otherwise ShowVideo
    // would start a pane that never got this player.
    mVideoReady = 1;
    try {
        mVideoPane->SetPlayer(new TPaneAviPlayer(mChosenVideo, mVideoPane, kAviSizePane));
    } catch (...) {
        EndPrompt();
        mVideoReady = 0;
        throw;
    }
}

void TInputController::ShowVideo() {
    // Both tests are needed, because CloseVideoPane deletes the pane but leaves the ready flag as
    // it was.
    if (!mVideoReady || !mVideoPane) {
        EndPrompt();
        return;
    }
    try {
        // The popup pane is hidden until its video plays, so its place is validated here.
        Validate(mVideoPane->Rect());
        RepaintNow();
        mVideoPane->StartMovie();
    } catch (CException&) {
        // Unlike PrepareVideo, this handler keeps the error to itself, so the caller sees only the
        // prompt ending. It covers CException alone; other exceptions pass through.
        EndPrompt();
    }
}

void TInputController::StopVideoPane() {
    if (mVideoPane)
        mVideoPane->StopMovie();
}

void TInputController::CloseVideoPane() {
    TRealWorldVideoPane* pane = mVideoPane;
    if (!pane)
        return;
    pane->Mute(); // the prompt is over (or the screen is going): its stop must not end it again
    pane->StopMovie();
    // The member is cleared before the delete, so code reached from the pane's destructor finds no
    // pane here.
    mVideoPane = nullptr;
    delete pane;
}
