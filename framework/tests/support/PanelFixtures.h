#pragma once
// What the options panel and save prompt tests start from: a headless session on a scratch
// machine, a library file (written with the library and picture writers) that holds the panels'
// pictures and sounds, a sound device whose channels keep what they play with the sound ids, a
// pool of four channels, a signed-in child and a 640 x 480 root pane for the panels to open over.
// Presses and releases go through the pane tree as the view hands them on.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "engine/stage/ModalPane.h"
#include "engine/stage/Pane.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/OptionsPanel.h"
#include "framework/tests/support/FakeUser.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/base/Clock.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/Surface.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"

namespace panel_fixtures {

// A sound the device was given: the channel and the id of the cached sound.
struct SoundPlay {
    int channel;
    int32_t id;
    bool operator==(const SoundPlay&) const = default;
};

class RecordingSoundDevice : public test_devices::ChanneledTestDevice {
public:
    int PlayMemory(TSoundSample* sample, int channel, int flags) override {
        const auto* handle = reinterpret_cast<const TSoundHandle*>(sample->ClientValue());
        plays.push_back({channel, handle ? handle->Entry().Id() : 0});
        return ChanneledTestDevice::PlayMemory(sample, channel, flags);
    }
    std::vector<SoundPlay> plays;
};

// A picture of `cells` cells side by side, each w x h: cell i is painted colour + i, with a
// transparent (0) one-pixel frame around each cell when `framed`.
inline std::vector<uint8_t> CellPicture(int32_t cells, int32_t w, int32_t h, uint8_t colour, bool framed = false) {
    std::vector<uint8_t> pixels(size_t(cells * w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < cells * w; ++x) {
            const int32_t cx = x % w;
            const bool edge = framed && (cx == 0 || y == 0 || cx == w - 1 || y == h - 1);
            pixels[size_t(y * cells * w + x)] = edge ? 0 : uint8_t(colour + x / w);
        }
    return WriteImg(pixels.data(), cells * w, h);
}

// The root pane: keeps what its children invalidate (in its coordinates) with the time.
class RecordingRoot : public TContainerPane {
public:
    RecordingRoot() : TContainerPane(0, nullptr, {0, 0, 640, 480}, nullptr) {}
    struct Invalidation {
        TRect rect;
        uint32_t ms;
    };
    void OnInvalidate(const TRect& rect, int32_t) override { invalidated.push_back({rect, timeGetTime()}); }
    std::vector<Invalidation> invalidated;
};

// The pane and its children drawn into an 8-bit picture of its size (0 where nothing is drawn).
inline platform::Surface8 Snapshot(TPane& pane) {
    TLayerBitmap bitmap(pane.GetSize(), false);
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memset(bitmap.Dib()->RowAddress(y), 0, size_t(bitmap.Width()));
    {
        TBitmapPort port(&bitmap);
        pane.Draw(port, nullptr);
    }
    platform::Surface8 surface(bitmap.Width(), bitmap.Height());
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memcpy(surface.Row(y), bitmap.Dib()->RowAddress(y), size_t(bitmap.Width()));
    return surface;
}

// Colours for the golden pictures, so that a person can tell the indices apart: 0 black, the
// others spread over the colour cube.
inline void UseGoldenColours() {
    platform::Palette256& palette = platform::HardwarePalette();
    for (int i = 1; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i * 37), uint8_t(i * 91 + 40), uint8_t(i * 173 + 80)};
    palette[0] = {0, 0, 0};
}

// The options panels' pictures and sounds of all three games. The pictures have sizes that tell
// them apart; with `framed`, each cell has a transparent frame.
namespace sizes {
constexpr int32_t kBackdropW = 440, kBackdropH = 300;
constexpr int32_t kChoiceCell = 20;
constexpr int32_t kCancelCellW = 80, kTwoCellW = 90, kOneCellW = 100, kPushCellH = 30;
constexpr int32_t kThumbW = 10, kThumbH = 20, kSizeThumbW = 8;
constexpr int32_t kStripCellW = 30, kStripCellH = 20;
} // namespace sizes

using ResourceMap = std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>;

inline std::vector<uint8_t> ShortSound() { return wave_fixtures::PcmWave(1, 22050, 8, std::vector<uint8_t>(32, 0x80)); }

inline ResourceMap OptionsPanelResources(bool framed) {
    using namespace sizes;
    ResourceMap out;
    auto picture = [&out](int32_t id, std::vector<uint8_t> bytes) { out[{kImgType, id}] = std::move(bytes); };
    for (const TOptionsPanelLayout* l : {&k9mmOptionsLayout, &kMancalaOptionsLayout, &kGomokuOptionsLayout}) {
        picture(l->backdropPicture, CellPicture(1, kBackdropW, kBackdropH, 30, framed));
        picture(l->levelSlider.thumbPicture, CellPicture(1, kThumbW, kThumbH, 60, framed));
        picture(l->choicePicture, CellPicture(2, kChoiceCell, kChoiceCell, 80, framed));
        picture(l->cancel.picture, CellPicture(3, kCancelCellW, kPushCellH, 100, framed));
        picture(l->twoPlayers.picture, CellPicture(3, kTwoCellW, kPushCellH, 120, framed));
        picture(l->onePlayer.picture, CellPicture(3, kOneCellW, kPushCellH, 140, framed));
        if (l->gameChoiceCount > 0 && l->gameChoicePicture != l->choicePicture)
            picture(l->gameChoicePicture, CellPicture(2, kChoiceCell, kChoiceCell, 90, framed));
        if (l->hasBoardSize) {
            picture(l->boardSizeSlider.thumbPicture, CellPicture(1, kSizeThumbW, kThumbH, 160, framed));
            picture(l->boardSizeStripPicture, CellPicture(l->boardSizeStripCells, kStripCellW, kStripCellH, 180, framed));
        }
        out[{kWaveSoundType, l->clickSound}] = ShortSound();
    }
    out[{kWaveSoundType, kOptionsGreetingSound}] = ShortSound();
    return out;
}

class PanelTest : public ::testing::Test {
protected:
    PanelTest() : user("C:\\TSQ\\Kid00001", "Ann") {}

    void SetUp() override {
        RegisterPictureLoaders();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
        root = new RecordingRoot;
    }
    void TearDown() override {
        delete root;
        root = nullptr;
        DeleteClosedModalPanes();
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        EmptySoundCache();
        RemoveAllLibraries();
        gPictureLoaders.Clear();
        gPaletteLoaders.Clear();
    }

    void AddPicture(int32_t id, std::vector<uint8_t> bytes) { resources[{kImgType, id}] = std::move(bytes); }
    void AddSound(int32_t id) { resources[{kWaveSoundType, id}] = ShortSound(); }
    void RemoveResource(uint32_t type, int32_t id) { resources.erase({type, id}); }
    // Writes the library file with everything added and makes it the one library.
    void InstallResources() {
        std::vector<std::pair<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>> list(resources.begin(), resources.end());
        framework_testing::InstallLibrary(list);
    }

    // A press and a release at a point of the root pane, as the view hands them on.
    void Click(TPoint at) { Click(at, at); }
    void Click(TPoint down, TPoint up) {
        root->HandleButtonDown({down.x, down.y, 1});
        root->HandleButtonUp({up.x, up.y, 0});
    }
    void Key(uint32_t key) {
        ASSERT_NE(gFocusPane, nullptr);
        gFocusPane->OnKeyDown({key, 0});
    }

    std::vector<int32_t> PlayedIds() const {
        std::vector<int32_t> ids;
        for (const SoundPlay& play : device.plays)
            ids.push_back(play.id);
        return ids;
    }
    // The pool channel a ticket owns, or -1.
    static int ChannelOf(const TSoundPoolTicket& ticket) {
        const TSoundPlayer* player = FindPoolChannel(ticket.key, false);
        return player ? player->Number() : -1;
    }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    RecordingSoundDevice device;
    framework_testing::FakeUser user;
    ResourceMap resources;
    RecordingRoot* root = nullptr;
};

} // namespace panel_fixtures
