#pragma once
// The Gomoku screen, module 'GMKU': it owns the live position, the board, the input controller
// and, in games against the computer, the advisor; it starts new games, applies the options
// panel's choices, places the characters by level group and board size, and reads and writes its
// part of the saved game TSQGom.SAV.
//
// Module data (little-endian): uint16 format 1; int32 'GMKU' (read and ignored); int16 first
// option; int16 two-player; uint16 level; uint16 board size; uint16 result bits; int16 has board;
// then, with has board 1, the board's part (players, flags, current player, the move history).
//
// - A format other than 1 keeps the file and the screen opens as on a first visit.
// - A level outside 1..10 or a damaged board part is damaged content: nothing of the file is
//   kept (no board, no advisor, the level record as it was).
// - The scenes draw boards of 9 to 18 lines: a size outside that range, loaded or chosen, becomes
//   16 in the level record itself, so that the position and the scene agree.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/GameModule.h"
#include "games/gomoku/GomokuPosition.h"

class TGomokuAdvisor;
class TGomokuBoard;
class TGomokuInputController;

inline constexpr uint32_t kGomokuModuleCode = 'GMKU';
inline constexpr const char* kGomokuSaveFileName = "TSQGom.SAV";
inline constexpr uint16_t kGomokuModuleDataFormat = 1;
inline constexpr int32_t kGomokuInitialSize = 12;
inline constexpr int32_t kGomokuSmallestDrawnSize = 9;
inline constexpr int32_t kGomokuLargestDrawnSize = 18;
inline constexpr int16_t kGomokuMaxLevel = 10;
// The colours every Gomoku picture is drawn in; the screen realises them when it opens.
inline constexpr int32_t kGomokuPalette = 24000;

// Character types (VIN ids) and their 'ANIM' ids.
enum : int32_t {
    kGomokuSamurai = 7,
    kGomokuGeisha = 8,
    kGomokuDragon = 9,
    kGomokuMonkey = 10,
    kGomokuTurtleAndFrog = 11,
};

// The small offsets that keep the characters clear of a board of n lines.
int32_t GomokuSamuraiDx(int32_t n);
int32_t GomokuMonkeyDy(int32_t level, int32_t n);
// The size the scenes draw: n itself within 9..18, else 16.
int32_t GomokuDrawnSize(int32_t n);

class TGomokuGame : public TGameModule {
public:
    explicit TGomokuGame(TViewAdapter* host = nullptr);
    ~TGomokuGame() override;

    std::string GetName() const override { return "Gomoku"; }
    std::string GetSaveFileName() override { return kGomokuSaveFileName; }
    int32_t GetButtonPictureBase() override { return 30000; }
    int32_t GetMoviePromptBase() override { return 30000; }
    int32_t GetTeachingTableBase() override { return 30200; }
    int16_t GetMaxLevel() override { return kGomokuMaxLevel; }
    int32_t GetGameIndex() override { return 2; }
    TLevelRecord* GetLevelRecord() override { return &mRecord; }
    CBoard* GetBoard() override;
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override;
    TInputController* GetInputController() override;
    TInputController* CreateInputController(TPane* rootPane) override;
    // The play pane the screen is made with: the drawn screen (tests may use the stand-in).
    virtual TGomokuInputController* MakePlayPane(TPane* rootPane);
    void ShowOptionsPanel() override;
    void OnDeactivated() override;

    void OnScreenOpened() override;
    void OnScreenClosing() override;
    void StartNewGame() override;
    void ApplyOptions(const TLevelRecord& record) override;
    void LoadModuleData(TGameStreamReader& reader) override;
    // A saved game that could not be read: its board and advisor go, the position is a new game
    // of the record's size.
    void DiscardLoadedGame() override;
    void SaveModuleData(TGameStreamWriter& writer) override;
    void ListCharacters(TCharacterPlacements& wanted) override;
    std::unique_ptr<CVIN> CreateCharacter(int32_t type) override;

    // The scene for the level and size, a new board on the CVOM and the anim layer, the
    // controller told of it.
    void CreateBoard();

    TGomokuAdvisor* Advisor() const { return mAdvisor.get(); }
    TGomokuBoard* Board() const { return mBoard.get(); }
    TGomokuPosition* Position() const { return mPosition.get(); }
    TGomokuInputController* Controller() const { return mController; }
    int32_t HasBoard() const { return mHasBoard; }

private:
    // The advisor for a one-player game (none for two players), the controller listening to it.
    void MakeAdvisor();
    // The record's size made one the scenes draw; the position set to it with a new game.
    void SizePosition(bool newGame);

    std::unique_ptr<TGomokuPosition> mPosition;
    std::unique_ptr<TGomokuAdvisor> mAdvisor;
    int32_t mHasBoard = 0;
    TLevelRecord mRecord{1, 0, 0, 0, kGomokuInitialSize};
    std::unique_ptr<TGomokuBoard> mBoard;
    TGomokuInputController* mController = nullptr; // in the pane tree
};
