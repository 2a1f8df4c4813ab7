/*
 * Runs the Nine Men's Morris screen from opening to closing and links the position, the board, the
 * coach and the play pane. Opening creates the position, then reads the save; a save with a board
 * builds its own coach and board, and in other cases a board is made without a coach. The board
 * works on a reference to the position, and the pane and board point at each other without owning,
 * so teardown unlinks the pane first and frees the position last. The coach's advice goes to the
 * board's teacher and, through a small relay, to the pane's highlight lists.
 */
#include "games/morris/T9mmGame.h"

#include "engine/foundation/PictureSource.h"
#include "engine/stage/App.h"
#include "entities/Characters.h"
#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "framework/ComputerPlayerDriver.h"
#include "framework/GameOptionsPanels.h"
#include "framework/GameStream.h"
#include "framework/Teacher.h"
#include "framework/VideoCatalogue.h"
#include "framework/WorldTaskLists.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/T9mmInputController.h"
#include "games/morris/T9mmPlayPane.h"
#include "platform/base/Exceptions.h"

#include <string>

namespace {

constexpr int32_t kOffScreen = 20000;

} // namespace

T9mmGame::T9mmGame(TViewAdapter* host) : TGameModule(host, k9mmModuleCode) { SetMovieIds(k9mmRulesMovie, k9mmSecondMovie); }

T9mmGame::~T9mmGame() {
    // The screen closes while this part still stands, so that OnScreenClosing is this class's.
    if (RootPane())
        CloseScreen();
}

std::unique_ptr<TPaletteRecord> T9mmGame::LoadScreenPalette() {
    auto record = std::make_unique<TPaletteRecord>();
    LoadPalette(*record, k9mmPalette);
    return record;
}

TInputController* T9mmGame::GetInputController() { return mPlayPane; }

TInputController* T9mmGame::CreateInputController(TPane* rootPane) {
    mPlayPane = MakeT9mmPlayPane(rootPane, this);
    return mPlayPane;
}

// Hands the coach's points to the play pane's highlighter.
class T9mmGame::TAdviceToPlayPane final : public TListenerOf<const T9mmAdviceEvent*> {
public:
    explicit TAdviceToPlayPane(T9mmGame& game) : mGame(game) {}
    void Notify(const T9mmAdviceEvent* event) override {
        if (!event || !mGame.mPlayPane)
            return;
        mGame.mPlayPane->SetHighlightLists(event->mPoints, event->mSecondPoints);
        // A film offer names its film; the prompt that the board's answer starts shows this one.
        if (event->mId == kCCPlayMovie)
            mGame.mPlayPane->SetVideoId(event->mValue);
    }

private:
    T9mmGame& mGame;
};

// Needs mPosition, which it dereferences. The pane learns its board before the scene is built.
void T9mmGame::MakeBoard(const TLevelRecord& record) {
    mBoard = std::make_unique<T9mmBoard>(*mPosition, record, this, mPlayPane);
    // The driver asks whichever coach the game has when it is its turn to think.
    mBoard->SetCoachAnalysis([this]() -> int32_t { return mAdvisor ? mAdvisor->AnalyseNow() : 0; });
    mBoard->Attach(GetVOM(), AnimLayer(), 0, 0, 0, 0, 0);
    if (mPlayPane) {
        mPlayPane->SetBoard(mBoard.get());
        mPlayPane->CreateScene(record);
    }
    // The teacher is made during Attach, so a coach made before the board can be connected to it
    // only now.
    ConnectAdvisor();
}

// The relay goes before the coach it listens to. A two-player record or an absent position leaves
// both null, which the other methods accept.
void T9mmGame::MakeAdvisor() {
    mAdviceToPlayPane.reset();
    mAdvisor.reset();
    if (mLevelRecord.twoPlayer || !mPosition)
        return;
    mAdvisor = std::make_unique<T9mmAdvisor>(*this);
    mAdvisor->AttachPosition(*mPosition);
    ConnectAdvisor();
}

// Called again whenever the coach, the board or the teacher has been replaced, as each new object
// starts without the link. Without a board only the pane's relay is connected.
void T9mmGame::ConnectAdvisor() {
    if (!mAdvisor)
        return;
    if (mBoard && mBoard->mTeacher)
        mBoard->mTeacher->Listen<kTeacherSink9mmTeaching>(mAdvisor->AdviceNotifier());
    mAdviceToPlayPane = std::make_unique<TAdviceToPlayPane>(*this);
    mAdvisor->AdviceNotifier().Add(mAdviceToPlayPane.get());
}

void T9mmGame::OnScreenOpened() {
    TGameModule::OnScreenOpened();
    // Must exist before the load, which configures it and builds a board over it.
    mPosition = std::make_unique<T9mmPosition>();
    LoadSavedGame();
    if (!mBoard)
        MakeBoard(mLevelRecord);
    // The level may have come from the save, so the catalogue, the characters and the opening
    // event follow the load.
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mLevelRecord.level, k9mmTeachingBase));
    BuildCharacters();
    GetVOM()->SetVOMFlag(mLevelRecord.firstOption);
    PostOpeningEvent(mPosition->GetSideToMove());
}

// The board is destroyed while the position it refers to still stands. mPlayPane is cleared only
// after the base has closed, so GetInputController still answers during that call.
void T9mmGame::OnScreenClosing() {
    if (mPlayPane)
        mPlayPane->SetBoard(nullptr);
    mBoard.reset();
    mAdviceToPlayPane.reset();
    mAdvisor.reset();
    mPosition.reset();
    TGameModule::OnScreenClosing();
    mPlayPane = nullptr;
}

void T9mmGame::ShowOptionsPanel() {
    auto* panel = new T9mmOptionsPanel(this, mPlayPane, mLevelRecord); // owned by the pane tree
    panel->Present();
}

void T9mmGame::StartNewGame() {
    LoadAndSetCursor(kThinkingCursorId);
    PrepareNewGame();
    if (mPlayPane) {
        // The scene is rebuilt only when the pane finds that the record calls for another one;
        // otherwise emptying the lost piles is enough.
        if (mPlayPane->NeedsNewScene(mLevelRecord))
            mPlayPane->CreateScene(mLevelRecord);
        else
            mPlayPane->ClearLostPiles();
    }
    GreetNewGame();
    LoadAndSetCursor(kArrowCursorId);
}

// Copies the chosen fields one by one, with the result bits cut to kLevelResultMask. With
// twoPlayer set, MakeAdvisor leaves no coach and the closing ConnectAdvisor returns at once.
void T9mmGame::ApplyOptions(const TLevelRecord& record) {
    mLevelRecord.level = record.level;
    mLevelRecord.firstOption = record.firstOption;
    mLevelRecord.twoPlayer = record.twoPlayer;
    mLevelRecord.gameOption = record.gameOption;
    mLevelRecord.resultBits = uint16_t(record.resultBits & kLevelResultMask);
    SetStartState(kStartStatePending);
    SetVideoCatalogue(std::make_unique<TVideoCatalogue>(mLevelRecord.level, k9mmTeachingBase));
    MakeAdvisor();
    if (mBoard)
        mBoard->Restart(mLevelRecord);
    mPosition->Configure(T9mmRulesConfig(k9mmMenPerSide, mLevelRecord.gameOption));
    // Restart gave the board a fresh teacher, so the link that MakeAdvisor made to the old one has
    // to be made again.
    ConnectAdvisor();
}

// The order and widths of the fields must match Read9mmModuleHeader. The options are written even
// when the board is not, so a player who declines to save the game still keeps the level and
// choices.
void T9mmGame::SaveModuleData(TGameStreamWriter& writer) {
    writer.WriteWord(k9mmModuleDataFormat);
    writer.WriteLong(int32_t(k9mmModuleCode));
    writer.WriteShort(int16_t(mLevelRecord.firstOption));
    writer.WriteShort(int16_t(mLevelRecord.gameOption));
    writer.WriteShort(int16_t(mLevelRecord.twoPlayer));
    writer.WriteWord(uint16_t(mLevelRecord.level));
    writer.WriteWord(mLevelRecord.resultBits);
    const bool withBoard = SaveAnswer() == kSaveAnswerSave && mBoard;
    writer.WriteShort(withBoard ? 1 : 0);
    if (withBoard)
        mBoard->SaveBoard(writer);
}

T9mmModuleHeader Read9mmModuleHeader(TGameStreamReader& reader, const TLevelRecord& current, int16_t maxLevel) {
    const uint16_t format = reader.ReadWord();
    if (format != k9mmModuleDataFormat)
        throw CNotSupportedException();
    reader.ReadLong(); // the module code
    T9mmModuleHeader header;
    header.record = current;
    header.record.firstOption = reader.ReadShort();
    header.record.gameOption = reader.ReadShort();
    header.record.twoPlayer = reader.ReadShort();
    const uint16_t level = reader.ReadWord();
    header.record.resultBits = reader.ReadWord();
    header.hasBoard = reader.ReadShort();
    // The level is compared unsigned, before narrowing: with a maximum of 10, both 0 and 11 are
    // refused, and a stored 65535 is refused as too large instead of becoming -1.
    if (level < 1 || level > uint16_t(maxLevel))
        reader.Refuse("level " + std::to_string(level));
    header.record.level = int16_t(level);
    return header;
}

// The header is read into a local, so an error there leaves the current record untouched. A
// has-board value other than 1 counts as no board, but the options are still taken over.
void T9mmGame::LoadModuleData(TGameStreamReader& reader) {
    const T9mmModuleHeader header = Read9mmModuleHeader(reader, mLevelRecord, GetMaxLevel());
    if (header.hasBoard == 1) {
        // The flying rule has to be in force before LoadBoard replays the moves.
        mPosition->Configure(T9mmRulesConfig(k9mmMenPerSide, header.record.gameOption));
        const TLevelRecord before = mLevelRecord;
        try {
            // Set ahead of MakeAdvisor, which reads the two-player flag from mLevelRecord.
            mLevelRecord = header.record;
            MakeAdvisor();
            MakeBoard(header.record);
            mBoard->LoadBoard(reader);
        } catch (...) {
            // Nothing made for a damaged save survives it.
            mLevelRecord = before;
            DiscardLoadedGame();
            throw;
        }
    }
    mLevelRecord = header.record;
    mHasBoard = header.hasBoard == 1 ? 1 : 0;
}

// Drops things in the same order as closing, but keeps the position and resets it to the default
// rules, because the next board is built over it.
void T9mmGame::DiscardLoadedGame() {
    if (mPlayPane)
        mPlayPane->SetBoard(nullptr);
    mBoard.reset();
    mAdviceToPlayPane.reset();
    mAdvisor.reset();
    mHasBoard = 0;
    if (mPosition)
        mPosition->Configure(T9mmRulesConfig());
}

// Picks the pair by level: 9 and up, 6 to 8, and the rest. Level 8 fails the first test and gets
// the Albatross and the Viking; level 5 fails both and is the band where the Albatross starts at a
// place of its own, (-5, 105).
void T9mmGame::ListCharacters(TCharacterPlacements& wanted) {
    wanted.clear();
    const int16_t level = mLevelRecord.level;
    if (level >= 9) {
        wanted[k9mmFace] = {13016, 1, 1, kOffScreen, kOffScreen};
        wanted[k9mmWooden] = {14010, 1, 1, kOffScreen, kOffScreen};
    } else if (level >= 6) {
        wanted[k9mmAlbatross] = {12002, 1, 7, kOffScreen, kOffScreen};
        wanted[k9mmViking] = {10004, 1, 7, kOffScreen, kOffScreen};
    } else {
        wanted[k9mmAlbatross] = {12002, 1, 7, -5, 105};
        wanted[k9mmMaiden] = {11021, 2, 7, kOffScreen, kOffScreen};
    }
}

std::unique_ptr<CVIN> T9mmGame::CreateCharacter(int32_t type) {
    std::unique_ptr<CVIN> made = MakeCharacterVIN(type, WorldTaskLists().entities, int16_t(GetLevel()), 0);
    // A type that MakeCharacterVIN does not make is left to the base class.
    return made ? std::move(made) : TGameModule::CreateCharacter(type);
}
