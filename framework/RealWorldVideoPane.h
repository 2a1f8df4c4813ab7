#pragma once
// The pane a real-world video plays in: a popup movie pane (shown only while its video plays) that
// ends the current board's movie prompt when the video stops, so that the screen resumes and the
// closing animation runs. The input controller makes it on first use and deletes it once the
// prompt has ended.
// Main thread only.

#include <cstdint>

#include "engine/media/Video.h"

inline constexpr uint32_t kRealWorldVideoPaneTag = 0;

class TRealWorldVideoPane : public TPopupMoviePane {
public:
    TRealWorldVideoPane(TPane* parent, const TRect& rect);

    // The popup's showing and hiding; a stop (the end of the video, a stop request) ends the
    // current board's prompt, counting the video as shown (CBoard::EndMoviePrompt(1)).
    void OnMovieState(int32_t state) override;

    // A muted pane no longer ends the prompt: its owner is tearing it down with the screen.
    void Mute() { mMuted = true; }
    bool IsMuted() const { return mMuted; }

private:
    bool mMuted = false;
};
