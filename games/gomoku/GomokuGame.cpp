/*
 * Runs the Gomoku screen from opening to closing and keeps the level record, position, scene,
 * board and advisor in step. OnScreenOpened makes the position, tries the saved game and then
 * makes a board if the load left none; OnScreenClosing takes the board down before the position it
 * refers to. Choices from the options panel arrive in ApplyOptions, which renews the advisor and
 * starts the position afresh, while StartNewGame replaces or clears the scene. The level and size
 * in mRecord steer all of this, and SizePosition brings the size into the range the scenes draw.
 */
#include "games/gomoku/GomokuGame.h"

#include "engine/foundation/PictureSource.h"
#include "engine/foundation/WindowDrawScope.h"
#include "engine/stage/App.h"
#include "engine/stage/ViewAdapter.h"
#include "entities/Characters.h"
#include "entities/EnumIds.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsPanels.h"
#include "framework/GameStream.h"
#include "framework/Teacher.h"
#include "framework/VideoCatalogue.h"
#include "framework/WorldTaskLists.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuBoard.h"
#include "games/gomoku/GomokuHistory.h"
#include "games/gomoku/GomokuScreenController.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Window.h"

namespace {

constexpr uint32_t kNewSceneFadeMs = 500;

// Where each character stands: 'ANIM' id, pose, allowed-pose mask.
constexpr TCharacterPlacement kSamurai{24014, 1, 7, 0, 0};
constexpr TCharacterPlacement kGeisha{26014, 1, 7, 0, 0};
constexpr TCharacterPlacement kMonkey{25023, 2, 7, 0, 0};
constexpr TCharacterPlacement kDragon{27007, 1, 1, 0, 0};
constexpr TCharacterPlacement kTurtleAndFrog{28010, 1, 1, 0, 0};

} // namespace

// ListCharacters uses this for the group of levels 1 to 5; a size without a case stays at 0.
int32_t GomokuSamuraiDx(int32_t n) {
    switch (n) {
    case 10:
    case 14:
    case 15:
    case 18: return -1;
    case 11: return 1;
    case 12: return -3;
    default: return 0;
    }
}

// Levels 6 to 8 have offsets of their own: with 12 lines the Monkey moves by -5 at level 7 but by
// -2 at level 3.
int32_t GomokuMonkeyDy(int32_t level, int32_t n) {
    if (level >= 6 && level <= 8) {
        if (n < kGomokuSmallestDrawnSize || n > kGomokuLargestDrawnSize)
            return 0;
        if (n == 11)
            return -8;
        if (n >= 12 && n <= 14)
            return -5;
        // Sizes 9, 10 and 15 to 18 end here.
        return -6;
    }
    switch (n) {
    case 11: return -1;
    case 12: return -2;
    case 15: return -9;
    case 17: return -6;
    default: return 0;
    }
}

int32_t GomokuDrawnSize(int32_t n) {
    return n >= kGomokuSmallestDrawnSize && n <= kGomokuLargestDrawnSize ? n : kGomokuDefaultSize;
}

TGomokuGame::TGomokuGame(TViewAdapter* host) : TGameModule(host, kGomokuModuleCode) { SetMovieIds(30600, 30500); }

TGomokuGame::~TGomokuGame() {
    // The screen closes while this part still stands, so that OnScreenClosing is this class's.
    if (RootPane())
        CloseScreen();
    mAdvisor.reset();
}

CBoard* TGomokuGame::GetBoard() { return mBoard.get(); }

std::unique_ptr<TPaletteRecord> TGomokuGame::LoadScreenPalette() {
    auto record = std::make_unique<TPaletteRecord>();
    LoadPalette(*record, kGomokuPalette);
    return record;
}

TInputController* TGomokuGame::GetInputController() { return mController; }

// Keeps the pane by its Gomoku type so that the scene and board calls can reach it. The pointer
// does not own the pane, which lives in the pane tree.
TInputController* TGomokuGame::CreateInputController(TPane* rootPane) {
    mController = MakePlayPane(rootPane);
    return mController;
}

TGomokuInputController* TGomokuGame::MakePlayPane(TPane* rootPane) { return new TGomokuScreenController(rootPane, this); }

void TGomokuGame::ShowOptionsPanel() { (new TGomokuOptionsPanel(this, mController, mRecord))->Present(); }

// The advisor goes before the base class reacts. The next MakeAdvisor, after new options or a
// loaded board, brings one back in a one-player game.
void TGomokuGame::OnDeactivated() {
    mAdvisor.reset();
    TGameModule::OnDeactivated();
}

// Drops the old advisor first, so a change to two players leaves none. The position is not
// attached here: callers size or load it first and then call AttachPosition.
void TGomokuGame::MakeAdvisor() {
    mAdvisor.reset();
    if (mRecord.twoPlayer)
        return;
    mAdvisor = std::make_unique<TGomokuAdvisor>(*this);
    if (mController)
        mController->ListenToAdvisor(mAdvisor->Notifier());
}

void TGomokuGame::SizePosition(bool newGame) {
    mRecord.gameOption = GomokuDrawnSize(mRecord.gameOption);
    // The record is corrected even when there is no position yet, so a later one starts from a
    // size the scenes can draw.
    if (!mPosition)
        return;
    mPosition->SetSize(mRecord.gameOption);
    if (newGame)
        mPosition->NewGame();
}

// Needs mPosition, because the new board gets a reference to it. The scene is settled first and
// kept if it already fits the level and size.
void TGomokuGame::CreateBoard() {
    if (mController && mController->NeedsNewScene(mRecord.level, mRecord.gameOption))
        mController->CreateScene(mRecord.level, mRecord.gameOption, StaticLayer(), AnimLayer());
    // The old board is destroyed before the new one is built; with the assignment alone both would
    // be alive for a moment, as make_unique runs first.
    mBoard.reset();
    mBoard = std::make_unique<TGomokuBoard>(*mPosition, mRecord, *this, *mController);
    mBoard->Attach(GetVOM(), AnimLayer(), 0, 0, 0, 0, 0);
    if (mController) {
        mController->SetBoard(mBoard.get());
        mBoard->History()->AttachButtons(FindButtonBar());
    }
}

void TGomokuGame::OnScreenOpened() {
    TGameModule::OnScreenOpened();
    mPosition = std::make_unique<TGomokuPosition>();
    // The position must be ready before the load, because LoadModuleData resizes it and builds a
    // board on it.
    SizePosition(true);
    LoadSavedGame();
    // A saved game with a board has already made it in LoadModuleData; making another here would
    // throw away what was loaded.
    if (!mBoard)
        CreateBoard();
    // The catalogue and the characters come after the load, which can change the level and size
    // they depend on.
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mRecord.level, GetTeachingTableBase()));
    BuildCharacters();
    GetVOM()->SetVOMFlag(mRecord.firstOption);
    PostOpeningEvent(mPosition->SideToMove());
}

void TGomokuGame::OnScreenClosing() {
    // The controller must forget the board before the board is deleted, or it would keep a
    // dangling pointer.
    if (mController)
        mController->SetBoard(nullptr);
    mBoard.reset();
    mPosition.reset();
    TGameModule::OnScreenClosing();
    // GetInputController still answers with the pane while the base class closes, so the pointer
    // is cleared last.
    mController = nullptr;
}

void TGomokuGame::StartNewGame() {
    TCursorScope wait(TCursorId{IDC_WAIT});
    PrepareNewGame();
    if (mController) {
        // A scene that still fits the level and size is only reset. Otherwise a new one is made
        // while the draw scope is alive, and the scope ends with this block; without a host there
        // is no scope, but the scene is still made.
        if (mController->NeedsNewScene(mRecord.level, mRecord.gameOption)) {
            std::unique_ptr<TWindowDrawScope> scope;
            if (TViewAdapter* host = Host())
                scope = std::make_unique<TWindowDrawScope>(host, kNewSceneFadeMs);
            mController->CreateScene(mRecord.level, mRecord.gameOption, StaticLayer(), AnimLayer());
        } else if (TGomokuScene* scene = mController->Scene()) {
            scene->Reset();
        }
    }
    GreetNewGame();
}

void TGomokuGame::ApplyOptions(const TLevelRecord& record) {
    mRecord = record;
    mRecord.resultBits &= kLevelResultMask;
    mRecord.gameOption = GomokuDrawnSize(mRecord.gameOption);
    SetStartState(kStartStatePending);
    // MakeAdvisor reads twoPlayer from mRecord, so the new record has to be in place first.
    MakeAdvisor();
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mRecord.level, GetTeachingTableBase()));
    if (mBoard)
        mBoard->RestartBoard(mRecord);
    // The position gets its size and its new game before the advisor is attached, so the advisor
    // starts from the new game.
    SizePosition(true);
    if (mAdvisor && mPosition)
        mAdvisor->AttachPosition(*mPosition);
}

void TGomokuGame::LoadModuleData(TGameStreamReader& reader) {
    const uint16_t format = reader.ReadWord();
    if (format != kGomokuModuleDataFormat)
        throw CNotSupportedException("Gomoku module data format " + std::to_string(format));
    // Read all the same, to move the reader on to the first option.
    reader.ReadLong(); // the module code, not checked
    // The fields go into a copy, so a failed read or a refused level leaves mRecord as it was.
    TLevelRecord read = mRecord;
    read.firstOption = reader.ReadShort();
    read.twoPlayer = reader.ReadShort();
    read.level = int16_t(reader.ReadWord());
    read.gameOption = reader.ReadWord();
    read.resultBits = reader.ReadWord();
    const int16_t hasBoard = reader.ReadShort();
    if (read.level < kLowestLevel || read.level > kGomokuMaxLevel)
        reader.Refuse("level " + std::to_string(read.level));

    const TLevelRecord before = mRecord;
    mRecord = read;
    mRecord.gameOption = GomokuDrawnSize(mRecord.gameOption);
    mHasBoard = hasBoard;
    // A game saved without a board still gives its level record, and OnScreenOpened then makes the
    // board.
    if (hasBoard == 0)
        return;
    try {
        // The position is sized before CreateBoard builds on it, and the board must exist before
        // it can read its own part. The advisor is attached after that, so it sees the loaded
        // position.
        SizePosition(true);
        MakeAdvisor();
        CreateBoard();
        mBoard->LoadBoard(reader);
        if (mAdvisor)
            mAdvisor->AttachPosition(*mPosition);
    } catch (...) {
        // Nothing of a damaged file stays: the screen opens as it was before the load.
        mRecord = before;
        // The record is restored first because DiscardLoadedGame sizes the position from it.
        DiscardLoadedGame();
        // Passed on so that the caller learns the load failed.
        throw;
    }
}

// Leaves mBoard null, which is what makes OnScreenOpened build a new one.
void TGomokuGame::DiscardLoadedGame() {
    if (mController)
        mController->SetBoard(nullptr);
    mBoard.reset();
    mAdvisor.reset();
    mHasBoard = 0;
    SizePosition(true);
}

void TGomokuGame::SaveModuleData(TGameStreamWriter& writer) {
    // The level record is written whatever the answer was; the board goes in only when the answer
    // is to save and a board exists.
    const bool withBoard = SaveAnswer() == kSaveAnswerSave && mBoard;
    // Order and widths must match LoadModuleData: 2 + 4 + 6 * 2 = 18 bytes come before the board's
    // part.
    writer.WriteWord(kGomokuModuleDataFormat);
    writer.WriteLong(int32_t(kGomokuModuleCode));
    writer.WriteShort(int16_t(mRecord.firstOption));
    writer.WriteShort(int16_t(mRecord.twoPlayer));
    writer.WriteWord(uint16_t(mRecord.level));
    writer.WriteWord(uint16_t(mRecord.gameOption));
    writer.WriteWord(mRecord.resultBits);
    // LoadModuleData decides by this value whether board data follows, so it must agree with the
    // test below.
    writer.WriteShort(withBoard ? 1 : 0);
    if (withBoard)
        mBoard->SaveBoard(writer);
}

// Level 3 with 12 lines gives the Samurai at dx -3 and the Monkey at dy -2. The Geisha, the Dragon
// and the turtle and frog take no offset.
void TGomokuGame::ListCharacters(TCharacterPlacements& wanted) {
    wanted.clear();
    const int32_t n = mRecord.gameOption;
    const int32_t group = GomokuLevelGroup(mRecord.level);
    auto place = [](TCharacterPlacement p, int32_t dx, int32_t dy) {
        p.x = dx;
        p.y = dy;
        return p;
    };
    if (group == 9) {
        wanted[kGomokuDragon] = kDragon;
        wanted[kGomokuTurtleAndFrog] = kTurtleAndFrog;
    } else if (group == 6) {
        wanted[kGomokuGeisha] = kGeisha;
        wanted[kGomokuMonkey] = place(kMonkey, 0, GomokuMonkeyDy(mRecord.level, n));
    } else {
        wanted[kGomokuSamurai] = place(kSamurai, GomokuSamuraiDx(n), 0);
        wanted[kGomokuMonkey] = place(kMonkey, 0, GomokuMonkeyDy(mRecord.level, n));
    }
}

// The three opponents get one class and their companions another. A type added to ListCharacters
// needs a case here, or it goes to the base class.
std::unique_ptr<CVIN> TGomokuGame::CreateCharacter(int32_t type) {
    const int16_t level = int16_t(GetLevel());
    switch (type) {
    case kGomokuSamurai:
    case kGomokuGeisha:
    case kGomokuDragon: return std::make_unique<COpponentVIN>(type, WorldTaskLists().entities, level, GetGameIndex());
    case kGomokuMonkey:
    case kGomokuTurtleAndFrog: return std::make_unique<CBystanderVIN>(type, WorldTaskLists().entities, level, GetGameIndex());
    default: return TGameModule::CreateCharacter(type);
    }
}
