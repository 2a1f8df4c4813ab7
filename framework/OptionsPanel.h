#pragma once
// The options panel of a game screen: a picture panel over the play screen with a level slider,
// three level regions, choice buttons, the game's own option and three push buttons (cancel, two
// players, one player). TOptionsPanel is the base of the games' panels (GameOptionsPanels.h):
// while it exists the screen's button bar is dead (it comes back with its buttons' own states); a
// child who has not used this game's panel before (in this run of the program, or since another
// child used it) is greeted with a voice; a click on a level region picks a level of that region;
// every control clicks. Confirming hands the game module a level record; cancelling sets the
// module's start state to 0; either way everything on the board resumes and the panel closes.
//
// The panel's sounds play on the sound pool under one owner ticket of its own, and a press
// anywhere on the panel silences them first. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/media/SoundChannel.h"
#include "engine/stage/ModalPane.h"
#include "framework/SoundWidgets.h"

class TGameModule;

inline constexpr int32_t kOptionsGreetingSound = 22031;

class TOptionsPanel : public TPictureModalPane {
public:
    // Over parent (the game's input controller), not yet shown. Takes a fresh sound owner ticket
    // and disables the module's button bar.
    TOptionsPanel(TGameModule* module, TPane* parent);
    // Silences the panel's sounds; the button bar comes back.
    ~TOptionsPanel() override;

    // Base: the modal pane's. The games confirm, cancel and close here.
    int32_t OnCommand(int32_t id, int32_t argument) override;
    // A press that no control took: ClickLevelRegion.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // Silences the panel's sounds, then the container's handling.
    int32_t HandleButtonDown(const TMouseEvent& event) override;
    // Enter presses the OK command (1), Esc the cancel command (2), each with a flash of its
    // button; other keys are kept from the parent.
    void OnKeyDown(const TKeyEvent& event) override;
    // The modal pane's show under the wait cursor, then Build.
    void Show() override;
    // The backdrop of GetBackdropPicture (CResourceException when no library holds it).
    std::unique_ptr<TPicture> MakeBackdrop() override;

    // Base: Greet. The games make their controls first, then greet.
    virtual void Build();
    // 1 flashes the one-player button, 2 the cancel button; the panel's sounds are silenced; the
    // command is routed as if its button had been clicked.
    virtual void PressButton(int32_t command);
    virtual int32_t GetBackdropPicture() const = 0;
    // The name of the child this panel class last greeted, kept for the program's run.
    virtual std::string GetLastUserName() const = 0;
    virtual void SetLastUserName(const std::string& name) = 0;
    virtual int32_t GetGreetingSound() const { return kOptionsGreetingSound; }
    virtual int32_t GetLevelRegionCount() const { return 3; }
    // Region 0, 1 or 2 in the panel's coordinates: left and top inside, right and bottom outside.
    virtual TRect GetLevelRegion(int32_t index) const = 0;
    // Levels 1-5, 6-8, 9-10.
    virtual int32_t GetRegionLowestLevel(int32_t index) const;
    virtual int32_t GetRegionHighestLevel(int32_t index) const;
    // The level slider's value; 0 without a slider.
    virtual int32_t GetLevel() const;
    // Sets the level slider's value; nothing without a slider.
    virtual void SetLevel(int32_t level);
    virtual TSoundSlider* GetLevelSlider() const = 0;
    // The first region holding the point: the slider's release sound plays and the level moves on
    // within the region (from outside it, or from its highest level, to its lowest; else up one);
    // 1. A point in no region: the modal pane's handling.
    virtual int32_t ClickLevelRegion(TPoint point);

    // Shows the panel without waiting. When it cannot be built or shown (a missing picture), the
    // panel is taken down, everything on the board resumes, the button bar comes back (the panel
    // is deleted) and the error is thrown on to the caller, who reports it.
    void Present();
    // Plays the greeting when the signed-in child is not the one this panel class last greeted,
    // and remembers the child.
    void Greet();
    // Stops whatever the panel's sounds play.
    void SilenceSounds();

    // A radio-kind sound button on this panel: two cells of the picture (off, on), a rectangular
    // hit area of the given size (a size of (0, 0) takes the cell's), clicking under the panel's
    // owner ticket.
    TSoundButton* MakeChoiceButton(int32_t pictureId, int32_t soundId, int32_t command, TPoint at, TExtent size);
    // A push-kind sound button on this panel: three cells of the picture (normal, pressed,
    // disabled), hit where its face is painted.
    TSoundButton* MakePushButton(int32_t pictureId, int32_t soundId, int32_t command, TPoint at);

    TGameModule* Module() const { return mModule; }
    TSoundPoolTicket& SoundOwner() { return mSoundOwner; }
    const TSoundPoolTicket& SoundOwner() const { return mSoundOwner; }
    TSoundButton* OnePlayerButton() const { return mOnePlayerButton; }
    TSoundButton* CancelButton() const { return mCancelButton; }

protected:
    void SetOnePlayerButton(TSoundButton* button) { mOnePlayerButton = button; }
    void SetCancelButton(TSoundButton* button) { mCancelButton = button; }
    // Everything on the board resumes, the closing command becomes the modal result and the panel
    // closes (it is deleted after the current message).
    void ResumeAndClose(int32_t command);

private:
    // Resumes everything on the current board.
    void ResumeBoard();
    // Finds the module's button bar and disables it.
    void DisableBar();
    // Enables the bar found by DisableBar again, when it still exists.
    void RestoreBar();

    TGameModule* mModule; // not owned
    TSoundPoolTicket mSoundOwner;
    TPaneRef mBar;                            // the module's button bar while this panel holds it disabled
    TSoundButton* mOnePlayerButton = nullptr; // children of the panel
    TSoundButton* mCancelButton = nullptr;
};
