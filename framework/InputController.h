#pragma once
// The play screen of a game: one picture pane over the whole module screen that holds the layers
// of board, pieces and characters, takes the clicks (each game's controller hit-tests its board),
// carries out the six commands of the button bar and chooses and shows the real-world videos.
//
// Contract
// - Commands (OnCommand sets the arrow cursor first):
//     13000 rules movie; with Alt held (GetAsyncKeyState(VK_MENU) negative) the next real-world
//           video instead, led in by the board's movie prompt (request kAltPromptRequest)
//     13001 second movie   13002 options panel (the board's deferred command becomes 0 first)
//     13003 redo, then everything resumes   13004 undo, then everything resumes
//     13005 posts 13200 to this controller   13200 the current game module leaves for the menu
//   Any other command goes to the pane's default handling. Without a board, board commands do
//   nothing and count as handled.
// - Clicks that reach the controller (not a button), in this order: every hilite of the current
//   game module's bar stops; while a module movie plays the click posts the movie's stop; while a
//   movie prompt is requested it goes to the board's prompt; while the start state is 1 or 2 it is
//   swallowed; otherwise the layers' hit test (the games' boards) decides.
// - Videos are the keys of the module's video catalogue (its every video, seen or not). The
//   chosen id is 0 until chosen. An empty catalogue (or none) offers no video: NextVideo leaves
//   the choice alone and PrepareVideo reports no video, so the prompt ends without one.
// - A controller deleted with its posted 13200 still queued takes it out of the queue.
// - The video pane is a child made on first use and deleted by CloseVideoPane or the destructor;
//   neither of those ends the board's prompt.
// Main thread only.

#include <cstdint>

#include "engine/stage/PixMapPane.h"

class CBoard;
class TGameModule;
class TRealWorldVideoPane;
class TVideoCatalogue;

// The button bar's commands and the posted leave.
inline constexpr int32_t kRulesMovieCommand = 13000; // with Alt: the next real-world video
inline constexpr int32_t kSecondMovieCommand = 13001;
inline constexpr int32_t kOptionsCommand = 13002;
inline constexpr int32_t kRedoCommand = 13003;
inline constexpr int32_t kUndoCommand = 13004;
inline constexpr int32_t kLeaveCommand = 13005;
inline constexpr int32_t kPostedLeaveCommand = 13200;

// Where the video pane is made; the player gives it the movie's size.
inline constexpr TRect kVideoPaneRect{420, 16, 422, 16};

class TControllerLeaveCall;

class TInputController : public TPixMapPane {
public:
    // A 'PixM' pane as large as its parent (CException when no scene controller runs).
    TInputController(TPane* parent, TGameModule* module);
    // Takes a posted 13200 out of the queue; stops and deletes the video pane.
    ~TInputController() override;
    TInputController(const TInputController&) = delete; // queued calls and panes hold its address
    TInputController& operator=(const TInputController&) = delete;

    int32_t OnCommand(int32_t id, int32_t argument) override;
    // The click gating of the header; the layers' hit test last.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // The given id when it lies between the catalogue's first and last keys, else the first key
    // (the range is read again when not read yet or the id lies below it).
    virtual void SetVideoId(int32_t videoId);

    // The key after the chosen one, wrapping to the first (also for a chosen id the catalogue
    // lacks); with nothing chosen yet, a key drawn at random.
    void NextVideo();
    // Makes the video pane when missing and hands it a player for the chosen video (the ready
    // flag set). No pane or no video: the flag is cleared and nothing more happens. A player that
    // cannot be made ends the board's prompt (uncounted), clears the flag and passes the error on.
    void PrepareVideo();
    // With a prepared video: the pane's place is kept from the layers' painting, the layers are
    // brought up to date and the video plays. Without one, and on any error, the board's prompt
    // ends (uncounted).
    void ShowVideo();
    // Stops and deletes the video pane.
    void CloseVideoPane();
    // The video pane, when there is one, stops its video (which ends the prompt).
    void StopVideoPane();

    TGameModule* Module() const { return mModule; }
    TRealWorldVideoPane* VideoPane() const { return mVideoPane; }
    int32_t ChosenVideo() const { return mChosenVideo; }
    int32_t LowestVideo() const { return mLowestVideo; }
    int32_t HighestVideo() const { return mHighestVideo; }
    bool IsVideoReady() const { return mVideoReady != 0; }
    bool HasPostedLeave() const { return mPendingLeave != nullptr; }

protected:
    // The module's board, or null.
    CBoard* Board() const;
    // The module's catalogue, or null.
    TVideoCatalogue* Catalogue() const;
    // The lowest and highest ids become the catalogue's first and last keys (0 for none).
    void ReadVideoRange();
    // The chosen id names a video that can be played.
    bool HasChosenVideo() const;
    // The board's prompt ends, uncounted (nothing without a board).
    void EndPrompt();

    TGameModule* mModule;                      // not owned
    TRealWorldVideoPane* mVideoPane = nullptr; // a child pane, made on first use
    int32_t mChosenVideo = 0;
    int32_t mLowestVideo = 0;
    int32_t mHighestVideo = 0;
    int32_t mVideoReady = 0;

private:
    friend class TControllerLeaveCall;
    TControllerLeaveCall* mPendingLeave = nullptr; // queued, owned by the deferred-call queue
};
