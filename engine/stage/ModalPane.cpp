/*
 * Runs a pane over its host, and either returns at once or pumps messages until the pane closes.
 * Show sizes and places the pane, MakeModal registers it in gModalPane and adds it to the host,
 * and TakeFocus remembers the previous focus. An OK or cancel command reaches OnCommand, which
 * calls Close. That detaches the pane, clears gModalLoopRunning and queues the object, which is
 * deleted by a deferred call or by the next turn of RunModal, whichever comes first. A pane whose
 * showing failed goes through Abandon, which deletes it at once.
 */
#include "engine/stage/ModalPane.h"

#include <vector>

#include "engine/foundation/Purger.h"
#include "engine/stage/DeferredCall.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Messages.h"

int32_t gModalLoopRunning = 0;
int32_t gModalResult = 0;

namespace {

constexpr uint64_t kModalFreeMemory = 5242880;

bool DefaultPump(int* exitCode) {
    MSG msg{};
    if (!GetMessage(&msg, nullptr, 0, 0)) {
        *exitCode = int(msg.wParam);
        return false;
    }
    RunDeferredCalls();
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

TModalMessagePump gPump = &DefaultPump;

// Closed panes waiting for the end of the message that closed them.
std::vector<TModalPane*>& ClosedPanes() {
    // Allocated once and not destroyed at program exit, so a pane destructor that runs late can
    // still use the list.
    static auto* panes = new std::vector<TModalPane*>;
    return *panes;
}

class TDeleteClosedPanes : public TDeferredCall {
public:
    void Run() override { DeleteClosedModalPanes(); }
};

} // namespace

TModalMessagePump SetModalMessagePump(TModalMessagePump pump) {
    // The default pump is reported as null, and null installs the default, so passing the returned
    // value back restores the earlier state.
    const TModalMessagePump previous = gPump == &DefaultPump ? nullptr : gPump;
    gPump = pump ? pump : &DefaultPump;
    return previous;
}

void DeleteClosedModalPanes() {
    auto& panes = ClosedPanes();
    while (!panes.empty()) {
        TModalPane* pane = panes.back();
        // Taken off the list before the delete, because the pane's destructor edits this same
        // list.
        panes.pop_back();
        delete pane;
    }
}

void ResetModalGlobals() {
    DeleteClosedModalPanes();
    gModalLoopRunning = 0;
    gModalResult = 0;
    gPump = &DefaultPump;
}

void MakeModal(TModalPane* pane) {
    if (gModalPane)
        throw CNotSupportedException("a modal pane is already open");
    if (!pane)
        throw CNotSupportedException("no modal pane");
    // A null host also ends as null here, so both cases share the exception below.
    auto* host = dynamic_cast<TContainerPane*>(pane->ModalHost());
    if (!host)
        throw CNotSupportedException("a modal pane needs a host that holds panes");
    // Registered before AddChild; if that throws, Abandon clears the registration again for Open
    // and RunModal.
    gModalPane = pane;
    host->AddChild(pane, true);
}

// --- TModalPane -------------------------------------------------------------------------------

TModalPane::TModalPane(TPane* host) : TContainerPane(0, nullptr, kEmptyRect, nullptr), mHost(host) {
    EnsureFreeMemory(kModalFreeMemory);
}

TModalPane::~TModalPane() {
    gModalLoopRunning = 0;
    auto& panes = ClosedPanes();
    // A pane deleted by other means while it waits is struck from the list, which prevents a
    // second delete.
    for (auto& pane : panes)
        if (pane == this)
            pane = nullptr;
    std::erase(panes, nullptr);
}

TExtent TModalPane::GetModalSize(int32_t hostWidth, int32_t hostHeight) { return {hostWidth, hostHeight}; }

TPoint TModalPane::GetModalOrigin(TExtent size) {
    const TExtent host = mHost ? mHost->GetSize() : TExtent{0, 0};
    // For a 640x480 host and a 301x200 pane this gives (169, 140), since 339 / 2 drops the half. A
    // pane larger than its host gets a negative origin.
    return {(host.x - size.x) / 2, (host.y - size.y) / 2};
}

void TModalPane::TakeFocus() {
    mSavedFocus.Reset(gFocusPane);
    SetFocusPane(this);
}

void TModalPane::RestoreFocus() {
    // A pane that never took the focus leaves it alone, for instance when Show failed in
    // MakeModal. The second test covers a pane that took the focus when no pane had it.
    if (mSavedFocus.IsSet() || gFocusPane == this) {
        TPane* saved = mSavedFocus.Get();
        mSavedFocus.Reset();
        SetFocusPane(saved);
    }
}

void TModalPane::Show() {
    const TExtent hostSize = mHost ? mHost->GetSize() : TExtent{0, 0};
    // The size must come first: the origin depends on it, and a picture pane creates its backdrop
    // in this call.
    const TExtent size = GetModalSize(hostSize.x, hostSize.y);
    const TPoint origin = GetModalOrigin(size);
    SetRect({origin.x, origin.y, origin.x + size.x, origin.y + size.y}, false);
    MakeModal(this);
    TakeFocus();
}

int32_t TModalPane::OnCommand(int32_t id, int32_t) {
    gModalResult = id;
    if (mClosed)
        return 1;
    // An id of 0 means the pane has no such command, so command 0 does not close it even when
    // mOkId or mCancelId is 0.
    if ((id == mCancelId || id == mOkId) && id != 0) {
        Close();
        return 1;
    }
    return 0;
}

void TModalPane::OnKeyDown(const TKeyEvent& event) {
    if (event.key == 13 && mOkId != 0)
        SendCommand(mOkId, 0);
    else if (event.key == 27 && mCancelId != 0)
        SendCommand(mCancelId, 0);
}

void TModalPane::Close() {
    if (mClosed)
        return;
    // Set before anything else, so a nested call arising from the focus change or the removal
    // returns at once.
    mClosed = true;
    RestoreFocus();
    gModalLoopRunning = 0;
    // A tracker owned by this pane must not outlive the pane's place in the tree.
    if (gMouseTracker && gMouseTracker->Owner() == this)
        CancelMouseTracker();
    if (auto* host = dynamic_cast<TContainerPane*>(Parent())) {
        host->RemoveChild(this, true);
        // Deleted later, the closed pane names nothing of the tree, which may go first.
        SetParentPane(nullptr);
        SetNextHandler(nullptr);
        SetHost(nullptr);
    }
    if (gModalPane == this)
        gModalPane = nullptr;
    if (gFocusPane == this)
        gFocusPane = nullptr;
    // Only queued here, because the caller may still be running inside this pane or one of its
    // children.
    ClosedPanes().push_back(this);
    (new TDeleteClosedPanes)->Post();
}

void TModalPane::Abandon() {
    // When showing failed because another pane is modal, that pane keeps its registration.
    if (gModalPane == this)
        gModalPane = nullptr;
    RestoreFocus();
    // The pane must come from new, and callers may not touch it after this returns.
    delete this;
}

void TModalPane::Open() {
    try {
        // Only class-library exceptions are handled; others pass through. After a failure the pane
        // is already deleted, and the caller gets no sign of it.
        Show();
    } catch (CException&) {
        Abandon();
    }
}

int32_t TModalPane::RunModal() {
    // This exit leaves the pane neither shown nor deleted, so it still belongs to the caller.
    if (gModalLoopRunning)
        return kModalQuitResult;
    try {
        Show();
    } catch (CException&) {
        Abandon();
        return kModalQuitResult;
    }
    // Cleared after Show, so the result covers only commands handled by the loop; it stays 0 if
    // the pane is deleted without any command.
    gModalResult = 0;
    gModalLoopRunning = 1;
    // The pane may be deleted while messages are handled (closed, or its host deleted).
    TPaneRef self(this);
    try {
        while (gModalLoopRunning) {
            int exitCode = 0;
            if (!gPump(&exitCode)) {
                // The outer loop must end too.
                PostQuitMessage(exitCode);
                if (auto* pane = static_cast<TModalPane*>(self.Get()))
                    pane->Close();
                gModalResult = kModalQuitResult;
                break;
            }
            // The dispatch has returned by now, so no handler of the closed pane is still on the
            // stack from this turn.
            DeleteClosedModalPanes();
        }
    } catch (CException&) {
        // A pane that already closed is in the waiting list and is deleted below instead.
        if (auto* pane = static_cast<TModalPane*>(self.Get()); pane && !pane->IsClosed())
            pane->Abandon();
        gModalResult = kModalQuitResult;
    }
    gModalLoopRunning = 0;
    DeleteClosedModalPanes();
    return gModalResult;
}

// --- TPictureModalPane ------------------------------------------------------------------------

TPictureModalPane::TPictureModalPane(TPane* host) : TModalPane(host) {}

TPictureModalPane::~TPictureModalPane() = default;

std::unique_ptr<TPicture> TPictureModalPane::MakeBackdrop() { return nullptr; }

TExtent TPictureModalPane::GetModalSize(int32_t hostWidth, int32_t hostHeight) {
    // Each call makes a new backdrop and releases the one before it.
    mBackdrop = MakeBackdrop();
    if (!mBackdrop)
        return {hostWidth, hostHeight};
    return {mBackdrop->Width(), mBackdrop->Height()};
}

void TPictureModalPane::DrawContent(TGraphicsPort& port, const TRect* clip) {
    if (!mBackdrop)
        return;
    const TExtent size = GetSize();
    // The offset is (0, 0) while the pane has the backdrop's own size, and negative when the
    // backdrop is larger.
    const TPoint at{(size.x - mBackdrop->Width()) / 2, (size.y - mBackdrop->Height()) / 2};
    port.Blit(at, *mBackdrop, kZeroPoint, {mBackdrop->Width(), mBackdrop->Height()}, clip, mBlitMode);
}
