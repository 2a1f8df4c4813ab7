#pragma once
// The Nine Men's Morris game screen ('9mm '): it owns the live rules position, the board and the
// play pane's game side, lists the characters of each level range, starts new games, applies the
// options panel's choices and keeps its part of the saved game "TSQ9mm.SAV", from which the whole
// position is rebuilt by replaying the move history.
//
// Module data (little-endian): uint16 format 1; int32 '9mm ' (not checked); int16 first option,
// flying, two-player; uint16 level, result bits; int16 has-board; when has-board is 1 the board's
// part (players, flags, current player, the move history). A format other than 1 is
// CNotSupportedException (the file stays, the screen opens as on a first visit). A level outside
// 1-10, or a damaged board part, is damaged content: nothing read is kept, no board made for it
// survives, and the screen opens as on a first visit.
// Main thread only.

#include "framework/GameModule.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmPosition.h"

#include <cstdint>
#include <memory>
#include <string>

class T9mmInputController;
class T9mmAdvisor;

inline constexpr uint32_t k9mmModuleCode = '9mm ';
inline constexpr const char* k9mmSaveFileName = "TSQ9mm.SAV";
inline constexpr uint16_t k9mmModuleDataFormat = 1;
inline constexpr int32_t k9mmRulesMovie = 16600;
inline constexpr int32_t k9mmSecondMovie = 16500;
inline constexpr int32_t k9mmPalette = 10000;
inline constexpr int32_t k9mmPictureBase = 16000;
inline constexpr int32_t k9mmTeachingBase = 9000;
inline constexpr int32_t k9mmMenPerSide = 9;

// Character types of this game.
enum : int32_t {
    k9mmMaiden = 1,
    k9mmAlbatross = 2,
    k9mmViking = 3,
    k9mmFace = 4,
    k9mmWooden = 5,
};

// The module data before the board's part, read into a record of its own.
struct T9mmModuleHeader {
    TLevelRecord record; // level, result bits, first option, two-player and flying (game option)
    int16_t hasBoard = 0;
};
// Reads the fields up to has-board onto a copy of `current`: CNotSupportedException for a format
// other than 1, CArchiveException (badIndex) for a level outside 1-maxLevel, the reader's errors
// for a short file.
T9mmModuleHeader Read9mmModuleHeader(TGameStreamReader& reader, const TLevelRecord& current, int16_t maxLevel);

class T9mmGame : public TGameModule {
public:
    explicit T9mmGame(TViewAdapter* host);
    ~T9mmGame() override;

    std::string GetName() const override { return "9mm"; }
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override;
    void OnScreenOpened() override;
    void OnScreenClosing() override;
    void ShowOptionsPanel() override;
    CBoard* GetBoard() override { return mBoard.get(); }
    TInputController* GetInputController() override;
    void StartNewGame() override;
    TLevelRecord* GetLevelRecord() override { return &mLevelRecord; }
    int16_t GetMaxLevel() override { return 10; }
    int32_t GetGameIndex() override { return 0; }
    int32_t GetButtonPictureBase() override { return k9mmPictureBase; }
    int32_t GetMoviePromptBase() override { return k9mmPictureBase; }
    int32_t GetTeachingTableBase() override { return k9mmTeachingBase; }
    void ApplyOptions(const TLevelRecord& record) override;
    TInputController* CreateInputController(TPane* rootPane) override;
    std::string GetSaveFileName() override { return k9mmSaveFileName; }
    void LoadModuleData(TGameStreamReader& reader) override;
    // A saved game that could not be read: its board and coach go, the position is a new game.
    void DiscardLoadedGame() override;
    void SaveModuleData(TGameStreamWriter& writer) override;
    void ListCharacters(TCharacterPlacements& wanted) override;
    std::unique_ptr<CVIN> CreateCharacter(int32_t type) override;

    // A board for the position and the record, attached; the play pane learns it and builds the
    // scene for the record.
    void MakeBoard(const TLevelRecord& record);

    T9mmBoard* Board() const { return mBoard.get(); }
    T9mmPosition* Position() const { return mPosition.get(); }
    T9mmInputController* PlayPane() const { return mPlayPane; }
    // The save holds the board.
    int32_t HasBoard() const { return mHasBoard; }
    // The coach of a one-player game, or null: made when the options start a game for one player
    // or a saved one-player game with its board is loaded, not when the screen opens.
    T9mmAdvisor* Advisor() const { return mAdvisor.get(); }

private:
    class TAdviceToPlayPane;
    // A new coach for a one-player game (none for two players), attached to the position.
    void MakeAdvisor();
    // The board's teacher and the play pane hear the coach's advice.
    void ConnectAdvisor();

    std::unique_ptr<T9mmPosition> mPosition;
    TLevelRecord mLevelRecord;
    std::unique_ptr<T9mmAdvisor> mAdvisor;
    std::unique_ptr<TAdviceToPlayPane> mAdviceToPlayPane;
    std::unique_ptr<T9mmBoard> mBoard;
    T9mmInputController* mPlayPane = nullptr; // in the pane tree
    int32_t mHasBoard = 0;
};
