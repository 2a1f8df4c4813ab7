#pragma once
// The game screens' buttons. A game button is a pane showing a three-frame TButtonImage whose tag
// is its command: a press runs a tracker that shows the pressed frame while the pointer is on the
// picture's opaque pixels, and a release there routes the command up the pane chain (the bar, then
// the input controller). The button bar is the narrow pane at the screen's right edge holding the
// six buttons of a game screen; its buttons freeze the screen while pressed and can blink a hilite
// strip for the boards' teaching behaviours.
//
// Contract
// - A bar button refuses a press only while a module movie plays (the movie covers the bar),
//   while the module is leaving the screen, or while the button shows disabled: a button that
//   looks enabled never loses a click. A press while the board's movie prompt is up ends the
//   prompt (as its own end would, the video not counted as seen) and then acts; a press while a
//   new game waits to start acts as well. A taken press suspends everything on the board; a
//   release off the picture resumes everything; a release on it sends the command, whose handler
//   resumes (undo, redo) or whose movie or panel resumes when it ends.
// - While the bar is disabled (EnableButtons(false), the options panel's call) every button shows
//   disabled and SetDisabled is only remembered; enabling shows each button's own remembered state.
// - At most one hilite runs per button; StopHilites ends them all at once.
// - Pictures: the bar's background is the module's button picture base, the buttons base + 1 ..
//   base + 6 (kButtonBarLayout). A missing picture throws CResourceException from the constructor.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/Pane.h"
#include "engine/stage/Task.h"
#include "framework/ButtonImage.h"
#include "framework/InputController.h"

class TGameModule;
class TImageStripPane;
class TPicture;

inline constexpr uint32_t kButtonBarTag = 'BtnB';
// The bar's place in the input controller.
inline constexpr TRect kButtonBarRect{577, -20, 635, 222};
// The pane id of a button's hilite strip, and the strip's cells (the lit look is cell 1).
inline constexpr uint32_t kHiliteStripTag = 5;
inline constexpr int32_t kHiliteStripCells = 2;

struct TButtonBarSlot {
    int32_t command;
    int32_t pictureOffset; // from the module's button picture base
    TRect rect;            // in the bar
};
// The six buttons in the order they are made and listed. Undo and redo share one row.
inline constexpr std::array<TButtonBarSlot, 6> kButtonBarLayout{{
    {kLeaveCommand, 6, {10, 27, 49, 64}},
    {kRulesMovieCommand, 1, {10, 68, 49, 105}},
    {kSecondMovieCommand, 2, {10, 109, 49, 146}},
    {kUndoCommand, 3, {10, 150, 30, 187}},
    {kRedoCommand, 4, {30, 150, 49, 187}},
    {kOptionsCommand, 5, {10, 191, 49, 228}},
}};

class TGameButton : public TContainerPane {
public:
    // Tag = command; the image shows the picture of the id (CResourceException when missing).
    TGameButton(int32_t command, TPane* parent, const TRect& rect, int32_t pictureId);
    ~TGameButton() override;

    // The shown frame at the pane's origin (a hilite strip, a child, goes over it).
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // Shown and on an opaque pixel of the shown frame.
    const TPaneHitShape& GetHitShape() const override;
    // Refused (0) while disabled; otherwise the press tracker runs (1).
    int32_t OnButtonDown(const TMouseEvent& event) override;
    void TrackBegin(TMouseTracker& tracker, const TMouseEvent& event) override;
    void TrackMove(TMouseTracker& tracker, const TMouseEvent& event) override;
    // The pressed look ends; a release on the picture Clicks.
    void TrackEnd(TMouseTracker& tracker, const TMouseEvent& event) override;

    // Takes the picture over (null: none).
    virtual void SetButtonPicture(std::unique_ptr<TPicture> picture, bool redraw);
    // Nothing when the button already looks that way (pressed only while pressed and not
    // disabled); else the image's flag changes and, with redraw, the pane is repainted at once.
    virtual void SetPressed(bool pressed, bool redraw);
    // Nothing when unchanged; else as SetPressed with the disabled flag.
    virtual void SetDisabled(bool disabled, bool redraw);
    // Routes the command (argument 0) from this pane up the chain.
    virtual void Click();

    int32_t Command() const { return int32_t(Tag()); }
    const TButtonImage& Image() const { return mImage; }
    bool LooksPressed() const { return mImage.IsPressed() && !mImage.IsDisabled(); }
    bool IsDisabled() const { return mImage.IsDisabled(); }
    // The point (pane coordinates) is on the picture's opaque pixels.
    bool HitsPicture(TPoint point) const { return mImage.HitTest(point); }

protected:
    // Invalidates the area and updates the view window at once.
    void RepaintNow();

private:
    TButtonImage mImage;
};

class TButtonBarButton;

// One blink of a bar button: its single run deletes the button's hilite strip and leaves its list.
class TButtonHilite : public TListedTask {
public:
    // Owned by the list; runs once after `duration` ms.
    TButtonHilite(TButtonBarButton& button, int32_t duration, TTaskList* list);
    // A task its list deletes first (the scene ending) is forgotten by its button.
    ~TButtonHilite() override;
    int32_t Run() override;

private:
    TButtonBarButton& mButton;
};

class TButtonBarButton : public TGameButton {
public:
    TButtonBarButton(int32_t command, TPane* parent, const TRect& rect, int32_t pictureId, TGameModule* module);
    // Deletes a running hilite task (the strip goes with the pane tree).
    ~TButtonBarButton() override;

    // The bar's gating (see the header), then everything suspended and the press tracker.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // A release off the picture resumes everything; on it, the command.
    void TrackEnd(TMouseTracker& tracker, const TMouseEvent& event) override;
    // Acts at once while the bar is enabled; otherwise only remembered.
    void SetDisabled(bool disabled, bool redraw) override;

    // Nothing when unchanged. Disabling remembers the button's own state and shows it disabled;
    // enabling shows the remembered state again.
    void SetBarEnabled(bool enabled);
    // Starts a hilite unless one runs: a strip (tag 5) over the button at position and size
    // showing cell 1 of the picture, gone after `duration` ms.
    void StartHilite(int32_t pictureId, TPoint position, TExtent size, int32_t duration);
    // Ends a running hilite at once (task and strip deleted).
    void StopHilite();

    bool IsBarEnabled() const { return mBarEnabled; }
    // The state the button goes back to when the bar is enabled again.
    bool RemembersDisabled() const { return mSavedDisabled; }
    bool IsHiliting() const { return mHiliteTask != nullptr; }
    TImageStripPane* HiliteStrip() const;

private:
    friend class TButtonHilite;
    // The hilite's end, from its task.
    void EndHilite();

    TGameModule* mModule; // not owned
    bool mBarEnabled = true;
    bool mSavedDisabled = false;
    TButtonHilite* mHiliteTask = nullptr; // owned by its list; deleted here while it runs
    TPaneRef mHiliteStrip;                // a child of this pane
};

class TButtonBar : public TContainerPane {
public:
    // At kButtonBarRect in the parent, with the background picture pictureBase and the six buttons
    // of kButtonBarLayout (pictures pictureBase + offset). CResourceException when a picture is
    // missing (nothing is left in the parent then).
    TButtonBar(TPane* parent, TGameModule* module, int32_t pictureBase);
    // The buttons go with the pane tree; the list and the picture are freed here.
    ~TButtonBar() override;

    // The background picture at the pane's origin.
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;

    // The button of the command starts its hilite (see TButtonBarButton::StartHilite) and is
    // redrawn; nothing for an unknown command.
    void HiliteButton(int32_t command, int32_t pictureId, TPoint position, TExtent size, int32_t duration);
    // Every button's hilite ends at once.
    void StopHilites();
    // Every button's SetBarEnabled: false while a panel is open over the screen, true after.
    void EnableButtons(bool enabled);

    TButtonBarButton* FindButton(int32_t command) const;
    const std::vector<TButtonBarButton*>& Buttons() const { return mButtons; }
    TGameModule* Module() const { return mModule; }
    int32_t PictureBase() const { return mPictureBase; }

private:
    TGameModule* mModule; // not owned
    int32_t mPictureBase;
    std::unique_ptr<TPicture> mPicture;
    std::vector<TButtonBarButton*> mButtons; // children of this pane, in layout order
};
