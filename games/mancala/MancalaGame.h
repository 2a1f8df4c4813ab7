#pragma once
// The Mancala screen: the game module 'MANC'. It owns the live position, the board and, in games
// against the computer, the advisor; it reads and writes its part of TSQMan.SAV, applies the
// options panel's choices, starts new games and lists the characters of each level group.
//
// Module data of TSQMan.SAV (little-endian, after the stream's header and version):
//   uint16 version 1; int32 'MANC' (not checked); int16 first option flag; uint16 stones per pit;
//   int16 two-player flag; uint16 level; uint16 result bits; int16 has-board; then, when has-board
//   is 1, the board's part (CBoard::SaveBoard, ending with the move history).
// Reading: another version is CNotSupportedException (the file is kept and the screen opens as a
// first visit); a level outside 1-10 is damaged content (CArchiveException badIndex); stones
// outside 3-7 become 3, in the position and in the level record. The saved game is built aside
// and taken over only once it has been read whole, so a damaged file leaves no board, advisor or
// level change behind.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/GameModule.h"
#include "framework/LevelRecord.h"

class TMancalaAdvisor;
class TMancalaBoard;
class TMancalaInputController;
class TMancalaPosition;

inline constexpr uint32_t kMancalaModuleCode = 'MANC';
inline constexpr const char* kMancalaSaveFileName = "TSQMan.SAV";
inline constexpr uint16_t kMancalaModuleDataVersion = 1;
inline constexpr int32_t kMancalaTeachingBase = 23200;

// Stones per pit for a stored option: the option when it lies in 3-7, else 3.
int32_t MancalaStonesFor(int32_t option);

// The module data up to and with the has-board flag, checked: another version is
// CNotSupportedException, a level outside 1-10 CArchiveException badIndex; the record's stones
// option is already made 3-7.
struct TMancalaModuleHeader {
    TLevelRecord record;
    int16_t hasBoard = 0;
};
TMancalaModuleHeader ReadMancalaModuleHeader(TGameStreamReader& reader);

// The rules movie and the second movie (Data/WinRes/<id>.avi), and the movie prompt's 'ANIM' (its
// closing is the next id).
inline constexpr int32_t kMancalaRulesMovie = 23600;
inline constexpr int32_t kMancalaSecondMovie = 23500;
inline constexpr int32_t kMancalaMoviePrompt = 23000;

// The characters of a level, by VIN type, with their first animation, pose, pose mask and place:
// the Child and the Hyena at 1-5 (the Hyena 32 pixels higher), the Villager and the Hyena at 6-8,
// the Animal and the Expert Helper at 9 and 10.
void MancalaCharacters(int32_t level, TCharacterPlacements& wanted);

class TMancalaGame : public TGameModule {
public:
    explicit TMancalaGame(TViewAdapter* host);
    ~TMancalaGame() override;

    std::string GetName() const override { return "Mancala"; }
    void OnBeforeActivate() override;
    void OnScreenOpened() override;
    void OnScreenClosing() override;
    void OnDeactivated() override;
    void ShowOptionsPanel() override;
    CBoard* GetBoard() override;
    TInputController* GetInputController() override;
    void StartNewGame() override;
    TLevelRecord* GetLevelRecord() override { return &mRecord; }
    int16_t GetMaxLevel() override { return 10; }
    int32_t GetGameIndex() override { return 1; }
    int32_t GetButtonPictureBase() override { return 23000; }
    int32_t GetMoviePromptBase() override { return kMancalaMoviePrompt; }
    int32_t GetTeachingTableBase() override { return kMancalaTeachingBase; }
    void ApplyOptions(const TLevelRecord& record) override;
    TInputController* CreateInputController(TPane* rootPane) override;
    // The play pane CreateInputController makes: the screen's own, with its scene.
    virtual TMancalaInputController* MakePlayPane(TPane* rootPane);
    std::string GetSaveFileName() override { return kMancalaSaveFileName; }
    void LoadModuleData(TGameStreamReader& reader) override;
    // Back to a first visit after a saved game that could not be read.
    void DiscardLoadedGame() override;
    void SaveModuleData(TGameStreamWriter& writer) override;
    void ListCharacters(TCharacterPlacements& wanted) override;
    std::unique_ptr<CVIN> CreateCharacter(int32_t type) override;
    // Palette 17000 (CResourceException when the library lacks it).
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override;

    TMancalaBoard* Board() const { return mBoard.get(); }
    TMancalaPosition* Position() const { return mPosition.get(); }
    TMancalaAdvisor* Advisor() const { return mAdvisor.get(); }
    TMancalaInputController* Controller() const { return mController; }
    bool HasBoardFlag() const { return mHasBoard != 0; }
    bool IsNewGame() const { return mNewGame != 0; }
    // The palette of the screen.
    static constexpr int32_t kPaletteId = 17000;

private:
    // A board for the position and record, attached and handed to the controller.
    std::unique_ptr<TMancalaBoard> MakeBoard(TMancalaPosition* position, const TLevelRecord& record);
    void NewBoard();
    std::unique_ptr<TMancalaAdvisor> MakeAdvisor(int16_t level);

    std::unique_ptr<TMancalaPosition> mPosition;
    TLevelRecord mRecord{1, 0, 0, 0, 3};
    std::unique_ptr<TMancalaBoard> mBoard;
    TMancalaInputController* mController = nullptr; // in the pane tree
    std::unique_ptr<TMancalaAdvisor> mAdvisor;
    int32_t mHasBoard = 0;
    int32_t mNewGame = 1;
};
