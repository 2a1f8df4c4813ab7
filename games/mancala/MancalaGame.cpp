/*
 * Carries one Mancala game from screen opening through options, restarts, saving and loading to
 * closing. Opening makes a position, tries the saved game and builds a board if none was restored;
 * the catalogue and characters follow from the resulting level record. MakeBoard and MakeAdvisor
 * wire new objects to the controller, a plain pointer that may be null, so nearly every use tests
 * it. The board holds a plain pointer to the position, so teardown detaches the controller, then
 * destroys the board, then the position.
 */
#include "games/mancala/MancalaGame.h"

#include "engine/foundation/PictureSource.h"
#include "engine/stage/App.h"
#include "entities/Characters.h"
#include "entities/EnumIds.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/GameOptionsPanels.h"
#include "framework/GameStream.h"
#include "framework/Teacher.h"
#include "framework/VideoCatalogue.h"
#include "framework/WorldTaskLists.h"
#include "games/mancala/MancalaAdvisor.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaScreenController.h"
#include "platform/base/Exceptions.h"

// A count above the range falls to the minimum, not to the nearest bound: 7 stays 7, but 8 becomes
// 3.
int32_t MancalaStonesFor(int32_t option) {
    return option >= TMancalaPosition::kMinStonesPerPit && option <= TMancalaPosition::kMaxStonesPerPit
               ? option
               : TMancalaPosition::kMinStonesPerPit;
}

TMancalaGame::TMancalaGame(TViewAdapter* host) : TGameModule(host, kMancalaModuleCode) {
    SetMovieIds(kMancalaRulesMovie, kMancalaSecondMovie);
}

TMancalaGame::~TMancalaGame() {
    // The screen closes while this part still stands, so that OnScreenClosing is this class's.
    if (RootPane())
        CloseScreen();
    // The board goes before the position because it keeps an unowned pointer to it.
    mBoard.reset();
    mAdvisor.reset();
    mPosition.reset();
}

CBoard* TMancalaGame::GetBoard() { return mBoard.get(); }

TInputController* TMancalaGame::GetInputController() { return mController; }

TInputController* TMancalaGame::CreateInputController(TPane* rootPane) {
    // The pointer is kept here so that boards and advisors made later can be connected to this
    // pane.
    mController = MakePlayPane(rootPane);
    return mController;
}

TMancalaInputController* TMancalaGame::MakePlayPane(TPane* rootPane) { return new TMancalaScreenController(rootPane, this); }

std::unique_ptr<TPaletteRecord> TMancalaGame::LoadScreenPalette() {
    auto record = std::make_unique<TPaletteRecord>();
    LoadPalette(*record, kPaletteId);
    return record;
}

void TMancalaGame::OnBeforeActivate() { TGameModule::OnBeforeActivate(); }

// The advisor comes back without a position; callers attach one once the position is set up. With
// no controller it simply has no listener for its advice.
std::unique_ptr<TMancalaAdvisor> TMancalaGame::MakeAdvisor(int16_t level) {
    auto advisor = std::make_unique<TMancalaAdvisor>(this, level);
    if (mController)
        advisor->AdviceNotifier().Add(&mController->AdviceListener());
    return advisor;
}

// The controller already points at the new board on return, before the caller has stored it. A
// caller that gives the board up must therefore point the controller elsewhere, as the handler in
// LoadModuleData does.
std::unique_ptr<TMancalaBoard> TMancalaGame::MakeBoard(TMancalaPosition* position, const TLevelRecord& record) {
    auto board = std::make_unique<TMancalaBoard>(position, record, this, mController);
    board->Attach(GetVOM(), AnimLayer(), 0, 0, 0, 0, 0);
    if (mController) {
        mController->SetBoard(board.get());
        mController->CreateScene(record.level, MancalaStonesFor(record.gameOption));
    }
    return board;
}

void TMancalaGame::NewBoard() { mBoard = MakeBoard(mPosition.get(), mRecord); }

void TMancalaGame::OnScreenOpened() {
    TGameModule::OnScreenOpened();
    // A position must exist before loading, since a save without a board part replaces only the
    // record and NewBoard then uses this position.
    mPosition = std::make_unique<TMancalaPosition>();
    LoadSavedGame();
    if (!mBoard)
        NewBoard();
    // These steps come after loading because they read the level and flags that a saved game may
    // have changed.
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mRecord.level, kMancalaTeachingBase));
    BuildCharacters();
    GetVOM()->SetVOMFlag(mRecord.firstOption);
    PostOpeningEvent(mPosition->SideToMove());
}

void TMancalaGame::DiscardLoadedGame() {
    // The controller lets go of the board before it is destroyed, so it is never left with a
    // dangling pointer.
    if (mController)
        mController->SetBoard(nullptr);
    mBoard.reset();
    mAdvisor.reset();
    mHasBoard = 0;
    mPosition = std::make_unique<TMancalaPosition>();
}

void TMancalaGame::OnScreenClosing() {
    if (mController)
        mController->SetBoard(nullptr);
    mBoard.reset();
    mPosition.reset();
    TGameModule::OnScreenClosing();
    // The pane tree owns the controller, so the pointer is only cleared, not deleted; later calls
    // such as ShowOptionsPanel then return early.
    mController = nullptr;
}

void TMancalaGame::OnDeactivated() {
    mAdvisor.reset();
    TGameModule::OnDeactivated();
}

void TMancalaGame::ShowOptionsPanel() {
    if (!mController)
        return;
    (new TMancalaOptionsPanel(this, mController, mRecord))->Present();
}

void TMancalaGame::ListCharacters(TCharacterPlacements& wanted) { MancalaCharacters(mRecord.level, wanted); }

void MancalaCharacters(int32_t level, TCharacterPlacements& wanted) {
    // Clearing first keeps characters of the previous level group out of the list. Level 6, for
    // example, fails the first test, passes the second and yields types 14 and 13.
    wanted.clear();
    if (level <= 5) {
        wanted[12] = {17010, 1, 7, 0, 0};
        wanted[13] = {18008, 1, 7, 0, -32};
    } else if (level <= 8) {
        wanted[14] = {19006, 1, 7, 0, 0};
        wanted[13] = {18008, 1, 7, 0, 0};
    } else {
        wanted[15] = {22007, 1, 1, 0, 0};
        wanted[16] = {21010, 1, 1, 0, 0};
    }
}

// Types 12 and 14 share the mover class and 13 and 16 the bystander class, while 15 is the
// opponent; only 15 and 16 get an overlay picture. An unlisted type still yields a plain CVIN,
// never null.
std::unique_ptr<CVIN> TMancalaGame::CreateCharacter(int32_t type) {
    TTaskList* list = WorldTaskLists().entities;
    const int16_t level = int16_t(GetLevel());
    constexpr int32_t kGame = 1;
    std::unique_ptr<CVIN> vin;
    switch (type) {
    case 12:
    case 14: vin = std::make_unique<CMancalaMoverVIN>(type, list, level, kGame); break;
    case 13: vin = std::make_unique<CBystanderVIN>(type, list, level, kGame); break;
    case 15:
        vin = std::make_unique<COpponentVIN>(type, list, level, kGame);
        vin->SetOverlayPicture(22191);
        break;
    case 16:
        vin = std::make_unique<CBystanderVIN>(type, list, level, kGame);
        vin->SetOverlayPicture(22192);
        break;
    default: vin = std::make_unique<CVIN>(type, list, level, kGame); break;
    }
    return vin;
}

// ---- options and new games --------------------------------------------------------------------

void TMancalaGame::ApplyOptions(const TLevelRecord& record) {
    // Everything below reads mRecord rather than the parameter, so this call must come first.
    TGameModule::ApplyOptions(record);
    SetStartState(kStartStatePending);
    mAdvisor.reset();
    if (!mRecord.twoPlayer)
        mAdvisor = MakeAdvisor(mRecord.level);
    // Passing null first gives up the old catalogue before the new one is constructed; a single
    // call would build the new one while the old was still held.
    SetVideoCatalogue(nullptr);
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mRecord.level, kMancalaTeachingBase));
    mNewGame = 0;
    // The board takes the new options before the position restarts, because NewGame notifies its
    // listeners synchronously.
    if (mBoard)
        mBoard->RestartWithOptions(mRecord);
    if (mPosition) {
        // The stone count is set before NewGame so that the restarted position uses it; the
        // advisor is attached last, to a position already reset.
        mPosition->SetStonesPerPit(MancalaStonesFor(mRecord.gameOption));
        mPosition->NewGame();
        if (mAdvisor)
            mAdvisor->AttachPosition(mPosition.get());
    }
}

void TMancalaGame::StartNewGame() {
    mNewGame = 1;
    TCursorScope wait(TCursorId{IDC_WAIT});
    PrepareNewGame();
    const int32_t stones = MancalaStonesFor(mRecord.gameOption);
    if (mController) {
        // A scene is rebuilt only when the controller says the level needs it; otherwise the
        // existing one is dealt afresh with the same stone count.
        if (mController->NeedsNewScene(mRecord.level))
            mController->CreateScene(mRecord.level, stones);
        else
            mController->NewGame(stones);
    }
    GreetNewGame();
}

// ---- the saved game ---------------------------------------------------------------------------

TMancalaModuleHeader ReadMancalaModuleHeader(TGameStreamReader& reader) {
    // The fields are read in exactly the order SaveModuleData writes them. The version is tested
    // before anything else, so data in another layout is not interpreted.
    const uint16_t version = reader.ReadWord();
    if (version != kMancalaModuleDataVersion)
        throw CNotSupportedException();
    reader.ReadLong(); // the module code
    TMancalaModuleHeader header;
    header.record.firstOption = reader.ReadShort();
    const uint16_t stonesOption = reader.ReadWord();
    header.record.twoPlayer = reader.ReadShort();
    const uint16_t level = reader.ReadWord();
    header.record.resultBits = reader.ReadWord();
    header.hasBoard = reader.ReadShort();
    // The test comes after the has-board flag is read and before the level is narrowed to 16
    // signed bits; 0 and 11 are both refused.
    if (level < 1 || level > 10)
        reader.Refuse("level " + std::to_string(level) + " is not 1-10");
    header.record.level = int16_t(level);
    header.record.gameOption = MancalaStonesFor(stonesOption);
    return header;
}

void TMancalaGame::LoadModuleData(TGameStreamReader& reader) {
    const TMancalaModuleHeader header = ReadMancalaModuleHeader(reader);
    const TLevelRecord& record = header.record;
    const int16_t hasBoard = header.hasBoard;
    if (hasBoard == 0) {
        mRecord = record;
        mHasBoard = 0;
        return;
    }
    // Everything is built aside and taken over once the board's part has been read.
    auto position = std::make_unique<TMancalaPosition>();
    position->SetStonesPerPit(record.gameOption);
    position->NewGame();
    // Moving the advisor out leaves mAdvisor null, so a two-player save ends up without one, while
    // the old advisor stays available for the handler.
    std::unique_ptr<TMancalaAdvisor> previousAdvisor = std::move(mAdvisor);
    const TLevelRecord previousRecord = mRecord;
    mRecord = record; // the board and the advisor read the module's record
    try {
        if (!record.twoPlayer)
            mAdvisor = MakeAdvisor(record.level);
        auto board = MakeBoard(position.get(), record);
        board->LoadBoard(reader);
        // MakeBoard drew the scene for a starting position; this brings it to the loaded one.
        if (mController)
            mController->SyncWithPosition(*position);
        if (mAdvisor)
            mAdvisor->AttachPosition(position.get());
        // From here nothing can throw, as these are pointer moves. The old board is replaced
        // before the old position it points to.
        mBoard = std::move(board);
        mPosition = std::move(position);
        mHasBoard = 1;
    } catch (...) {
        // The local board has already been destroyed by unwinding, so the controller must be
        // pointed back at the previous board, or at null. The new position was declared outside
        // the try and outlives both that board and the new advisor, which is replaced next.
        if (mController)
            mController->SetBoard(mBoard.get());
        mAdvisor = std::move(previousAdvisor);
        mRecord = previousRecord;
        throw;
    }
}

void TMancalaGame::SaveModuleData(TGameStreamWriter& writer) {
    // The flag is 1 only if the answer was to save and a board exists. Otherwise 0 is written and
    // the next load restores just the options.
    mHasBoard = SaveAnswer() == kSaveAnswerSave && mBoard ? 1 : 0;
    writer.WriteWord(kMancalaModuleDataVersion);
    writer.WriteLong(int32_t(kMancalaModuleCode));
    writer.WriteShort(int16_t(mRecord.firstOption));
    writer.WriteWord(uint16_t(MancalaStonesFor(mRecord.gameOption)));
    writer.WriteShort(int16_t(mRecord.twoPlayer));
    writer.WriteWord(uint16_t(mRecord.level));
    writer.WriteWord(mRecord.resultBits);
    writer.WriteShort(int16_t(mHasBoard));
    if (mHasBoard)
        mBoard->SaveBoard(writer);
}
