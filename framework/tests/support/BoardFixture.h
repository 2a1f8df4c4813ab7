#pragma once
// A board on a headless game screen: the virtual clock, a running scene controller with a main
// window that keeps the requests posted to it, the world's four task lists in the frame list, the
// screen's real CVOM, a resource library file written with the ELF, picture and 'ANIM' writers, a
// test game module with its input controller, a test teacher and a board whose game the test
// scripts. Step(ms) runs 25 ms frames: the frame task list, then the deferred calls, as the message
// loop does.

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/Task.h"
#include "engine/stage/tests/support/StageFixtures.h"
#include "entities/VIN.h"
#include "entities/VINAnimPane.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/Board.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "framework/InputController.h"
#include "framework/MoveHistory.h"
#include "framework/Teacher.h"
#include "framework/WorldTaskLists.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace board_testing {

// Every call the test pieces receive, in order.
using TCalls = std::vector<std::string>;

// A history whose answers the test sets; its saved part is a count and the moves.
class TTestHistory : public TMoveHistory {
public:
    explicit TTestHistory(TCalls& calls) : mCalls(calls) {}
    int16_t Undo(int16_t player, int32_t isComputer) override {
        mCalls.push_back("undo " + std::to_string(player) + " " + std::to_string(isComputer));
        return undoAnswer;
    }
    int16_t Redo(int16_t player, int32_t isComputer) override {
        mCalls.push_back("redo " + std::to_string(player) + " " + std::to_string(isComputer));
        return redoAnswer;
    }
    void Load(TGameStreamReader& reader) override {
        moves.clear();
        for (int32_t n = reader.ReadLong(); n > 0; --n)
            moves.push_back(reader.ReadShort());
    }
    void Save(TGameStreamWriter& writer) override {
        writer.WriteLong(int32_t(moves.size()));
        for (int16_t move : moves)
            writer.WriteShort(move);
    }
    void UpdateButtons(int32_t) override {}

    int16_t undoAnswer = 1;
    int16_t redoAnswer = 1;
    std::vector<int16_t> moves;

private:
    TCalls& mCalls;
};

// A driver that never moves; only its ready flag matters here.
class TIdleDriver : public TComputerPlayerDriver {
public:
    int32_t Run() override { return 1; }
    int16_t SideToMove() override { return 0; }
    bool ChooseMove(int16_t) override { return false; }
    void PlayMove(int16_t) override {}
};

class TTestTeacher : public TTeacher {
public:
    TTestTeacher(CVOM* queue, TCalls& calls) : TTeacher(queue), mCalls(calls) {}
    void OnGameStateChanged(int32_t state) override { mCalls.push_back("teacher state " + std::to_string(state)); }
    void PostEventWithMessage(int32_t eventId, int32_t eventClass, const TGameMsg&) override { PostEvent(eventId, eventClass); }
    void OnGameOver(int32_t result, int32_t&) override { gameOverResults.push_back(result); }

    std::vector<int32_t> gameOverResults; // what GameOver was told, in order

private:
    TCalls& mCalls;
};

class TTestBoard : public CBoard {
public:
    TTestBoard(TGameModule* module, TMoveHistory* history, TCalls& calls, int32_t game = 0)
            : CBoard(kBoardVINId, 1, game, module), mModuleUsed(module), mHistory(history), mCalls(calls) {}

    int32_t BlocksRandomActions() override { return blocked; }
    int32_t IsGameOver() override { return gameOver; }
    int16_t GetSideToMove() override { return mCurrentPlayer; }
    // 1: the computer plays side 1; otherwise side 2 with one player, nobody with two.
    void InitializePlayers(int32_t playerOneIsComputer) override {
        mCalls.push_back("players " + std::to_string(playerOneIsComputer));
        DeletePlayers();
        const int16_t computer = playerOneIsComputer == 1 ? 1 : mPlayerCount == 1 ? 2 : 0;
        mPlayers.push_back(std::make_unique<TBoardPlayer>(1, computer == 1 ? 1 : 0));
        mPlayers.push_back(std::make_unique<TBoardPlayer>(2, computer == 2 ? 1 : 0));
        mComputerSide = computer;
        mPlayersCreated = 1;
        mGameInProgress = 1;
    }
    void ResumePlay() override { mTurnOpen = 1; }
    void PausePlay() override { mTurnOpen = 0; }
    int32_t IsGameInProgress() override { return mGameInProgress; }
    void NotifyTeacherOfState() override { mCalls.push_back("notify teacher"); }
    void RunGameCommand(int32_t command) override { mCalls.push_back("game command " + std::to_string(command)); }
    TMoveHistory* GetHistory() override { return mHistory; }
    TGameModule* GetModule() override { return mModuleUsed; }
    int16_t GetWinner() override { return winner; }

    using CBoard::EndGame;
    using CBoard::FinishNewOptions;
    using CBoard::TakeNewOptions;
    const TLevelRecord& LevelRecord() const { return mLevelRecord; }
    int32_t PreviousFirstOption() const { return mPreviousFirstOption; }

    int32_t blocked = 0;
    int32_t gameOver = 0;
    int16_t winner = 0;

private:
    TGameModule* mModuleUsed;
    TMoveHistory* mHistory;
    TCalls& mCalls;
};

// Records the busy notifier's broadcasts.
class TBusyRecorder : public TListenerOf<const int32_t*> {
public:
    void Notify(const int32_t* state) override { codes.push_back(*state); }
    std::vector<int32_t> codes;
};

// A character that plays each response it is given for 1 s of the clock, then reports its end.
class TReactingVIN : public CVIN {
public:
    TReactingVIN(int32_t vinId, TTaskList* list) : CVIN(vinId, list, 1, 0) {}
    ~TReactingVIN() override { UnregisterFromManager(); }
    const CEventResponseList* GetEventResponses(const CVOMEvent& event) override {
        auto it = table.find(event.mId);
        return it == table.end() ? nullptr : it->second.get();
    }
    int32_t StartResponse(const CResponse&) override { return 1; }
    int32_t StartorCompleteResponse(int32_t responseId, const CVOMEvent& event) override {
        playing = responseId;
        started = timeGetTime();
        Manager()->NotifyResponsePlaying(responseId, GetVINId(), event);
        return 1;
    }
    int32_t Tick() override {
        if (playing && timeGetTime() - started >= 1000) {
            const int32_t id = std::exchange(playing, 0);
            ++completed;
            Manager()->ResponseCompleted(id);
        }
        return 1;
    }
    void CompleteInProgressResponse(int32_t) override { playing = 0; }
    int32_t CancelResponse(int32_t) override {
        playing = 0;
        return 1;
    }
    // One response (id) to the event, at the transaction positions of the mask.
    void Answer(int32_t eventId, int32_t responseId, int32_t sequenceMask = 1);

    std::map<int32_t, std::unique_ptr<CEventResponseList>> table;
    int32_t playing = 0;
    uint32_t started = 0;
    int32_t completed = 0;
};

inline void TReactingVIN::Answer(int32_t eventId, int32_t responseId, int32_t sequenceMask) {
    std::array<int32_t, kEventResponseRecordWords> words{};
    words[1] = eventId; // event id
    words[2] = 1;       // weight
    words[7] = responseId;
    words[10] = kNoResponseId; // no prerequisite
    words[12] = sequenceMask;
    auto& list = table[eventId];
    if (!list)
        list = std::make_unique<CEventResponseList>();
    list->Append(CEventResponse(words));
}

// The game module of the tests: no screen of its own; the fixture hands it the controller.
class TBoardTestModule : public TGameModule {
public:
    TBoardTestModule(uint32_t code, TCalls& calls) : TGameModule(nullptr, code), mCalls(calls) {}
    std::string GetName() const override { return "BoardTest"; }
    void ShowOptionsPanel() override { mCalls.push_back("options panel"); }
    CBoard* GetBoard() override { return board; }
    TInputController* GetInputController() override { return controller; }
    void StartNewGame() override { mCalls.push_back("new game"); }
    TLevelRecord* GetLevelRecord() override { return &record; }
    int16_t GetMaxLevel() override { return 10; }
    int32_t GetGameIndex() override { return 0; }
    int32_t GetButtonPictureBase() override { return 16000; }
    int32_t GetMoviePromptBase() override { return kPromptBase; }
    int32_t GetTeachingTableBase() override { return 9000; }
    TInputController* CreateInputController(TPane*) override { return nullptr; }
    std::string GetSaveFileName() override { return "TSQTest.SAV"; }
    void ListCharacters(TCharacterPlacements&) override {}
    int32_t RecordGameResult(int32_t result) override {
        mCalls.push_back("record result " + std::to_string(result));
        return TGameModule::RecordGameResult(result);
    }
    void DropLatestResult() override {
        mCalls.push_back("drop result");
        TGameModule::DropLatestResult();
    }

    static constexpr int32_t kPromptBase = 16000;
    TLevelRecord record;
    CBoard* board = nullptr;
    TInputController* controller = nullptr;

private:
    TCalls& mCalls;
};

class BoardFixture : public stage_fixtures::StageFixture, public TEngineHost {
protected:
    BoardFixture() : StageFixture(5000) {}

    void SetUp() override {
        StageFixture::SetUp();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        WNDCLASS wc{};
        wc.lpszClassName = "BoardTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
        RegisterClass(&wc);
        main = CreateWindow("BoardTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        host.emplace(this);
        for (TTaskList* list : {&timers, &events, &entities, &players})
            scene.FrameTasks().Add(list);
        PublishWorldTaskLists({&timers, &events, &entities, &players});
        BuildStage(640, 480, 0);
        vom = std::make_unique<CVOM>(&events);
    }
    void TearDown() override {
        board.reset();
        characters.clear();
        teacher.reset();
        vom.reset();
        DiscardDeferredCalls();
        PublishWorldTaskLists({});
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
        host.reset();
        StageFixture::TearDown();
        if (main)
            DestroyWindow(main);
    }

    // The library file: the prompt's two animations (when asked), preview pictures and whatever
    // the test adds to `resources`.
    void Install(bool promptAnim = true, bool closingAnim = true) {
        auto anim = [](int32_t picture, int32_t frames) {
            std::vector<animation_fixtures::Frame> list;
            for (int32_t i = 0; i < frames; ++i)
                list.push_back({100, 0, 0, 0, {{picture, 0, 0}}});
            return WriteAnim(animation_fixtures::AnimOf(1, list));
        };
        resources.push_back({{kImgType, 1}, animation_fixtures::Img(11, 4, 4)});
        resources.push_back({{kImgType, 2}, animation_fixtures::Img(12, 4, 4)});
        if (promptAnim)
            resources.push_back({{kAnimType, TBoardTestModule::kPromptBase}, anim(1, 5)}); // 500 ms
        if (closingAnim)
            resources.push_back({{kAnimType, TBoardTestModule::kPromptBase + 1}, anim(2, 3)}); // 300 ms
        for (int32_t id : {7001, 7002, 7101, 7201})
            resources.push_back({{kImgType, id}, animation_fixtures::Img(uint8_t(id % 200), 8, 6)});
        framework_testing::InstallLibrary(resources);
    }

    // The module, teacher and board, attached to the CVOM and the animation layer.
    void MakeBoard(uint32_t moduleCode = '9mm ') {
        module = std::make_unique<TBoardTestModule>(moduleCode, calls);
        teacher = std::make_unique<TTestTeacher>(vom.get(), calls);
        board = std::make_unique<TTestBoard>(module.get(), &history, calls);
        module->board = board.get();
        board->mTeacher = teacher.get();
        board->Attach(vom.get(), anim, 0, 0, 0, 0, 0);
        board->BusyNotifier().Add(&busy);
    }

    // 25 ms frames: the frame task list, then the message loop's deferred calls.
    void Step(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.Clock().Advance(25);
            scene.RunFrameTasks();
            RunDeferredCalls();
            pane->invalidated.clear();
        }
    }

    // The requests posted to the main window: activity codes, and "exit" for the exit command.
    std::vector<std::string> Posted() {
        std::vector<std::string> out;
        MSG msg;
        while (PeekMessage(&msg, main, kActivityRequestMessage, kActivityRequestMessage, PM_REMOVE)) {
            const uint32_t code = uint32_t(msg.lParam);
            out.push_back(std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)});
        }
        while (PeekMessage(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            out.push_back(msg.wParam == kAppExitCommand ? "exit" : "command " + std::to_string(msg.wParam));
        return out;
    }
    bool ListsSuspended() const {
        return timers.IsSuspended() && events.IsSuspended() && entities.IsSuspended() && players.IsSuspended();
    }
    bool ListsRunning() const {
        return !timers.IsSuspended() && !events.IsSuspended() && !entities.IsSuspended() && !players.IsSuspended();
    }
    // The ids of the events queued in the CVOM, oldest first.
    std::vector<int32_t> Queued() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < vom->Queue().Count(); ++i)
            ids.push_back(vom->Queue().At(i)->mId);
        return ids;
    }

    HWND MainWindow() const override { return main; }
    CPalette* AppPalette() override { return &palette; }
    HBITMAP LoadBitmapResource(int32_t) override { return nullptr; }
    bool LoadString(uint32_t, std::string&) override { return false; }
    void ReportException(CException& e) override { reported.push_back(e.what()); }
    TMediaProbe* MediaProbe() override { return nullptr; }

    platform::ScopedTestMachine machine;
    test_devices::ChanneledTestDevice device;
    CPalette palette;
    HWND main = nullptr;
    std::optional<ScopedEngineHost> host;
    TTaskList timers{100, false, false, nullptr};
    TTaskList events{50, false, false, nullptr};
    TTaskList entities{100, false, false, nullptr};
    TTaskList players{0, false, false, nullptr};
    std::unique_ptr<CVOM> vom;
    std::vector<std::pair<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>> resources;
    TCalls calls;
    TTestHistory history{calls};
    TBusyRecorder busy;
    std::unique_ptr<TBoardTestModule> module;
    std::unique_ptr<TTestTeacher> teacher;
    std::unique_ptr<TTestBoard> board;
    std::vector<std::unique_ptr<TReactingVIN>> characters;
    std::vector<std::string> reported;
};

} // namespace board_testing
