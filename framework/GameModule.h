#pragma once
// The common base of the three game screens. It builds the play screen (input controller, three
// layers, button bar, the screen's event manager CVOM), keeps the characters by type, plays the
// rules movies, loads and saves the game in the signed-in user's folder, records results for
// level progression and asks whether a game in progress is to be saved when the child leaves.
// Each game derives its module and fills the pure operations.
//
// Lifecycle (the world drives it): OnBeforeActivate (this becomes the current game module) →
// the screen opens → OnScreenOpened → OnActivated; leaving: CanLeave → OnDeactivated → the screen
// closes (OnScreenClosing: characters deleted before the CVOM) → the world deletes the module.
//
// Saving and loading
// - Nothing is read or written while nobody is signed in or the user has no folder; the process's
//   current folder is never used.
// - SaveGame writes the whole file or nothing (a temporary file renamed over the old one): a failed
//   save shows its message (ReportSaveError) and keeps the previous save. Nothing is thrown on.
// - LoadGame: a missing file does nothing; a version word other than 100 keeps the file and ends
//   quietly; damaged content (not a saved game, a file cut short, a field the game refuses, a
//   current player other than 1 or 2) takes the file out of the game's way, kept aside under the
//   same name with ".BAD" for its extension, numbered when earlier ones are there (DamagedSave.h),
//   and throws TDamagedSaveException; memory, resource and access errors keep the file and pass on.
// - LoadSavedGame (every game's screen opening): a damaged saved game is not an obstacle to
//   playing. What its reading made is discarded, the level record goes back to what it was, the
//   screen opens as on a first visit, and once the screen stands the application shows the
//   damaged save's message: that the saved game could not be read, why, and where it was put.
//
// Main thread only. Movie stops asked for from inside the movie pane's own handlers are posted
// (TMovieStopMessage) and run from the message loop; a module deleted with one pending cancels it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/Video.h"
#include "engine/stage/DeferredCall.h"
#include "entities/CharacterGameState.h"
#include "framework/LevelRecord.h"
#include "framework/Module.h"
#include "platform/base/Seam.h"

class CBoard;
class CFileException;
class CVIN;
class CVOM;
class TAnimLayer;
class TBackgroundLayer;
class TButtonBar;
class TGameStreamReader;
class TGameStreamWriter;
class TInputController;
class TPictureRef;
class TSoundHandle;
class TStaticLayer;
class TVideoCatalogue;

// The save prompt's answers (the commands of its buttons) and the save answer's values.
inline constexpr int32_t kSaveAnswerLeave = 101; // leave; only the module data is saved
inline constexpr int32_t kSaveAnswerSave = 102;  // leave; the board is saved too
inline constexpr int32_t kSaveAnswerStay = 103;  // stay; nothing saved

// The start state: in play; a restart or leave is pending; the screen opened with no game.
inline constexpr int32_t kStartStatePlaying = 0;
inline constexpr int32_t kStartStatePending = 1;
inline constexpr int32_t kStartStateNoGame = 2;

// The options panel command a board posts to the module.
inline constexpr uint32_t kOptionsPanelCommand = 'OSDC';

// The saved game's creator and type, passed to the file and not stored.
inline constexpr uint32_t kSavedGameCreator = 'kstr';
inline constexpr uint32_t kSavedGameType = 'TGam';

// The file exception causes ReportSaveError tells apart.
inline constexpr int32_t kSaveCauseDirectoryFull = 8;
inline constexpr int32_t kSaveCauseLockViolation = 12;
inline constexpr int32_t kSaveCauseDiskFull = 13;

// Where a character stands on the screen.
struct TCharacterPlacement {
    int32_t animId = 0;
    int32_t pose = 0;
    uint32_t allowedPoseMask = 0;
    int32_t x = 0;
    int32_t y = 0;
};
// Character type → placement.
using TCharacterPlacements = std::map<int32_t, TCharacterPlacement>;

class TGameModule;

// The pane a module's movie plays in ('Moov', over the root pane). A click on it, a key press on it
// and the end of its movie each post the module's stop and count as handled.
class TModuleMoviePane : public TMoviePane {
public:
    TModuleMoviePane(TPane* parent, const TRect& rect, TGameModule* owner);
    int32_t OnButtonDown(const TMouseEvent& event) override;
    void OnKeyDown(const TKeyEvent& event) override;
    // State 1 (the movie ended) posts the stop.
    void OnMovieState(int32_t state) override;
    TGameModule* Owner() const { return mOwner; }

private:
    TGameModule* mOwner;
};

inline constexpr uint32_t kModuleMoviePaneTag = 'Moov';

// A movie stop run from the message loop, so the pane is never deleted inside its own handler. A
// module going away first cancels its pending stop (the message then does nothing when it runs).
class TMovieStopMessage : public TDeferredCall {
public:
    TMovieStopMessage(TGameModule* module, int32_t argument) : mModule(module), mArgument(argument) {}
    // Tells the module it is no longer pending.
    ~TMovieStopMessage() override;
    // The module's StopMovie(argument), unless cancelled.
    void Run() override;
    void Cancel() { mModule = nullptr; }
    bool IsCancelled() const { return mModule == nullptr; }

private:
    TGameModule* mModule; // not owned; null once cancelled
    int32_t mArgument;
};

class TGameModule : public TModule, public TCharacterModuleLink {
public:
    // Save answer 103, start state 0, asks before leaving; no movie, no CVOM, no catalogue. The
    // game's constructor then sets its movie ids, level record and own fields.
    TGameModule(TViewAdapter* host, uint32_t id);
    // Cancels a pending movie stop, writes the video catalogue back and deletes it, releases the
    // sounds, pictures and characters; clears the current game module when it names this one.
    ~TGameModule() override;

    // 'OSDC': suspends everything on the current board and shows the options panel (handled);
    // every other command goes to the base.
    int32_t OnCommand(int32_t id, int32_t argument) override;
    // The module's base activation, then this becomes the current game module (and the characters'
    // open module).
    void OnBeforeActivate() override;
    // The base answer; then the movies stop at once; 1 with nobody signed in or when the child has
    // already agreed to leave; 0 while a modal pane is open; otherwise the save prompt decides.
    bool CanLeave() override;
    // In order: the current game module cleared (when it names this one); the pool's sounds
    // stopped; pictures and sounds released; unused pictures purged; the sound cache flushed; idle
    // packs released; the module's base deactivation.
    void OnDeactivated() override;
    // The activity's opening; the enum-name tables for the game; the input controller; background,
    // static and anim layers; the button bar; the CVOM in the world's event list. The games go on
    // from here (rules, LoadGame, board, catalogue, BuildCharacters, first option, opening event).
    void OnScreenOpened() override;
    // Every character deleted, the activity's closing, then the CVOM deleted. The games delete
    // their rules, board and advisor before calling this.
    void OnScreenClosing() override;
    // The controller's layers brought up to date at once, then the base.
    void OnActivated() override;
    // A game screen is 640 by 480 whatever the client's size.
    TExtent GetScreenSize(TExtent clientSize) override;

    // The characters' view of the options: the level record's two-player flag.
    int32_t TwoPlayerOption() const override;

    // Saved game. LoadGame and SaveGame take a file name in the user's folder (see the header).
    virtual void LoadGame(const std::string& fileName);
    // What LoadGame reads once the file is open, from any stream: the module data, then the counts
    // into whichever advisor exists. Errors are the reader's and the game's own; nothing is set aside.
    void ReadGame(TGameStreamReader& reader);
    // LoadGame(GetSaveFileName()) as the screen opens; a damaged file starts the screen afresh
    // (see the header). Errors other than damaged content go on to the caller.
    void LoadSavedGame();
    virtual void SaveGame(uint32_t creator, uint32_t type, const std::string& fileName);
    virtual void PlayRulesMovie() { PlayMovie(mRulesMovieId); }
    virtual void PlaySecondMovie() { PlayMovie(mSecondMovieId); }
    // The game's options panel; the board's deferred command 6 and the bar reach it.
    virtual void ShowOptionsPanel() = 0;

    // Movies. PlayMovie does nothing while one plays or for id 0; a player that cannot be made or
    // started undoes the steps taken (flag, pane, controller, resume) and passes the error on.
    virtual void PlayMovie(int32_t movieId);
    // Posts the stop when a movie plays; stops the controller's real-world video pane when the
    // board has a video requested. Nothing without a current board.
    virtual void StopMoviesLater();
    // Nothing when no movie plays; else stops it, resumes the board, deletes the pane, shows the
    // controller and reloads the pictures and sounds.
    virtual void StopMovie(int32_t argument);
    // As StopMoviesLater with the stop made at once.
    virtual void StopMovies(int32_t argument);

    // The level record.
    virtual int32_t GetLevel();
    virtual int32_t GetFirstOption();

    virtual CBoard* GetBoard() = 0;
    virtual TInputController* GetInputController() = 0;
    virtual void StartNewGame() = 0;
    virtual TLevelRecord* GetLevelRecord() = 0;
    virtual int16_t GetMaxLevel() = 0;
    // 0 Nine Men's Morris, 1 Mancala, 2 Gomoku.
    virtual int32_t GetGameIndex() = 0;
    // 16000, 23000, 30000.
    virtual int32_t GetButtonPictureBase() = 0;
    virtual int32_t GetMoviePromptBase() = 0;
    // 9000, 23200, 30200: the 'teb ' rule tables and the 'blb ' video list.
    virtual int32_t GetTeachingTableBase() = 0;

    // Levels (LevelRecord.h), on the record GetLevelRecord answers.
    virtual int32_t RecordGameResult(int32_t result);
    virtual void DropLatestResult();
    virtual int32_t IsLevelComplete();
    virtual void AdvanceLevel();
    // The options panel's confirmed record: stored with the result bits masked to the history (the
    // just-advanced flag cleared); the games override it to restart or reconfigure.
    virtual void ApplyOptions(const TLevelRecord& record);

    // The game's input controller over the root pane; the module does not own it (the pane tree
    // does).
    virtual TInputController* CreateInputController(TPane* rootPane) = 0;
    // "TSQ9mm.SAV", "TSQMan.SAV", "TSQGom.SAV".
    virtual std::string GetSaveFileName() = 0;
    // The game's part of the saved game; nothing here. The save answer tells whether the board is
    // written (102) or only the module data (101, 103).
    virtual void LoadModuleData(TGameStreamReader& reader);
    virtual void SaveModuleData(TGameStreamWriter& writer);
    // Undoes whatever a failed reading of the saved game made (board, advisor, the position's
    // moves), so the screen stands as before the reading; the level record is already back.
    // Nothing here.
    virtual void DiscardLoadedGame() {}
    // The characters the current level wants: type → placement.
    virtual void ListCharacters(TCharacterPlacements& wanted) = 0;
    // Characters of a wanted type stay (new level and place; the type leaves `wanted`); the others
    // are deleted.
    virtual void UpdateCharacters(TCharacterPlacements& wanted);
    // ListCharacters, UpdateCharacters, then a VIN made, attached and entered for every type left.
    virtual void BuildCharacters();
    // A plain CVIN of the type in the world's entity list, at the current level and game.
    virtual std::unique_ptr<CVIN> CreateCharacter(int32_t type);
    // Show(flag, false) on every child pane of the input controller.
    virtual void ShowControllerPanes(bool flag);

    // The controller's child pane of type 'BtnB', or null.
    TButtonBar* FindButtonBar();
    TVideoCatalogue* GetVideoCatalogue() const { return mVideoCatalogue.get(); }
    void SetVideoCatalogue(std::unique_ptr<TVideoCatalogue> catalogue);

    // The pictures and sounds the game's scenes use, loaded before play and released on leaving.
    void RegisterPicture(int32_t pictureId);
    void RegisterSound(int32_t soundId);
    void PreloadPictures();
    void PreloadSounds();
    void ReleasePictures();
    void ReleaseSounds();

    // 1 when the child may leave, 0 to stay (see the source for the steps).
    int32_t PromptToSave();
    // The Leave button's flow: when the save prompt agrees, the board announces its game state, its
    // deferred command becomes `command` and the start state 1; the switch follows when the
    // screen's CVOM turns idle.
    void RequestLeave(int32_t command);
    // Posts a TMovieStopMessage when a movie plays (at most one is pending).
    void PostStopMovie(int32_t argument);
    // One of the three save messages by the exception's cause, through the scene's message box.
    void ReportSaveError(const CFileException& error);

    // State.
    CVOM* GetVOM() const { return mVOM.get(); }
    TBackgroundLayer* BackgroundLayer() const { return mBackgroundLayer; }
    TStaticLayer* StaticLayer() const { return mStaticLayer; }
    TAnimLayer* AnimLayer() const { return mAnimLayer; }
    CVIN* FindCharacter(int32_t type) const;
    const std::map<int32_t, std::unique_ptr<CVIN>>& Characters() const { return mCharacters; }
    bool IsMoviePlaying() const { return mMoviePlaying != 0; }
    TModuleMoviePane* MoviePane() const { return mMoviePane; }
    bool IsLoading() const { return mLoading != 0; }
    int32_t RulesMovieId() const { return mRulesMovieId; }
    int32_t SecondMovieId() const { return mSecondMovieId; }
    void SetMovieIds(int32_t rules, int32_t second) {
        mRulesMovieId = rules;
        mSecondMovieId = second;
    }
    int32_t SaveAnswer() const { return mSaveAnswer; }
    void SetSaveAnswer(int32_t answer) { mSaveAnswer = answer; }
    int32_t StartState() const { return mStartState; }
    // Playing tells the test channel the screen is ready for the child's input.
    void SetStartState(int32_t state);
    bool AsksBeforeLeaving() const { return mAskBeforeLeaving != 0; }
    void SetAskBeforeLeaving(bool ask) { mAskBeforeLeaving = ask ? 1 : 0; }
    // The user's folder joined with the name; empty when nobody is signed in or there is no
    // folder.
    std::string SavedGamePath(const std::string& fileName) const;
    // The event the board's teacher opens the screen with. No game in progress: kEMNoGame, the
    // options panel as the board's deferred command and the no-game start state. Otherwise, with
    // one player, the computer's turn when it plays `sideToMove` (1 or 2) and else the child's;
    // with two, player 1's turn for side 1 and else player 2's. Nothing without a board or teacher.
    void PostOpeningEvent(int32_t sideToMove);
    // A new game's first steps, from the level record: the board moved to the level, the CVOM
    // flushed and given the first option, the characters built for the level.
    void PrepareNewGame();
    // A new game's last steps: the board's teacher greets (with two players the Special turn
    // complete of player 2, otherwise the greeting event) and the start state becomes playing.
    void GreetNewGame();

private:
    friend class TMovieStopMessage;
    void DeleteCharacters();
    void StopMoviesImpl(int32_t argument, bool now);

    // Owned through the input controller's layer stack; null until the screen opens.
    TBackgroundLayer* mBackgroundLayer = nullptr;
    TStaticLayer* mStaticLayer = nullptr;
    TAnimLayer* mAnimLayer = nullptr;
    std::map<int32_t, std::unique_ptr<CVIN>> mCharacters;
    std::unique_ptr<CVOM> mVOM;
    std::unique_ptr<TVideoCatalogue> mVideoCatalogue;
    int32_t mMoviePlaying = 0;
    int32_t mLoading = 0;
    TModuleMoviePane* mMoviePane = nullptr; // in the pane tree while a movie plays
    int32_t mRulesMovieId = 0;
    int32_t mSecondMovieId = 0;
    int32_t mSaveAnswer = kSaveAnswerStay;
    int32_t mStartState = kStartStatePlaying;
    int32_t mAskBeforeLeaving = 1;
    std::vector<std::unique_ptr<TPictureRef>> mPictures;
    std::vector<std::unique_ptr<TSoundHandle>> mSounds;
    TMovieStopMessage* mPendingStop = nullptr; // queued, owned by the deferred-call queue
};

// The open game module, or null.
TGameModule* CurrentGameModule();
// Forgets the current game module and the installed save-prompt runner (tests).
void ResetGameModuleGlobals();

// The application's help commands call this first: a game screen's movies stop (from the message
// loop, as StopMoviesLater does). Nothing while no game screen is open.
void StopGameModuleMovies();

// The save prompt as the module runs it: makes the game's prompt variant over the input
// controller, runs it modally and answers the command that closed it (101, 102, 103; 1 and 2 from
// Enter and Esc; 3 when it could not run). The default runs the game's TSaveGamePrompt over the
// input controller (RunSaveGamePrompt); tests may install a scripted one. Returns the previous runner (null: the default).
using TSavePromptRunner = int32_t (*)(TGameModule& module);
TSavePromptRunner SetSavePromptRunner(TSavePromptRunner runner);
using ScopedSavePromptRunner = platform::ScopedSeam<&SetSavePromptRunner>;
