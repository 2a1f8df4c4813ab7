#pragma once
// The pane through which layered pictures and sprites reach the screen. It owns a pane layer on
// top of a stack of layers (Layer.h), draws the stack's composed bitmap, routes its invalidations
// into the layers and hands mouse presses to the layers' items. Its child panes (buttons, panels,
// modal panes) are painted into the top layer's bitmap, not straight onto the screen: a child's
// invalidation marks the layers, the next update brings the composite up to date there, and the
// paint draws the children over it before the bitmap is copied to the screen.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/Region.h"
#include "engine/stage/Layer.h"
#include "engine/stage/Pane.h"

inline constexpr uint32_t kPixMapPaneTag = 'PixM';

class TPixMapPane : public TContainerPane {
public:
    // CException when no scene controller runs: the layers update on its frame tick.
    TPixMapPane(TPane* parent, const TRect& rect);
    // Deletes the pane layer and with it the attached stack, then the children.
    ~TPixMapPane() override;

    // When shown, DrawContent; the container's drawing of children is not used.
    void Draw(TGraphicsPort& port, const TRect* clip) override;
    // Paints the children into the top layer's bitmap over the pending update region, then draws
    // the stack into the port through clip (null: the whole pane).
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // Marks the top layer (erase: to rebuild from below; else: its items to redraw) and updates at
    // once. Without a stack nothing happens.
    void Invalidate(const TRect& rect, int32_t erase) override;
    // RepaintNow, then the layers' hit test at the point; its answer.
    int32_t OnButtonDown(const TMouseEvent& event) override;

    // One update of the pane layer, then the view window is updated.
    virtual void RepaintNow();
    // Invalidates the region's rectangles (pane coordinates) in the parent, or for a root pane in
    // the host's view window.
    virtual void InvalidateRegion(const TRegion& region);

    // The old stack (if any) is unlinked and left to the caller; top goes under the pane layer
    // with its whole area to recompose.
    void AttachLayers(TLayer* top);
    // One run of the pane layer's update task.
    void UpdateNow();
    // Every layer of the stack marks its whole area dirty.
    void InvalidateLayers();
    // The layers' hit test at the event's point, after bringing the pictures up to date.
    int32_t HitTestLayers(const TMouseEvent& event) { return OnButtonDown(event); }

    TPaneLayer& PaneLayer() const { return *mPaneLayer; }
    TLayer* LayerStack() const { return mPaneLayer->Lower(); }

private:
    std::unique_ptr<TPaneLayer> mPaneLayer;
};
