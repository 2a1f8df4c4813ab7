#pragma once
// Fixtures of the animation tests: a big-endian library in memory with the picture and sound
// loaders registered, a channeled test device with eight channels and a pool of four, a virtual
// clock, and small pictures, sounds, packs and 'ANIM' resources made with our writers.

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/PictureWriter.h"
#include "engine/foundation/ResourcePack.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Clock.h"

namespace animation_fixtures {

// A w × h picture of one colour.
inline std::vector<uint8_t> Img(uint8_t colour, int32_t w = 2, int32_t h = 2) {
    const std::vector<uint8_t> pixels(size_t(w) * size_t(h), colour);
    return WriteImg(pixels.data(), w, h);
}

// 8-bit mono PCM at 1000 Hz: `ms` milliseconds of sound.
inline std::vector<uint8_t> Wave(uint32_t ms) { return wave_fixtures::PcmWave(1, 1000, 8, std::vector<uint8_t>(ms, 0x80)); }

// A frame for AnimOf: duration, event, sounds, then the cels' (picture, x, y, visible).
struct Cel {
    int32_t picture = 0;
    int16_t x = 0;
    int16_t y = 0;
    bool visible = true;
};
struct Frame {
    int32_t duration = 100;
    int32_t event = 0;
    int32_t soundA = 0;
    int32_t soundB = 0;
    std::vector<Cel> cels;
};

// An animation of the frames (each with `cels` cels; missing cels are invisible picture 0), listing
// `entries` for preloading.
inline TAnimData AnimOf(int32_t cels, const std::vector<Frame>& frames, std::vector<TAnimListEntry> entries = {}) {
    TAnimData a;
    a.celsPerFrame = cels;
    a.listA = std::move(entries);
    for (const Frame& f : frames) {
        a.frames.push_back({f.duration, f.event, f.soundA, f.soundB, 0});
        for (int32_t i = 0; i < cels; ++i) {
            TAnimCel cel;
            if (size_t(i) < f.cels.size()) {
                const Cel& c = f.cels[size_t(i)];
                cel = {c.picture, uint8_t(c.visible ? 1 : 0), 0, c.y, c.x, 0, 0};
            }
            a.cels.push_back(cel);
        }
    }
    return a;
}

// The library, loaders, sound device, channels and pool every animation test starts from.
class AnimationWorld : public testing::Test {
protected:
    AnimationWorld() {
        library = new testing_resources::MemoryLibrary(nullptr, true);
        AddLibrary(library);
        RegisterPictureLoaders();
        RegisterSoundLoaders();
        SetChanneledSoundDevice(&device);
        SetSoundChannelCount(8);
        CreateSoundPool(4);
    }
    ~AnimationWorld() override {
        DestroySoundPool();
        SetChanneledSoundDevice(nullptr);
        // The sound cache is a global object: entries left at exit would be lost, not deleted.
        EmptySoundCache();
    }
    void PutAnim(int32_t id, const TAnimData& anim) { library->Put(kAnimType, id, WriteAnim(anim)); }
    // The pool channel a ticket owns, or -1.
    int ChannelOf(const TSoundPoolTicket& ticket) {
        for (const TSoundPoolSlot& slot : SoundPool())
            if (slot.key == ticket.key)
                return slot.player->Number();
        return -1;
    }

    platform::ScopedVirtualClock clock{10000};
    test_devices::ChanneledTestDevice device;
    testing_resources::MemoryLibrary* library; // the library list holds the reference
};

} // namespace animation_fixtures
