/*
 * Shows a stack of layers as one pane, painting the child panes into the top layer's bitmap before
 * the stack is drawn. Changes travel two ways: Invalidate marks the layers and updates them, while
 * InvalidateRegion passes areas up to the parent or the view window. A mouse press brings layers
 * and window up to date before it is tested against the layers.
 */
#include "engine/stage/PixMapPane.h"

#include "engine/stage/Scene.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Window.h"

namespace {
// Called while the pane layer's argument is evaluated, so a throw comes before that layer exists
// and unwinds only the container base, which takes the pane off its parent again.
TPixMapPane* RequireScene(TPixMapPane* pane) {
    if (!gCurrentScene)
        throw CException("a picture-map pane needs a running scene controller: its layers update on the frame tick");
    return pane;
}
} // namespace

TPixMapPane::TPixMapPane(TPane* parent, const TRect& rect)
        : TContainerPane(kPixMapPaneTag, parent, rect, nullptr), mPaneLayer(std::make_unique<TPaneLayer>(RequireScene(this))) {}

TPixMapPane::~TPixMapPane() { mPaneLayer.reset(); }

void TPixMapPane::Draw(TGraphicsPort& port, const TRect* clip) {
    if (IsShown())
        DrawContent(port, clip);
}

void TPixMapPane::DrawContent(TGraphicsPort& port, const TRect* clip) {
    // Null without a stack or when the top layer has no bitmap; the children then go straight to
    // the port.
    TLayerBitmap* bitmap = LayerStack() ? LayerStack()->GetBitmap() : nullptr;
    if (bitmap) {
        TBitmapPort bitmapPort(bitmap);
        mPaneLayer->PaintChildren(bitmapPort);
    } else {
        mPaneLayer->PaintChildren(port);
    }
    const TRectRegion region(clip ? *clip : Area());
    mPaneLayer->Draw(port, region);
}

void TPixMapPane::Invalidate(const TRect& rect, int32_t erase) {
    TLayer* top = LayerStack();
    if (!top)
        return;
    // Only a bitmap layer can be marked by rectangle; another kind is marked whole, whatever rect
    // says.
    if (auto* layer = dynamic_cast<TBitmapLayer*>(top)) {
        if (erase)
            layer->InvalidateArea(rect);
        else
            layer->InvalidateItems(rect);
    } else {
        top->InvalidateAll();
    }
    mPaneLayer->Update();
}

void TPixMapPane::InvalidateRegion(const TRegion& region) {
    if (region.IsEmpty() || !IsShown())
        return;
    struct TInvalidateEach final : TRectCallback {
        explicit TInvalidateEach(TPixMapPane& pane) : mPane(pane) {}
        void Call(const TRect& rect) override {
            if (rect.IsEmpty())
                return;
            // From pane to parent coordinates: with the pane at (10, 20), {0, 0, 5, 5} becomes
            // {10, 20, 15, 25}.
            const TRect moved = rect.Offset(mPane.Position());
            if (TPane* parent = mPane.Parent()) {
                parent->Invalidate(moved, 1);
            } else if (mPane.Host()) {
                const HWND window = mPane.Host()->ViewWindow();
                if (window && IsWindow(window)) {
                    const RECT r{moved.left, moved.top, moved.right, moved.bottom};
                    InvalidateRect(window, &r, FALSE);
                }
            }
        }
        TPixMapPane& mPane;
    } each(*this);
    region.ForEachRect(each);
}

void TPixMapPane::RepaintNow() {
    UpdateNow();
    if (Host()) {
        const HWND window = Host()->ViewWindow();
        // UpdateWindow has a pending paint handled before it returns, so the screen matches the
        // layers when OnButtonDown tests the point.
        if (window && IsWindow(window))
            UpdateWindow(window);
    }
}

int32_t TPixMapPane::OnButtonDown(const TMouseEvent& event) {
    RepaintNow();
    return mPaneLayer->HitTest(event);
}

void TPixMapPane::AttachLayers(TLayer* top) {
    mPaneLayer->SetLower(nullptr);
    if (!top)
        return;
    mPaneLayer->SetLower(top);
    if (auto* layer = dynamic_cast<TBitmapLayer*>(top))
        layer->InvalidateArea(kWholeStageArea);
    else
        top->InvalidateAll();
}

void TPixMapPane::UpdateNow() { mPaneLayer->Tick(); }

void TPixMapPane::InvalidateLayers() { mPaneLayer->InvalidateAll(); }
