#pragma once
// Fixtures for the layer, sprite, picture-map pane and tracker tests: a headless session with a
// running scene controller and a picture library whose pictures the tests know pixel by pixel,
// a picture-map pane that records what it invalidates, a "screen" bitmap repainted only where the
// pane invalidated, and the straightforward reference composition the stage must match.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/tests/support/PictureFixtures.h"
#include "engine/stage/Layer.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/StageItem.h"
#include "platform/testing/HeadlessSession.h"

namespace stage_fixtures {

struct FixturePicture {
    int32_t width = 0;
    int32_t height = 0;
    TPoint origin;
    std::vector<uint8_t> pixels; // top row first
    uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y * width + x)]; }
};

// A picture-map pane that keeps every rectangle it invalidates.
class RecordingPixMapPane : public TPixMapPane {
public:
    using TPixMapPane::TPixMapPane;
    void InvalidateRegion(const TRegion& region) override {
        struct TKeep final : TRectCallback {
            explicit TKeep(std::vector<TRect>& rects) : mRects(rects) {}
            void Call(const TRect& rect) override {
                if (!rect.IsEmpty())
                    mRects.push_back(rect);
            }
            std::vector<TRect>& mRects;
        } keep(invalidated);
        region.ForEachRect(keep);
        TPixMapPane::InvalidateRegion(region);
    }
    std::vector<TRect> invalidated;
};

// A child pane that shows a picture with transparency.
class PicturePane : public TPane {
public:
    PicturePane(TPane* parent, const TRect& rect, int32_t id) : TPane(0, parent, rect, nullptr), picture(id) {}
    void DrawContent(TGraphicsPort& port, const TRect* clip) override { DrawPicture(*picture.Entry(), port, kZeroPoint, clip); }
    TPictureRef picture;
};

class StageFixture : public ::testing::Test {
protected:
    explicit StageFixture(uint32_t startMs = 1000) : session(startMs) {}

    void SetUp() override { scene.Start(); }
    void TearDown() override {
        delete pane;
        pane = nullptr;
        scene.End();
    }

    // Puts a picture into the library; pixel(x, y) gives its pixels.
    void AddPicture(int32_t id, int32_t width, int32_t height, TPoint origin,
                    const std::function<uint8_t(int32_t, int32_t)>& pixel) {
        FixturePicture spec;
        spec.width = width;
        spec.height = height;
        spec.origin = origin;
        spec.pixels.resize(size_t(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                spec.pixels[size_t(y * width + x)] = pixel(x, y);
        TImgWriteOptions options;
        options.origin = origin;
        library.Library().Put(kImgType, id, WriteImg(spec.pixels.data(), width, height, options));
        pictures[id] = spec;
    }

    // The game screens' stack: background, static and animation layers under a new pane.
    // made: a pane of the test's own (a root pane of that size), else a plain recording pane.
    void BuildStage(int32_t width, int32_t height, int32_t backgroundId, RecordingPixMapPane* made = nullptr) {
        pane = made ? made : new RecordingPixMapPane(nullptr, {0, 0, width, height});
        background = new TBackgroundLayer(nullptr, nullptr);
        background->SetPictureById(backgroundId);
        staticLayer = new TStaticLayer(pane, false, background, nullptr);
        anim = new TAnimLayer(pane, true, staticLayer, nullptr);
        pane->AttachLayers(anim);
        screen = std::make_unique<TLayerBitmap>(pane->GetSize(), false);
        for (int32_t y = 0; y < height; ++y)
            std::memset(screen->Dib()->RowAddress(y), 0xEE, size_t(width));
    }

    // One frame tick, then the screen repainted where (and only where) the pane invalidated.
    void TickAndPaint() {
        scene.RunFrameTasks();
        Paint();
    }
    void Paint() {
        TBitmapPort port(screen.get());
        for (const TRect& rect : pane->invalidated)
            pane->Draw(port, &rect);
        pane->invalidated.clear();
    }

    // Background (black beside it), then the animation layer's sprites back to front, then the
    // pane's shown children, each with pixel value 0 transparent.
    // overlays: pictures placed last, in order (a modal panel's backdrop).
    std::vector<uint8_t> Reference(int32_t backgroundId, const std::vector<std::pair<int32_t, TPoint>>& overlays = {}) const {
        const int32_t w = pane->GetSize().x, h = pane->GetSize().y;
        std::vector<uint8_t> image(size_t(w * h), 0);
        if (auto it = pictures.find(backgroundId); backgroundId != 0 && it != pictures.end())
            for (int32_t y = 0; y < std::min(h, it->second.height); ++y)
                for (int32_t x = 0; x < std::min(w, it->second.width); ++x)
                    image[size_t(y * w + x)] = it->second.At(x, y);
        auto place = [&](int32_t id, TPoint at) {
            const auto it = pictures.find(id);
            if (id == 0 || it == pictures.end())
                return;
            const FixturePicture& p = it->second;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    const int32_t sx = at.x + p.origin.x + x, sy = at.y + p.origin.y + y;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h && p.At(x, y) != 0)
                        image[size_t(sy * w + sx)] = p.At(x, y);
                }
        };
        const auto& items = anim->Items();
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (auto* sprite = dynamic_cast<const TSprite*>(*it))
                place(sprite->GetPictureId(), sprite->Position());
        for (int32_t i = 0; i < pane->ChildCount(); ++i)
            if (auto* child = dynamic_cast<const PicturePane*>(pane->ChildAtIndex(i)); child && child->IsShown())
                place(child->picture.Id(), child->Position());
        for (const auto& [id, at] : overlays)
            place(id, at);
        return image;
    }

    static void ExpectBitmapEquals(const TLayerBitmap& bitmap, const std::vector<uint8_t>& want, const std::string& what) {
        const int32_t w = bitmap.Width(), h = bitmap.Height();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(int(bitmap.Dib()->RowAddress(y)[x]), int(want[size_t(y * w + x)])) << what << " at " << x << "," << y;
    }

    platform::HeadlessSession session;
    picture_fixtures::ScopedPictureLibrary library;
    TSceneController scene;
    std::map<int32_t, FixturePicture> pictures;
    RecordingPixMapPane* pane = nullptr;
    TBackgroundLayer* background = nullptr;
    TStaticLayer* staticLayer = nullptr;
    TAnimLayer* anim = nullptr;
    std::unique_ptr<TLayerBitmap> screen;
};

} // namespace stage_fixtures
