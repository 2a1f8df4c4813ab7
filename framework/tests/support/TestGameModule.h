#pragma once
// A minimal game screen for the framework's tests: a level record, a module data layout of its own
// (the level record, then the board when the save answer asks for it), a board and characters the
// test chooses, and counters for what the base asks of the game. Its input controller is the
// framework's own. Game index 0 unless the test sets another; the picture bases follow the index.
//
// Module data: int16 level, uint16 result bits, int32 first option, int32 two-player flag, int32
// game option (a negative one is refused as a damaged file), int16 board flag, then the board's
// bytes when the flag is 1.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Board.h"
#include "framework/GameModule.h"
#include "framework/MoveHistory.h"

namespace framework_testing {

inline constexpr uint32_t kTestModuleCode = 'TEST';
inline constexpr const char* kTestSaveFileName = "TSQTest.SAV";

// A history of plain numbers: Save writes the count and the numbers, Load reads them back.
class ModuleTestHistory : public TMoveHistory {
public:
    int16_t Undo(int16_t currentPlayer, int32_t) override;
    int16_t Redo(int16_t currentPlayer, int32_t) override;
    void Load(TGameStreamReader& reader) override;
    void Save(TGameStreamWriter& writer) override;
    void UpdateButtons(int32_t) override {}
    std::vector<int32_t> moves;
};

class TestGameModule : public TGameModule {
public:
    explicit TestGameModule(TViewAdapter* host = nullptr, uint32_t code = kTestModuleCode);
    ~TestGameModule() override;

    std::string GetName() const override { return "Test"; }
    void ShowOptionsPanel() override { ++optionsShown; }
    CBoard* GetBoard() override { return board.get(); }
    TInputController* GetInputController() override { return controller; }
    void StartNewGame() override { ++newGames; }
    TLevelRecord* GetLevelRecord() override { return &record; }
    int16_t GetMaxLevel() override { return 10; }
    int32_t GetGameIndex() override { return gameIndex; }
    int32_t GetButtonPictureBase() override { return 16000 + 7000 * gameIndex; }
    int32_t GetMoviePromptBase() override { return 16000 + 7000 * gameIndex; }
    int32_t GetTeachingTableBase() override;
    TInputController* CreateInputController(TPane* rootPane) override;
    std::string GetSaveFileName() override { return saveFileName; }
    void LoadModuleData(TGameStreamReader& reader) override;
    void SaveModuleData(TGameStreamWriter& writer) override;
    void DiscardLoadedGame() override { ++discarded; }
    void ListCharacters(TCharacterPlacements& wanted) override { wanted = characters; }
    std::unique_ptr<CVIN> CreateCharacter(int32_t type) override;

    // The game's part of opening the screen: `beforeLoad` (a test's board, for one), the saved game
    // read, the characters built, the first option copied into the CVOM; then `afterOpen`.
    void OnScreenOpened() override;
    // The board goes first, then the base closes the screen (characters, then the CVOM).
    void OnScreenClosing() override;

    TLevelRecord record;
    int32_t gameIndex = 0;
    std::string saveFileName = kTestSaveFileName;
    std::unique_ptr<CBoard> board;          // the test's; deleted first when the screen closes
    TInputController* controller = nullptr; // in the pane tree
    TCharacterPlacements characters;        // what ListCharacters answers
    std::function<void(TestGameModule&)> beforeLoad;
    std::function<void(TestGameModule&)> afterOpen;
    std::function<std::unique_ptr<CVIN>(int32_t type)> makeCharacter; // null: the base's plain CVIN
    int32_t optionsShown = 0;
    int32_t newGames = 0;
    int32_t discarded = 0; // DiscardLoadedGame calls
    // What the last load read: the board flag (-1 before any), and whether the module was loading.
    int32_t loadedBoardFlag = -1;
    bool loadingSeenInModuleData = false;
};

} // namespace framework_testing
