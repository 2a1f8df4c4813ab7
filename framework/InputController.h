#pragma once
// The play screen of a game: one picture pane over the whole module screen that holds the layers
// of board, pieces and characters, takes the clicks (each game's controller hit-tests its board),
// carries out the six commands of the button bar and chooses and shows the real-world videos.
// Main thread only.

#include <cstdint>

#include "engine/stage/PixMapPane.h"

class TGameModule;
class TRealWorldVideoPane;

// The button bar's commands and the posted leave.
inline constexpr int32_t kRulesMovieCommand = 13000; // with Alt: the next real-world video
inline constexpr int32_t kSecondMovieCommand = 13001;
inline constexpr int32_t kOptionsCommand = 13002;
inline constexpr int32_t kRedoCommand = 13003;
inline constexpr int32_t kUndoCommand = 13004;
inline constexpr int32_t kLeaveCommand = 13005;
inline constexpr int32_t kPostedLeaveCommand = 13200;

class TInputController : public TPixMapPane {
public:
    // A 'PixM' pane as large as its parent.
    TInputController(TPane* parent, TGameModule* module);
    // Stops and deletes the video pane.
    ~TInputController() override;

    int32_t OnCommand(int32_t id, int32_t argument) override;
    int32_t OnButtonDown(const TMouseEvent& event) override;
    virtual void SetVideoId(int32_t videoId);

    void NextVideo();
    void PrepareVideo();
    void ShowVideo();
    void CloseVideoPane();
    void StopVideoPane();

    TGameModule* Module() const { return mModule; }
    TRealWorldVideoPane* VideoPane() const { return mVideoPane; }
    int32_t ChosenVideo() const { return mChosenVideo; }

protected:
    TGameModule* mModule;
    TRealWorldVideoPane* mVideoPane = nullptr; // a child pane, made on first use
    int32_t mChosenVideo = 0;
    int32_t mLowestVideo = 0;
    int32_t mHighestVideo = 0;
    int32_t mVideoReady = 0;
};
