#pragma once
// Modal panes: a container pane that runs over a host pane, centred on it. While it is open it is
// the one modal pane (gModalPane; presses on the host beside it beep), holds the keyboard focus,
// turns Enter and Esc into its OK and cancel commands and closes itself when one of them reaches
// it. It can run in a nested message loop (RunModal) or stay open while the main loop goes on
// (Open). A picture modal pane draws a backdrop picture that also gives it its size.
//
// Closing takes the pane off the screen at once (focus given back, no longer modal, removed from
// its host with a repaint, a nested loop told to end); the object itself is deleted once the
// message being handled has been dispatched, so that a child whose command closed the pane
// returns into live objects.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/Picture.h"
#include "engine/stage/Pane.h"
#include "platform/base/Seam.h"

inline constexpr int32_t kModalQuitResult = 3;

// 1 while a nested modal loop runs; clearing it ends the loop after the current message.
extern int32_t gModalLoopRunning;
// The last command id that reached a modal pane's OnCommand; what RunModal returns.
extern int32_t gModalResult;

class TModalPane : public TContainerPane {
public:
    // Not yet shown: OK id 1, cancel id 2. Asks the purger for 5 MB of free memory first.
    explicit TModalPane(TPane* host);
    // Ends a running nested loop; leaves the host and stops being modal or focused.
    ~TModalPane() override;

    // Records the id in gModalResult; OK and cancel close the pane and answer 1, others answer 0
    // and climb on to the host.
    int32_t OnCommand(int32_t id, int32_t argument) override;
    // Enter sends the OK command, Esc the cancel command (when their ids are not 0); every key is
    // kept from the parent.
    void OnKeyDown(const TKeyEvent& event) override;

    // Base: the host's size.
    virtual TExtent GetModalSize(int32_t hostWidth, int32_t hostHeight);
    // The top-left that centres a pane of that size on the host (quotients truncated).
    virtual TPoint GetModalOrigin(TExtent size);
    virtual void TakeFocus();
    // Gives the focus back to the pane that had it (null when that pane is gone).
    virtual void RestoreFocus();
    // Sized, centred, made the modal pane on its host and focused. CNotSupportedException when
    // another modal pane is open or there is no host.
    virtual void Show();
    virtual int32_t SendCommand(int32_t id, int32_t argument) { return RouteCommand(id, argument); }

    // Shows the pane and returns; a failure to show deletes it (the exception stays inside).
    void Open();
    // Shows the pane and handles messages until it closes; returns the closing command id, or 3
    // when a nested loop already runs (nothing shown), when the pane could not be shown or failed
    // (it is deleted), or when WM_QUIT arrives (posted again for the outer loop; the pane closes).
    int32_t RunModal();
    // Takes the pane off the screen now and deletes it after the current message (see above).
    void Close();

    TPane* ModalHost() const { return mHost; }
    int32_t OkId() const { return mOkId; }
    int32_t CancelId() const { return mCancelId; }
    void SetOkId(int32_t id) { mOkId = id; }
    void SetCancelId(int32_t id) { mCancelId = id; }
    bool IsClosed() const { return mClosed; }

private:
    // Removes a pane that failed while showing or running.
    void Abandon();

    int32_t mOkId = 1;
    int32_t mCancelId = 2;
    TPane* mHost; // not owned
    TPaneRef mSavedFocus;
    bool mClosed = false;
};

class TPictureModalPane : public TModalPane {
public:
    explicit TPictureModalPane(TPane* host);
    ~TPictureModalPane() override;

    // The backdrop centred in the pane, through clip, with the pane's blit mode.
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // Makes the backdrop; its size, or the host's without one.
    TExtent GetModalSize(int32_t hostWidth, int32_t hostHeight) override;
    // A new backdrop picture, or null. Base: null.
    virtual std::unique_ptr<TPicture> MakeBackdrop();

    TPicture* Backdrop() const { return mBackdrop.get(); }
    int32_t BlitMode() const { return mBlitMode; }
    void SetBlitMode(int32_t mode) { mBlitMode = mode; }

private:
    std::unique_ptr<TPicture> mBackdrop;
    int32_t mBlitMode = 1;
};

// Makes the pane the one modal pane, on top of its host's children (with a repaint).
// CNotSupportedException when a modal pane is already open, the pane is null or has no host that
// can hold children.
void MakeModal(TModalPane* pane);

// One turn of a modal loop: waits for a message and handles it. False for WM_QUIT, with the exit
// code it carried. The default runs the deferred calls (as the application's message filter does
// before every message), then translates and dispatches the message; the application may install
// its own.
using TModalMessagePump = bool (*)(int* exitCode);
TModalMessagePump SetModalMessagePump(TModalMessagePump pump);
using ScopedModalMessagePump = platform::ScopedSeam<&SetModalMessagePump>;

// Deletes the modal panes that closed and wait for deletion.
void DeleteClosedModalPanes();
// Deletes closed panes, clears the loop flag and result, and puts back the default pump.
void ResetModalGlobals();
