/*
 * Runs one game screen from activation to leaving: it builds the layers and characters, loads and
 * saves the game, keeps level results, asks about saving and plays full-screen movies over the
 * board. Opening the screen creates the CVOM and the layers that BuildCharacters needs, and
 * closing it takes the characters away before the CVOM. Leaving goes through PromptToSave, reached
 * from CanLeave or RequestLeave, and mAskBeforeLeaving keeps the question from coming twice.
 * Movies end through a posted message when the pane itself asks, because StopMovie deletes that
 * pane. Two file-level globals hold the active module and a replaceable prompt runner.
 */
#include "framework/GameModule.h"
#include "platform/base/TestChannel.h"

#include <utility>

#include "engine/animation/PackCache.h"
#include "engine/foundation/Picture.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/stage/App.h"
#include "engine/stage/Layer.h"
#include "engine/stage/ModalPane.h"
#include "entities/EnumIds.h"
#include "entities/EnumNameList.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/Advisor.h"
#include "framework/Board.h"
#include "framework/ButtonBar.h"
#include "framework/CurrentUser.h"
#include "framework/DamagedSave.h"
#include "framework/InputController.h"
#include "framework/SaveGamePrompt.h"
#include "framework/SavedGame.h"
#include "framework/Teacher.h"
#include "framework/VideoCatalogue.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"

namespace {

// Borrowed, never deleted through this pointer. OnBeforeActivate sets it; OnDeactivated and the
// destructor clear it only while it still names their own module.
TGameModule* gCurrentGameModule = nullptr;
// Null means RunDefaultSavePrompt, chosen at the moment PromptToSave asks.
TSavePromptRunner gSavePromptRunner = nullptr;

// The player options of a module movie: the pane takes the movie's size, the movie its colours.
constexpr int32_t kModuleMovieOptions = kAviSizePane | kAviOwnPalette;

const TCursorId kWaitCursor{IDC_WAIT};

// Declared here because PromptToSave needs it before its body at the end of the file.
int32_t RunDefaultSavePrompt(TGameModule& module);

// Tells about a damaged saved game once the screen stands: the error goes through the
// application's report like any other escaping a deferred call.
class TDamagedSaveReport : public TDeferredCall {
public:
    explicit TDamagedSaveReport(const TDamagedSaveException& error) : mError(error) {}
    void Run() override { throw mError; }

private:
    // A copy, since Run comes after the handler that caught the original error has ended.
    TDamagedSaveException mError;
};

// Clears a flag when the scope ends, also by an exception.
class TFlagScope {
public:
    // The scope writes 1 and later 0 rather than restoring the earlier value, so scopes on the
    // same flag must not be nested: the inner one would clear it for the outer.
    explicit TFlagScope(int32_t& flag) : mFlag(flag) { mFlag = 1; }
    ~TFlagScope() { mFlag = 0; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    int32_t& mFlag;
};

// Suspends everything on the board for the scope's life.
class TSuspendScope {
public:
    // A null board is accepted and makes the scope do nothing. The pointer is kept for the
    // destructor, so the board must outlive the scope.
    explicit TSuspendScope(CBoard* board) : mBoard(board) {
        if (mBoard)
            mBoard->SuspendEverything();
    }
    ~TSuspendScope() {
        if (mBoard)
            mBoard->ResumeEverything();
    }
    TSuspendScope(const TSuspendScope&) = delete;
    TSuspendScope& operator=(const TSuspendScope&) = delete;

private:
    CBoard* mBoard;
};

} // namespace

// --- TModuleMoviePane and TMovieStopMessage ---------------------------------------------------

TModuleMoviePane::TModuleMoviePane(TPane* parent, const TRect& rect, TGameModule* owner)
        : TMoviePane(kModuleMoviePaneTag, parent, rect, owner ? owner->Host() : nullptr), mOwner(owner) {}

// A click, like a key press or movie state 1, only posts the stop. Calling StopMovie here would
// delete this pane while its own handler is still running.
int32_t TModuleMoviePane::OnButtonDown(const TMouseEvent&) {
    mOwner->PostStopMovie(0);
    return 1;
}

void TModuleMoviePane::OnKeyDown(const TKeyEvent&) { mOwner->PostStopMovie(0); }

void TModuleMoviePane::OnMovieState(int32_t state) {
    if (state == 1)
        mOwner->PostStopMovie(0);
}

// Clears the module's pointer only if it still names this message. After Run has emptied mModule
// the module is not touched at all, so a newer pending stop is left alone.
TMovieStopMessage::~TMovieStopMessage() {
    if (mModule && mModule->mPendingStop == this)
        mModule->mPendingStop = nullptr;
}

// Both links are cut before StopMovie runs: the destructor then has nothing to undo, and the
// module can already accept another stop message.
void TMovieStopMessage::Run() {
    TGameModule* module = std::exchange(mModule, nullptr);
    if (!module)
        return;
    module->mPendingStop = nullptr;
    module->StopMovie(mArgument);
}

// --- TGameModule: construction and activation -------------------------------------------------

TGameModule* CurrentGameModule() { return gCurrentGameModule; }

// Returns the runner that was installed before, so a caller can put it back afterwards. Null
// restores the default prompt.
TSavePromptRunner SetSavePromptRunner(TSavePromptRunner runner) { return std::exchange(gSavePromptRunner, runner); }

// Only forgets the pointers; a module that is still alive is not deleted.
void ResetGameModuleGlobals() {
    gCurrentGameModule = nullptr;
    gSavePromptRunner = nullptr;
}

// Posts the stop of a playing movie instead of ending it on the spot, so the caller may be running
// inside the movie pane. Does nothing when no module is active.
void StopGameModuleMovies() {
    if (TGameModule* module = gCurrentGameModule)
        module->StopMoviesLater();
}

TGameModule::TGameModule(TViewAdapter* host, uint32_t id) : TModule(host, id) {}

// A stop message still waiting is cancelled first, as it holds a pointer to this module. The
// member is emptied before Cancel, so nothing reached from there finds the old message through it.
TGameModule::~TGameModule() {
    if (TMovieStopMessage* pending = std::exchange(mPendingStop, nullptr))
        pending->Cancel();
    // The screen goes while this part of the module still stands, so that the characters leave
    // the CVOM before it is deleted.
    if (RootPane())
        CloseScreen();
    DeleteCharacters();
    mVOM.reset();
    mVideoCatalogue.reset(); // writes the user's list back
    ReleaseSounds();
    ReleasePictures();
    // Another module may have become current in the meantime, so only an entry that names this one
    // is cleared.
    if (gCurrentGameModule == this)
        gCurrentGameModule = nullptr;
    if (CurrentCharacterModule() == this)
        SetCurrentCharacterModule(nullptr);
}

// The options command suspends the board before the panel is shown, and this method does not
// resume it. Any other command goes to the base class.
int32_t TGameModule::OnCommand(int32_t id, int32_t argument) {
    if (uint32_t(id) == kOptionsPanelCommand) {
        if (CBoard* board = GetBoard())
            board->SuspendEverything();
        ShowOptionsPanel();
        return 1;
    }
    return TModule::OnCommand(id, argument);
}

void TGameModule::OnBeforeActivate() {
    TModule::OnBeforeActivate();
    gCurrentGameModule = this;
    SetCurrentCharacterModule(this);
}

// Asks at most once per departure: after an agreed prompt mAskBeforeLeaving is 0, and the next
// call returns true directly. Movies are stopped before any question is put. With no signed-in
// user there is no folder to save into, so leaving is allowed without asking, while an open modal
// pane refuses it.
bool TGameModule::CanLeave() {
    if (!TModule::CanLeave())
        return false;
    StopMovies(0);
    TCurrentUser* user = CurrentUser();
    if (!user || !user->IsSignedIn() || !mAskBeforeLeaving)
        return true;
    if (gModalPane)
        return false;
    if (!PromptToSave())
        return false;
    mAskBeforeLeaving = 0;
    return true;
}

// The module's own picture and sound handles are dropped before the shared caches are purged; in
// the other order the caches would be cleaned while this module still held its entries.
void TGameModule::OnDeactivated() {
    if (gCurrentGameModule == this)
        gCurrentGameModule = nullptr;
    if (CurrentCharacterModule() == this)
        SetCurrentCharacterModule(nullptr);
    StopAllPoolSounds();
    ReleasePictures();
    ReleaseSounds();
    PurgeUnusedPictures();
    FlushSoundCache();
    ReleaseIdlePacks();
    TModule::OnDeactivated();
}

// The offered extent is ignored; the screen size is fixed.
TExtent TGameModule::GetScreenSize(TExtent) { return {kModuleScreenWidth, kModuleScreenHeight}; }

// The const_cast is needed because GetLevelRecord is not const; nothing is changed through it. A
// missing record counts as 0, a one-player game.
int32_t TGameModule::TwoPlayerOption() const {
    const TLevelRecord* record = const_cast<TGameModule*>(this)->GetLevelRecord();
    return record ? record->twoPlayer : 0;
}

// --- The screen -------------------------------------------------------------------------------

void TGameModule::OnScreenOpened() {
    TModule::OnScreenOpened();
    BuildEnumNameTables(GetGameIndex());
    // The controller comes first because two of the layers and the button bar are constructed with
    // it. The layers are then built from the bottom up, each taking the one beneath it:
    // background, static, animation. The controller is given the top one.
    TInputController* controller = CreateInputController(RootPane());
    mBackgroundLayer = new TBackgroundLayer(nullptr, nullptr);
    mStaticLayer = new TStaticLayer(controller, false, mBackgroundLayer, nullptr);
    mAnimLayer = new TAnimLayer(controller, true, mStaticLayer, nullptr);
    controller->AttachLayers(mAnimLayer);
    new TButtonBar(controller, this, GetButtonPictureBase()); // a child of the controller
    mVOM = std::make_unique<CVOM>(WorldTaskLists().events);
}

// The characters were attached to the CVOM and the animation layer, so they go while both still
// exist.
void TGameModule::OnScreenClosing() {
    DeleteCharacters();
    TModule::OnScreenClosing();
    mVOM.reset();
    // The layers go with the input controller when the root pane is deleted.
    mBackgroundLayer = nullptr;
    mStaticLayer = nullptr;
    mAnimLayer = nullptr;
}

void TGameModule::OnActivated() {
    if (TInputController* controller = GetInputController())
        controller->UpdateNow();
    TModule::OnActivated();
}

// Shows or hides the controller's children one by one and leaves the controller's own visibility
// as it is.
void TGameModule::ShowControllerPanes(bool flag) {
    TInputController* controller = GetInputController();
    if (!controller)
        return;
    for (int32_t i = 0; i < controller->ChildCount(); ++i)
        controller->ChildAtIndex(i)->Show(flag, false);
}

// Null before the screen has a controller or when no child carries the tag. The static_cast relies
// on kButtonBarTag being carried by a TButtonBar only.
TButtonBar* TGameModule::FindButtonBar() {
    TInputController* controller = GetInputController();
    return controller ? static_cast<TButtonBar*>(controller->FindByTag(kButtonBarTag)) : nullptr;
}

// Takes ownership; a catalogue held before is destroyed by the assignment.
void TGameModule::SetVideoCatalogue(std::unique_ptr<TVideoCatalogue> catalogue) { mVideoCatalogue = std::move(catalogue); }

// --- Characters -------------------------------------------------------------------------------

void TGameModule::BuildCharacters() {
    // UpdateCharacters strikes from the list whatever is already on the stage, so the loop below
    // creates only the rest. With characters 1 and 2 present and 2 and 3 wanted, 1 is deleted, 2
    // is kept and moved, and 3 is created and attached.
    TCharacterPlacements wanted;
    ListCharacters(wanted);
    UpdateCharacters(wanted);
    for (const auto& [type, place] : wanted) {
        std::unique_ptr<CVIN> vin = CreateCharacter(type);
        vin->Attach(mVOM.get(), mAnimLayer, place.animId, place.pose, place.allowedPoseMask, place.x, place.y);
        mCharacters[type] = std::move(vin);
    }
}

// Consumes its argument: on return it holds only the types that still have to be created. A kept
// character receives the current level and its new x and y, but not the animation, pose or pose
// mask of its placement.
void TGameModule::UpdateCharacters(TCharacterPlacements& wanted) {
    for (auto it = mCharacters.begin(); it != mCharacters.end();) {
        auto place = wanted.find(it->first);
        if (place != wanted.end()) {
            it->second->ChangeLevel(int16_t(GetLevel()), place->second.x, place->second.y);
            wanted.erase(place);
            ++it;
        } else {
            // erase returns the next iterator; incrementing the erased one would be undefined
            // behaviour.
            it = mCharacters.erase(it);
        }
    }
}

std::unique_ptr<CVIN> TGameModule::CreateCharacter(int32_t type) {
    return std::make_unique<CVIN>(type, WorldTaskLists().entities, int16_t(GetLevel()), GetGameIndex());
}

// The pointer is borrowed and dies when the character is dropped by UpdateCharacters or
// DeleteCharacters. Null when the type is not on the stage.
CVIN* TGameModule::FindCharacter(int32_t type) const {
    auto it = mCharacters.find(type);
    return it == mCharacters.end() ? nullptr : it->second.get();
}

void TGameModule::DeleteCharacters() {
    // One at a time, so that a VIN's destructor never sees the map half torn down.
    while (!mCharacters.empty())
        mCharacters.erase(mCharacters.begin());
}

// --- Pictures and sounds ----------------------------------------------------------------------

void TGameModule::RegisterPicture(int32_t pictureId) { mPictures.push_back(std::make_unique<TPictureRef>(pictureId)); }

// Duplicates are not looked for: registering an id twice keeps two handles until ReleaseSounds.
void TGameModule::RegisterSound(int32_t soundId) { mSounds.push_back(std::make_unique<TSoundHandle>(soundId)); }

// Can be called repeatedly, since the references stay registered. StopMovie relies on this to
// bring the pictures back after UnloadAllPictures.
void TGameModule::PreloadPictures() {
    for (const auto& picture : mPictures)
        picture->Preload();
}

void TGameModule::PreloadSounds() {
    for (const auto& sound : mSounds)
        sound->Preload();
}

void TGameModule::ReleasePictures() { mPictures.clear(); }

void TGameModule::ReleaseSounds() { mSounds.clear(); }

// --- Levels -----------------------------------------------------------------------------------

int32_t TGameModule::GetLevel() { return uint16_t(GetLevelRecord()->level); }

// Like the other level methods here, this needs a level record and dereferences it unchecked,
// unlike TwoPlayerOption.
int32_t TGameModule::GetFirstOption() { return GetLevelRecord()->firstOption; }

// Returns 1 when this result completed the level, in which case the record has already been
// advanced, and 0 otherwise. The result must be recorded first because the completeness check
// reads the same record.
int32_t TGameModule::RecordGameResult(int32_t result) {
    RecordResultBits(*GetLevelRecord(), result, GetMaxLevel());
    if (IsLevelComplete()) {
        AdvanceLevel();
        return 1;
    }
    return 0;
}

// The leading :: reaches the free function; without it the member of the same name would hide it.
// The next two methods do the same.
void TGameModule::DropLatestResult() { ::DropLatestResult(*GetLevelRecord()); }

int32_t TGameModule::IsLevelComplete() { return ::IsLevelComplete(*GetLevelRecord(), GetMaxLevel()); }

void TGameModule::AdvanceLevel() { ::AdvanceLevel(*GetLevelRecord()); }

// Copies the whole record, then keeps only the result bits inside kLevelResultMask. The CVOM
// exists only while the screen is open, so before that just the record changes.
void TGameModule::ApplyOptions(const TLevelRecord& record) {
    TLevelRecord& own = *GetLevelRecord();
    own = record;
    own.resultBits = uint16_t(record.resultBits & kLevelResultMask);
    if (mVOM)
        mVOM->SetVOMFlag(own.firstOption);
}

// --- The saved game ---------------------------------------------------------------------------

void TGameModule::LoadModuleData(TGameStreamReader&) {}

// The default adds nothing; SaveGame calls it for the module's part of the file, as ReadGame calls
// LoadModuleData.
void TGameModule::SaveModuleData(TGameStreamWriter&) {}

// Without a teacher nothing happens, not even a change of start state. With no game in progress
// the options command is left with the board.
void TGameModule::PostOpeningEvent(int32_t sideToMove) {
    CBoard* board = GetBoard();
    TTeacher* teacher = board ? board->mTeacher : nullptr;
    if (!teacher)
        return;
    if (!board->IsGameInProgress()) {
        teacher->PostEvent(kEMNoGame, kEventClassGame);
        board->mDeferredCommand = kBoardCommandOptions;
        SetStartState(kStartStateNoGame);
        return;
    }
    platform::TestSay("ready %s", GetName().c_str()); // a game resumed as it was left
    const TLevelRecord* record = GetLevelRecord();
    // With two players, side 1 is player 1 and any other value player 2. Against the computer, a
    // side to move of 0 counts as the user's turn: with the computer on side 2, a value of 2 posts
    // kEMOppTurn, while 1 and 0 post kEMUserTurn.
    if (record && record->twoPlayer)
        teacher->PostEvent(sideToMove == 1 ? kEM2PPlayer1Turn : kEM2PPlayer2Turn, kEventClassGame);
    else
        teacher->PostEvent(sideToMove != 0 && sideToMove == board->mComputerSide ? kEMOppTurn : kEMUserTurn, kEventClassGame);
}

// The CVOM is flushed before it gets the flag for the new game, and the characters are built last,
// when the board has its level. BuildCharacters attaches to the CVOM and the animation layer, so
// the screen must be open.
void TGameModule::PrepareNewGame() {
    const TLevelRecord* record = GetLevelRecord();
    CBoard* board = GetBoard();
    if (board && record)
        board->ChangeLevel(record->level, 0, 0);
    if (CVOM* manager = GetVOM()) {
        manager->Flush();
        if (record)
            manager->SetVOMFlag(record->firstOption);
    }
    BuildCharacters();
}

void TGameModule::GreetNewGame() {
    CBoard* board = GetBoard();
    const TLevelRecord* record = GetLevelRecord();
    if (TTeacher* teacher = board ? board->mTeacher : nullptr) {
        if (record && record->twoPlayer)
            teacher->PostEvent(kCM2PTurnCompletePlayer2, kEventClassSpecial);
        else
            teacher->PostEvent(kSGGreeting, kEventClassGame);
    }
    // Set even when there is no teacher to greet, so the module still counts as playing.
    SetStartState(kStartStatePlaying);
}

void TGameModule::SetStartState(int32_t state) {
    mStartState = state;
    if (state == kStartStatePlaying)
        platform::TestSay("ready %s", GetName().c_str());
}

// An empty result means there is nowhere to save: no user, nobody signed in, or no folder.
// LoadGame and SaveGame both take it as a reason to return quietly.
std::string TGameModule::SavedGamePath(const std::string& fileName) const {
    TCurrentUser* user = CurrentUser();
    if (!user || !user->IsSignedIn())
        return {};
    const std::string folder = user->GetCurrentUserFolder();
    if (folder.empty())
        return {};
    return folder + "\\" + fileName;
}

// A missing path or file is not an error; the game just stays as it is. Damaged content is
// rethrown as TDamagedSaveException, built with the path and the result of setting the file aside.
// Other errors pass through unchanged.
void TGameModule::LoadGame(const std::string& fileName) {
    const std::string path = SavedGamePath(fileName);
    if (path.empty() || !platform::FileExists(path))
        return;
    try {
        CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        TGameFileReader reader(file);
        ReadGame(reader);
    } catch (const CNotSupportedException&) {
        // Another version: the screen opens as a new game and the file stays.
    } catch (const CException& error) {
        // The file is closed here; damaged bytes go out of the game's way, and the error says so.
        if (!IsDamagedSaveContent(error))
            throw;
        throw TDamagedSaveException(error, path, SetDamagedSaveAside(path));
    }
}

void TGameModule::ReadGame(TGameStreamReader& reader) {
    // The module data may make the advisor (a one-player game); the counts go to whichever
    // advisor exists once the module data is read.
    LoadGameStream(
        reader,
        [this](TGameStreamReader& r) {
            // The flag is up only while the module's own data is read, and comes down even if
            // reading throws.
            TFlagScope loading(mLoading);
            LoadModuleData(r);
        },
        CurrentGameAdvisor);
}

void TGameModule::LoadSavedGame() {
    TLevelRecord* record = GetLevelRecord();
    // Loading may overwrite the record before the damage is noticed, so a copy is taken to put
    // back. Without a record the copy is an unused default.
    const TLevelRecord before = record ? *record : TLevelRecord{};
    try {
        LoadGame(GetSaveFileName());
    } catch (const TDamagedSaveException& error) {
        platform::DebugPrint("TGameModule: %s", error.what());
        if (record)
            *record = before;
        // The half-loaded game is dropped now, but the message is posted, so it appears after this
        // call has returned.
        DiscardLoadedGame();
        (new TDamagedSaveReport(error))->Post();
    }
}

// The creator and type arguments are ignored. A failed save does not throw a file error to the
// caller: CFileException is caught ahead of its base class CException and turned into a message.
void TGameModule::SaveGame(uint32_t, uint32_t, const std::string& fileName) {
    const std::string path = SavedGamePath(fileName);
    if (path.empty())
        return;
    try {
        // Written whole under a temporary name and renamed over the old save, so a failure
        // leaves the previous save as it was.
        SaveGameFile(
            path, [this](TGameStreamWriter& writer) { SaveModuleData(writer); }, CurrentGameAdvisor());
    } catch (const CFileException& error) {
        ReportSaveError(error);
    } catch (const CException&) {}
}

void TGameModule::ReportSaveError(const CFileException& error) {
    // The general text stands unless the cause is one of those below. With no current scene
    // nothing is shown.
    const char* text = "Can't save the game: there was an error writing it out.";
    switch (error.m_cause) {
    case kSaveCauseDiskFull:
    case kSaveCauseDirectoryFull: text = "Can't save the game: the disk is full."; break;
    case kSaveCauseLockViolation: text = "Can't save the game: the disk is write protected."; break;
    default: break;
    }
    if (gCurrentScene)
        gCurrentScene->ShowMessage(text);
}

// --- Leaving ----------------------------------------------------------------------------------

int32_t TGameModule::PromptToSave() {
    if (gModalPane)
        return 0;
    CBoard* board = GetBoard();
    // Holds the board suspended through the question and the save, and resumes it on each return
    // path.
    TSuspendScope suspended(board);
    if (board && board->IsGameInProgress()) {
        TSavePromptRunner runner = gSavePromptRunner ? gSavePromptRunner : RunDefaultSavePrompt;
        int32_t answer = runner(*this);
        // Created after the runner returns, so the wait cursor covers the repaint and the save,
        // not the question itself.
        TCursorScope wait(kWaitCursor);
        if (TInputController* controller = GetInputController())
            controller->RepaintNow();
        // The runner's raw answers 1 and 2 are translated to the named constants; other values
        // pass on to the range check.
        if (answer == 1)
            answer = kSaveAnswerSave;
        else if (answer == 2)
            answer = kSaveAnswerStay;
        // Anything else (the modal loop could not run) keeps the child on the screen.
        if (answer < kSaveAnswerLeave || answer > kSaveAnswerStay)
            answer = kSaveAnswerStay;
        // Stored before SaveGame runs. Every answer except staying reaches SaveGame, which does
        // not receive the answer as an argument.
        mSaveAnswer = answer;
        if (answer == kSaveAnswerStay)
            return 0;
        SaveGame(kSavedGameCreator, kSavedGameType, GetSaveFileName());
        return 1;
    }
    TCursorScope wait(kWaitCursor);
    SaveGame(kSavedGameCreator, kSavedGameType, GetSaveFileName());
    return 1;
}

// Does not run the command: it is left in the board's mDeferredCommand. Clearing mAskBeforeLeaving
// makes a later CanLeave agree without a second prompt.
void TGameModule::RequestLeave(int32_t command) {
    if (!PromptToSave())
        return;
    mAskBeforeLeaving = 0;
    if (CBoard* board = GetBoard()) {
        board->mLeavePending = 1;
        board->PostGameStateEvent();
        board->mDeferredCommand = command;
    }
    mStartState = kStartStatePending;
}

// --- Movies -----------------------------------------------------------------------------------

void TGameModule::PlayMovie(int32_t movieId) {
    if (mMoviePlaying || movieId == 0)
        return;
    TCursorScope wait(kWaitCursor);
    CBoard* board = GetBoard();
    TInputController* controller = GetInputController();
    // Raised before the pane is built, so a second request arriving during the setup is turned
    // away.
    mMoviePlaying = 1;
    if (board)
        board->SuspendEverything();
    try {
        TPane* root = RootPane();
        const TRect area = root ? TRect(0, 0, root->GetSize().x, root->GetSize().y) : TRect(0, 0, 0, 0);
        mMoviePane = new TModuleMoviePane(root, area, this);
        mMoviePane->SetPlayer(new TPaneAviPlayer(movieId, mMoviePane, kModuleMovieOptions));
        if (controller)
            controller->Show(false, false);
        UnloadAllPictures();
        mMoviePane->StartMovie();
    } catch (...) {
        // Nothing of the attempt stays: the screen comes back as it was and plays on.
        mMoviePlaying = 0;
        // The member is emptied before the delete, so it never points at a pane being destroyed.
        delete std::exchange(mMoviePane, nullptr);
        if (controller)
            controller->Show(true, true);
        PreloadPictures();
        if (board)
            board->ResumeEverything();
        throw;
    }
}

void TGameModule::StopMovie(int32_t) {
    if (!mMoviePlaying)
        return;
    TCursorScope wait(kWaitCursor);
    // Cleared before the pane is stopped, so a state 1 reported during the stop finds
    // PostStopMovie with nothing to do, and a nested StopMovie returns at once.
    mMoviePlaying = 0;
    TModuleMoviePane* pane = std::exchange(mMoviePane, nullptr);
    if (pane)
        pane->StopMovie();
    if (CBoard* board = GetBoard())
        board->ResumeEverything();
    delete pane;
    TInputController* controller = GetInputController();
    if (controller)
        controller->Show(true, true);
    // Everything is unloaded and then preloaded again before the layers are invalidated, so the
    // final repaint draws with the module's pictures back in place.
    UnloadAllPictures();
    PreloadPictures();
    PreloadSounds();
    if (controller) {
        controller->InvalidateLayers();
        controller->RepaintNow();
    }
}

// At most one stop waits at a time; further clicks or keys are ignored until the message has run
// or been destroyed.
void TGameModule::PostStopMovie(int32_t argument) {
    if (!mMoviePlaying || mPendingStop)
        return;
    mPendingStop = new TMovieStopMessage(this, argument);
    mPendingStop->Post();
}

void TGameModule::StopMoviesLater() { StopMoviesImpl(0, false); }

void TGameModule::StopMovies(int32_t argument) { StopMoviesImpl(argument, true); }

// Shared by both stop methods: now ends the movie before returning, otherwise a message is posted.
// The video pane is a separate matter, stopped at once in either case when the board has a prompt
// request.
void TGameModule::StopMoviesImpl(int32_t argument, bool now) {
    CBoard* board = GetBoard();
    if (!board)
        return;
    if (mMoviePlaying) {
        if (now)
            StopMovie(argument);
        else
            PostStopMovie(argument);
    }
    if (board->mPromptRequest != kNoPromptRequest)
        if (TInputController* controller = GetInputController())
            controller->StopVideoPane();
}

// --- The save prompt --------------------------------------------------------------------------

namespace {
// The prompt used when no other runner is installed; it runs over the module's input controller.
int32_t RunDefaultSavePrompt(TGameModule& module) { return RunSaveGamePrompt(module, module.GetInputController()); }
} // namespace
