// The board's movie prompt: 0 → 1 (the prompt animation) → 2 (the preview, 3 s) → 0 (the video)
// → 3 (the closing animation) → 0, with its positions, preview pictures, clicks, missing
// animations, a missing clip and an empty catalogue.

#include "framework/tests/support/BoardFixture.h"

#include "engine/media/Video.h"
#include "entities/AdvisorLink.h"
#include "entities/EnumIds.h"
#include "framework/RealWorldVideoPane.h"
#include "framework/VideoCatalogue.h"
#include "platform/machine/DiskFile.h"
#include "platform/testing/MovieFixtures.h"

#include <gtest/gtest.h>

using namespace board_testing;

namespace {

class TCountingAdvisor : public TAdvisorLink {
public:
    // The ids are kept in order, so a test can tell one report from two as well as check which
    // event it was.
    void RecordEvent(int32_t eventId) override { events.push_back(eventId); }
    std::vector<int32_t> events;
};

class BoardPromptTest : public BoardFixture {
protected:
    // The library with the catalogue's videos (none: an empty catalogue), the board of a module
    // with that code, its catalogue and its input controller over the screen's pane.
    void Open(uint32_t moduleCode = '9mm ', bool promptAnim = true, bool closingAnim = true,
              std::vector<int32_t> videos = {7001, 7002, 7003}) {
        // An empty vector leaves the list resource out altogether. The resource is added before
        // Install so that it is among the others by the time the catalogue is made.
        if (!videos.empty())
            resources.push_back({{kVideoListType, kVideoListId}, framework_testing::VideoList(videos)});
        Install(promptAnim, closingAnim);
        MakeBoard(moduleCode);
        module->SetVideoCatalogue(std::make_unique<TVideoCatalogue>(1, 9000));
        // A plain pointer: the module is given it as well, but the fixture deletes it, in TearDown
        // or within a test that opens more than one board.
        controller = new TInputController(pane, module.get());
        module->controller = controller;
        SetVideoBasePath("C:\\DATA\\");
    }
    void TearDown() override {
        // The board goes before the controller it works with. Both lines also accept null, which
        // is what a test leaves behind after it has cleaned up by itself.
        board.reset();
        delete controller;
        BoardFixture::TearDown();
    }
    // A clip the video player can open.
    static void PutClip(int32_t id) {
        // The result is ignored, since the directory may exist from an earlier clip. The file name
        // is the id plus ".avi", so 7001 becomes 7001.avi under the path given to
        // SetVideoBasePath.
        CreateDirectory("C:\\DATA", nullptr);
        platform::SafeSaveBytes("C:\\DATA\\" + std::to_string(id) + ".avi", movies::MovieBytes(16, 12, 5, true));
    }
    // Requests the prompt and lets the posted 'PTVS' run.
    void Request(int32_t id = 1005033) {
        // The request alone only posts a message. After the deferred calls have run, the board is
        // in the animating state if the prompt animation could be loaded.
        board->RequestMoviePrompt(id);
        RunDeferredCalls();
    }
    CVINAnimPane* Pane() const { return board->Pane(); }

    TInputController* controller = nullptr;
    // Declared before advisorScope, which takes its address: members are destroyed in reverse
    // order, so the scope ends while the advisor still exists.
    TCountingAdvisor advisor;
    ScopedAdvisor advisorScope{&advisor};
};

TEST_F(BoardPromptTest, ThePromptRunsThroughItsStates) {
    Open();
    PutClip(7001);
    // This id chooses both the preview picture and the clip that is opened, so it must match the
    // file put on disk above.
    controller->SetVideoId(7001);

    board->RequestMoviePrompt(1005033);
    // The id is stored and the lists are held at once, while the state changes later. Between the
    // two, the stored id is the sign that a prompt is under way.
    EXPECT_EQ(board->mPromptRequest, 1005033);
    EXPECT_EQ(board->mPromptState, kPromptNone) << "the animation starts from the message loop";
    EXPECT_TRUE(ListsSuspended());
    EXPECT_EQ(board->PendingMessageCount(), 1);

    RunDeferredCalls(); // 'PTVS'
    EXPECT_EQ(board->mPromptState, kPromptAnimating);
    EXPECT_EQ(Pane()->Position(), TPoint(kPromptAnimX, kPromptAnimY));
    // In front of its layer: only its own cels and the preview (made after it, empty) are before it.
    EXPECT_EQ(anim->IndexOfItem(Pane()), Pane()->CelCount() + 1);
    EXPECT_EQ(anim->IndexOfItem(board->mPreviewSprite.get()), 0);
    ASSERT_NE(board->mPreviewSprite, nullptr);
    EXPECT_EQ(board->mPreviewSprite->GetPictureId(), 0) << "nothing shown while the animation plays";

    Step(400);
    EXPECT_EQ(board->mPromptState, kPromptAnimating);
    // 400 ms and 200 ms make 600 ms, past the animation's 500 ms.
    Step(200); // the 500 ms animation ended
    EXPECT_EQ(board->mPromptState, kPromptWaiting);
    EXPECT_EQ(board->mPreviewSprite->GetPictureId(), 7001);
    EXPECT_EQ(board->mPreviewSprite->Position(), TPoint(kPreviewX, kPreviewY));
    ASSERT_NE(board->VideoPromptTask(), nullptr);
    EXPECT_TRUE(ListsSuspended()) << "the frame list runs the task; the world's lists stay held";

    // Counted from the step that ended the animation, 2800 ms is short of the 3 s wait and the 200
    // ms after it completes it.
    Step(2800);
    EXPECT_EQ(board->mPromptState, kPromptWaiting);
    Step(200); // 3 s after the animation's end: 'LRWV'
    // State 0 has two meanings, no prompt at all or the video showing. The request id, kept until
    // the prompt is over, tells them apart.
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, 1005033) << "still requested while the video shows";
    EXPECT_EQ(board->VideoPromptTask(), nullptr);
    ASSERT_NE(controller->VideoPane(), nullptr);
    EXPECT_TRUE(controller->VideoPane()->IsMoviePlaying());
    EXPECT_TRUE(reported.empty());

    // The argument 1 reports the video as watched, which gives the advisor its event. The preview
    // goes and the world's lists run again before the closing animation has played.
    board->EndMoviePrompt(1); // the video ended
    EXPECT_EQ(advisor.events, (std::vector<int32_t>{kCCPlayMovie}));
    EXPECT_EQ(board->mPreviewSprite, nullptr);
    EXPECT_EQ(board->mPromptState, kPromptClosing);
    EXPECT_TRUE(ListsRunning());
    // The video's pane is removed by a posted message and not inside EndMoviePrompt, so it is
    // checked after the queue has run.
    RunDeferredCalls(); // 'DWVP'
    EXPECT_EQ(controller->VideoPane(), nullptr);
    Step(400); // the 300 ms closing animation
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

TEST_F(BoardPromptTest, ThePreviewIsTheVideoPictureOfTheGame) {
    // One video id gives a different picture for each module code: 7001 becomes 7001, 7101 or
    // 7201.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {{'9mm ', 7001}, {'MANC', 7101}, {'GMKU', 7201}};
    for (const auto& [code, picture] : cases) {
        SCOPED_TRACE(picture);
        Open(code);
        controller->SetVideoId(7001);
        Request();
        // Stop reports the end within the call, so the waiting state is reached without a Step.
        Pane()->Stop(); // to the end at once
        EXPECT_EQ(board->mPromptState, kPromptWaiting);
        EXPECT_EQ(board->mPreviewSprite->GetPictureId(), picture);
        // The same order as in TearDown. The controller is set to null so that TearDown does not
        // delete it again, and the resources are emptied so that the next Open does not add a
        // second video list.
        board.reset();
        delete std::exchange(controller, nullptr);
        resources.clear();
    }
}

TEST_F(BoardPromptTest, AMissingAnimationSkipsItsStep) {
    {
        SCOPED_TRACE("no prompt animation: the request is dropped");
        Open('9mm ', false, true);
        // The request has already suspended the lists when the message finds no animation, so
        // dropping it has to start them again as well as clear the id.
        Request();
        EXPECT_EQ(board->mPromptState, kPromptNone);
        EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
        EXPECT_TRUE(ListsRunning());
        board->RequestMoviePrompt(1005033);
        EXPECT_EQ(board->mPromptRequest, 1005033) << "a new request is taken again";
        RunDeferredCalls();
        board.reset();
        delete std::exchange(controller, nullptr);
        resources.clear();
    }
    {
        SCOPED_TRACE("no closing animation: the prompt is over at the video's end");
        Open('9mm ', true, false);
        Request();
        Pane()->Stop();
        board->OnPromptClick(); // the video at once
        board->EndMoviePrompt(0);
        // No Step comes before these checks: with no closing animation there is nothing to wait
        // for.
        EXPECT_EQ(board->mPromptState, kPromptNone);
        EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
        EXPECT_TRUE(ListsRunning());
    }
}

TEST_F(BoardPromptTest, ADamagedAnimationNeverLeavesTheScreenFrozen) {
    const std::vector<uint8_t> damaged = {'A', 'N', 'I', 'M', 0, 0, 0, 9};
    {
        SCOPED_TRACE("prompt animation");
        // The bytes are filed under the prompt animation's own key, and Open is told to leave the
        // good one out, so the loader meets the damaged one.
        resources.push_back({{kAnimType, TBoardTestModule::kPromptBase}, damaged});
        Open('9mm ', false, true);
        Request();
        EXPECT_EQ(reported.size(), 1u) << "the error reaches the application";
        // A failed load has to end like a missing animation, with the id cleared and the lists
        // running. A leftover id would also block later requests.
        EXPECT_EQ(board->mPromptState, kPromptNone);
        EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
        EXPECT_TRUE(ListsRunning());
        board.reset();
        delete std::exchange(controller, nullptr);
        resources.clear();
    }
    {
        SCOPED_TRACE("closing animation");
        // The closing animation has the key after the prompt's. Here the prompt plays normally and
        // the load fails when the video has ended.
        resources.push_back({{kAnimType, TBoardTestModule::kPromptBase + 1}, damaged});
        Open('9mm ', true, false);
        Request();
        Pane()->Stop();
        board->OnPromptClick();
        board->EndMoviePrompt(0);
        EXPECT_EQ(board->mPromptState, kPromptNone);
        EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
        EXPECT_TRUE(ListsRunning());
    }
}

TEST_F(BoardPromptTest, ASecondRequestIsIgnored) {
    Open();
    board->RequestMoviePrompt(1005033);
    // The state is still 0 at this point, so a check of the state alone would let this request
    // through. The stored id is what refuses it, and no second message is posted.
    board->RequestMoviePrompt(kAltPromptRequest); // before 'PTVS' has run
    EXPECT_EQ(board->mPromptRequest, 1005033);
    EXPECT_EQ(board->PendingMessageCount(), 1);
    RunDeferredCalls();
    board->RequestMoviePrompt(kAltPromptRequest); // while the animation plays
    EXPECT_EQ(board->mPromptRequest, 1005033);
    EXPECT_EQ(board->PendingMessageCount(), 0);
    EXPECT_EQ(board->mPromptState, kPromptAnimating);
}

TEST_F(BoardPromptTest, AClickInEachState) {
    Open();
    PutClip(7002);
    controller->SetVideoId(7002);
    Request();

    board->OnPromptClick(); // 1: the animation to its end
    EXPECT_EQ(board->mPromptState, kPromptWaiting);
    EXPECT_EQ(board->mPreviewSprite->GetPictureId(), 7002);

    // Starting the video by a click also has to remove the waiting task, or it would start the
    // video again when its 3 s are over.
    board->OnPromptClick(); // 2: the video at once
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->VideoPromptTask(), nullptr) << "the 3 s task is not left to fire later";
    ASSERT_NE(controller->VideoPane(), nullptr);
    EXPECT_TRUE(controller->VideoPane()->IsMoviePlaying());

    // The state is 0 as before any prompt, but a video is playing, so the click goes to the video.
    // Its pane then reports the end, and no direct EndMoviePrompt call is needed.
    board->OnPromptClick(); // 0: the video stops, and its pane ends the prompt
    EXPECT_FALSE(controller->VideoPane()->IsMoviePlaying());
    EXPECT_EQ(board->mPromptState, kPromptClosing);
    EXPECT_EQ(advisor.events, (std::vector<int32_t>{kCCPlayMovie}));

    // The prompt is already closing, so this report must add neither an event nor a second closing
    // animation.
    board->EndMoviePrompt(1); // a second report changes nothing
    EXPECT_EQ(advisor.events.size(), 1u);
    EXPECT_EQ(Pane()->QueuedCount(), 1u) << "the closing animation is not queued twice";
    board->OnPromptClick(); // 3: the closing animation to its end
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
    // Well beyond the 3 s the removed task would have waited, so a task left behind would show
    // itself here.
    Step(5000);
    EXPECT_EQ(board->mPromptState, kPromptNone) << "no late 'LRWV'";
    EXPECT_TRUE(reported.empty());
}

TEST_F(BoardPromptTest, AnAltRequestIsNotCountedAsSeen) {
    Open();
    PutClip(7001);
    controller->SetVideoId(7001);
    Request(kAltPromptRequest);
    // The first click ends the animation and the second starts the video. The end is then reported
    // as watched, as in the full run, and the request id alone makes the difference: no event is
    // recorded.
    board->OnPromptClick();
    board->OnPromptClick();
    board->EndMoviePrompt(1);
    EXPECT_TRUE(advisor.events.empty());
}

TEST_F(BoardPromptTest, AMissingClipEndsThePromptAndResumes) {
    Open();
    controller->SetVideoId(7003); // no 7003.avi
    Request();
    Pane()->Stop();
    // 3100 ms carries the wait past 3 s. The clip cannot be opened from inside the posted message,
    // so that handler has to report the error and still close the prompt, without counting the
    // video as seen.
    Step(3100); // 'LRWV' from the message loop
    EXPECT_EQ(board->mPromptState, kPromptClosing) << "ended through EndMoviePrompt(0)";
    EXPECT_TRUE(advisor.events.empty());
    EXPECT_EQ(board->mPreviewSprite, nullptr);
    EXPECT_TRUE(ListsRunning());
    EXPECT_EQ(reported.size(), 1u) << "the error reaches the application";
    Step(400);
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

TEST_F(BoardPromptTest, AnEmptyCatalogueEndsThePromptWithoutADraw) {
    Open('9mm ', true, true, {});
    controller->NextVideo(); // the Alt shortcut with nothing to choose
    Request(kAltPromptRequest);
    Pane()->Stop();
    board->OnPromptClick();
    // This accepts a prompt that is closing as well as one already over. The 400 ms below cover
    // the 300 ms closing animation.
    EXPECT_NE(board->mPromptState, kPromptWaiting);
    EXPECT_EQ(board->mPreviewSprite, nullptr);
    EXPECT_TRUE(ListsRunning());
    Step(400);
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

TEST_F(BoardPromptTest, ABoardDeletedWhileThePreviewWaitsCancelsItsTask) {
    Open();
    controller->SetVideoId(7001);
    Request();
    Pane()->Stop();
    ASSERT_NE(board->VideoPromptTask(), nullptr);
    // Counted while the 3 s task waits, so that the fall by two includes it.
    const int32_t frameTasks = scene.FrameTasks().Count();
    board.reset();
    EXPECT_EQ(scene.FrameTasks().Count(), frameTasks - 2) << "the 3 s task and the board's own list";
    // Past the 3 s: a task that outlived the board would have posted its message by now, and the
    // deferred queue would not be empty.
    Step(4000);
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

} // namespace
