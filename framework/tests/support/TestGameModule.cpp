/*
 * Plays the game's part in the framework's screen life cycle with as little behaviour as possible,
 * so that tests can watch the base class work. Opening runs the test's hook, loads the save, then
 * builds the characters from what was loaded; closing drops the board before the base tears down
 * the rest. Saving and loading must keep the same field order, since the stream is read back
 * purely by position.
 */
#include "TestGameModule.h"

#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/Board.h"
#include "framework/GameStream.h"
#include "framework/InputController.h"
#include "platform/base/Exceptions.h"

#include <cstdint>

namespace framework_testing {

int16_t ModuleTestHistory::Undo(int16_t currentPlayer, int32_t) {
    if (!moves.empty())
        moves.pop_back();
    return currentPlayer == 1 ? 2 : 1;
}

// Only passes the turn: no number taken off by Undo is put back.
int16_t ModuleTestHistory::Redo(int16_t currentPlayer, int32_t) { return currentPlayer == 1 ? 2 : 1; }

void ModuleTestHistory::Load(TGameStreamReader& reader) {
    const int32_t count = reader.ReadCount(4, INT32_MAX, "history count");
    moves.clear();
    for (int32_t i = 0; i < count; ++i)
        moves.push_back(reader.ReadLong());
}

void ModuleTestHistory::Save(TGameStreamWriter& writer) {
    writer.WriteLong(int32_t(moves.size()));
    for (int32_t move : moves)
        writer.WriteLong(move);
}

TestGameModule::TestGameModule(TViewAdapter* host, uint32_t code) : TGameModule(host, code) { SetMovieIds(16600, 16500); }

TestGameModule::~TestGameModule() {
    // The screen closes while this part still stands, so that OnScreenClosing is this class's.
    if (RootPane())
        CloseScreen();
}

int32_t TestGameModule::GetTeachingTableBase() {
    static constexpr int32_t kBases[] = {9000, 23200, 30200};
    // Index 1 gives 23200; an index outside 0 to 2 falls back to the first base.
    return gameIndex >= 0 && gameIndex < 3 ? kBases[gameIndex] : 9000;
}

TInputController* TestGameModule::CreateInputController(TPane* rootPane) {
    controller = new TInputController(rootPane, this);
    return controller;
}

std::unique_ptr<CVIN> TestGameModule::CreateCharacter(int32_t type) {
    return makeCharacter ? makeCharacter(type) : TGameModule::CreateCharacter(type);
}

void TestGameModule::LoadModuleData(TGameStreamReader& reader) {
    loadingSeenInModuleData = IsLoading();
    // Read into a local, so that a read that throws part way leaves the current record as it was.
    TLevelRecord read;
    read.level = reader.ReadShort();
    read.resultBits = reader.ReadWord();
    read.firstOption = reader.ReadLong();
    read.twoPlayer = reader.ReadLong();
    read.gameOption = reader.ReadLong();
    if (read.gameOption < 0)
        reader.Refuse("negative game option");
    record = read;
    loadedBoardFlag = reader.ReadShort();
    if (loadedBoardFlag == 1 && board)
        board->LoadBoard(reader);
}

void TestGameModule::SaveModuleData(TGameStreamWriter& writer) {
    writer.WriteShort(record.level);
    writer.WriteWord(record.resultBits);
    writer.WriteLong(record.firstOption);
    writer.WriteLong(record.twoPlayer);
    writer.WriteLong(record.gameOption);
    // The flag records whether board bytes really follow: without a board it is 0 even when the
    // answer is to save, and loading then stops after the flag.
    const bool withBoard = SaveAnswer() == kSaveAnswerSave && board;
    writer.WriteShort(withBoard ? 1 : 0);
    if (withBoard)
        board->SaveBoard(writer);
}

void TestGameModule::OnScreenOpened() {
    TGameModule::OnScreenOpened();
    // Must precede the load, which reads board bytes only into a board that already exists.
    if (beforeLoad)
        beforeLoad(*this);
    LoadSavedGame();
    BuildCharacters();
    // Waits for the load, which may have replaced firstOption.
    GetVOM()->SetVOMFlag(record.firstOption);
    if (afterOpen)
        afterOpen(*this);
}

void TestGameModule::OnScreenClosing() {
    board.reset();
    TGameModule::OnScreenClosing();
    // The pointer does not own the controller; clearing it makes GetInputController answer null
    // once the screen is closed.
    controller = nullptr;
}

} // namespace framework_testing
