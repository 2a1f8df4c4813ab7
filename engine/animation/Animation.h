#pragma once
// One 'ANIM' resource in memory (AnimFormat.h has the layout) and the stepping of its frames.
// An animation preloads what it lists (packs through pack member loaders, single pictures and
// sounds through their caches) and then, driven by its sprite's clock, turns frames into cel
// states, sound starts and event codes.
//
// Times are timeGetTime milliseconds held in 32 bits and compared across the clock's wrap
// (TimeReached); INT_MAX as `now` means "play everything to the end at once, without sounds".
// Main thread only.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/ResourceHandle.h"

class TPackMemberLoader;

// What one cel slot of a sprite should show after a step.
struct TCelState {
    bool visible = false; // false: the slot keeps its previous look
    int32_t pictureId = 0;
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const TCelState&, const TCelState&) = default;
};

// As `now`: play everything to the end at once, without sounds.
inline constexpr int32_t kTimeNever = INT_MAX;

// True when `now` has reached `time`. Times compare by their signed difference, like the stage
// items' wake times, so a stage keeps running across the clock's wrap; kTimeNever reaches every time.
inline bool TimeReached(int32_t now, int32_t time) { return now == kTimeNever || int32_t(uint32_t(now) - uint32_t(time)) >= 0; }
// Sound packs larger than this are left to load on demand.
inline constexpr uint32_t kLargestPreloadedSoundPack = 512000;

class TAnimation {
public:
    // Reads the resource behind the handle, locked for the time. CResourceException (naming `name`)
    // for a damaged resource; the handle stays the caller's.
    explicit TAnimation(TResourceHandle& handle, const std::string& name = "'ANIM'");
    TAnimation(const TAnimation&) = delete; // owns its loaders' pins
    TAnimation& operator=(const TAnimation&) = delete;
    // Gives back every pin of its pack loaders.
    virtual ~TAnimation();

    // Preloads what the lists name, once: packs get a pack member loader each (their members are
    // pinned in their caches), then their bytes are released; other entries are preloaded into the
    // picture or sound cache when a loader registry knows their type. A '#WAV' pack larger than
    // 512,000 bytes ends the pack pass (neither it nor the packs after it are preloaded). An entry
    // whose pack cannot be made or loaded passes its exception on; each entry is tried once, and a
    // later call goes on with the entries after it.
    virtual void Prepare();
    // Pins again / gives back the pins of / releases the bytes of every pack.
    virtual void LoadPacks();
    virtual void UnloadPacks();
    virtual void ReleasePacks();

    // Shows the frames due at `now`. At the first frame it prepares, blanks the sprite's slots
    // beyond this animation's cels (visible, picture 0) and starts the clock at
    // the earlier of timeGetTime() and now. Then, while now has reached next: the frame's visible cels overwrite their
    // slots' states, its event code (non-zero) is appended to events, its sounds (non-zero, and not
    // when now is INT_MAX) are stored into soundA / soundB, and next moves on by the frame's
    // duration -- from timeGetTime() instead once a sound is pending, so that a frame with a sound
    // starts its time when the sound starts. Stops after the last frame.
    virtual void Advance(int32_t& next, int32_t now, int32_t slotCount, TCelState* states, int32_t& soundA, int32_t& soundB,
                         std::vector<int32_t>& events);

    // The 'ANIM' id it was read from (0 when it was not read by id).
    int32_t ResourceId() const { return mResourceId; }
    void SetResourceId(int32_t id) { mResourceId = id; }

    bool IsFinished() const { return mFrameIndex >= FrameCount(); }
    int32_t FrameIndex() const { return mFrameIndex; }
    int32_t FrameCount() const { return mData.FrameCount(); }
    int32_t CelCount() const { return mData.celsPerFrame; }
    bool IsPrepared() const { return mPrepared; }
    const TAnimData& Data() const { return mData; }
    // The loader of list entry i (list A first), null when the entry is not a preloaded pack.
    TPackMemberLoader* Loader(size_t entry) const;

private:
    TAnimData mData;
    std::vector<TAnimListEntry> mEntries;
    std::vector<std::unique_ptr<TPackMemberLoader>> mLoaders; // one slot per list entry
    size_t mNextEntry = 0;                                    // the pack pass goes on from here
    bool mPrepared = false;
    int32_t mFrameIndex = 0;
    int32_t mResourceId = 0;
};
