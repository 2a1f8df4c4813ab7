/*
 * Decodes one animation resource, preloads the pictures and sounds it lists and steps through its
 * frames. Prepare works in two passes, packs first and single entries second, with mLoaders
 * running parallel to mEntries. Advance calls Prepare at frame 0 and then only fills the caller's
 * cel states, sound ids and event list, leaving it to the caller to show, play or report them.
 * mFrameIndex never goes back, so an object plays through once.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/animation/PackCache.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundCache.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"

namespace {

bool IsPackType(uint32_t type) { return (type >> 24) == '#'; }

int32_t Now() { return int32_t(timeGetTime()); }

// Times wrap like the clock they come from.
int32_t AddMs(int32_t time, int32_t ms) { return int32_t(uint32_t(time) + uint32_t(ms)); }

} // namespace

TAnimation::TAnimation(TResourceHandle& handle, const std::string& name) {
    TLockGuard lock(handle);
    const platform::ByteReader bytes(static_cast<const uint8_t*>(handle.ConstData()), handle.Size(), name);
    mData = DecodeAnim(bytes, handle.NeedsByteSwap());
    mEntries = mData.Entries();
}

// Defined here because destroying the loaders needs the full TPackMemberLoader, which the header
// only declares.
TAnimation::~TAnimation() = default;

TPackMemberLoader* TAnimation::Loader(size_t entry) const { return entry < mLoaders.size() ? mLoaders[entry].get() : nullptr; }

void TAnimation::Prepare() {
    if (mPrepared)
        return;
    if (mLoaders.empty())
        mLoaders.resize(mEntries.size());
    // The pack pass. mNextEntry moves before each attempt, so an entry whose pack fails is
    // reported once and the next call goes on after it.
    while (mNextEntry < mEntries.size()) {
        const size_t i = mNextEntry;
        const TAnimListEntry& e = mEntries[i];
        if (e.type == kWavePackType && HasResource(e.type, e.id) && ResourceSize(e.type, e.id) > kLargestPreloadedSoundPack) {
            // Moving to the end makes the stop final: a later call does not take up the pack pass
            // again.
            mNextEntry = mEntries.size();
            break;
        }
        ++mNextEntry;
        if (!IsPackType(e.type) || mLoaders[i])
            continue;
        // The loader is stored before it loads, so pins taken before a failure stay owned and are
        // given back with the animation.
        mLoaders[i] = std::make_unique<TPackMemberLoader>(e.type, e.id);
        mLoaders[i]->Preload(true);
    }
    for (const auto& loader : mLoaders)
        if (loader)
            loader->Finish();
    for (const TAnimListEntry& e : mEntries) {
        if (IsPackType(e.type))
            continue;
        if (gPictureLoaders.HasType(e.type)) {
            try {
                TPictureRef(e.id).Preload();
            } catch (...) {} // a picture that cannot be found shows nothing, as it would later
        } else if (gSoundLoaders.HasType(e.type)) {
            PreloadSound(e.id);
        }
    }
    // Reached only when nothing threw; after an exception the next call resumes the pack pass at
    // mNextEntry.
    mPrepared = true;
}

void TAnimation::LoadPacks() {
    for (const auto& loader : mLoaders)
        if (loader)
            loader->LoadAll();
}

// The loaders themselves stay, so LoadPacks can pin the same members again.
void TAnimation::UnloadPacks() {
    for (const auto& loader : mLoaders)
        if (loader)
            loader->UnloadAll();
}

void TAnimation::ReleasePacks() {
    for (const auto& loader : mLoaders)
        if (loader)
            loader->Finish();
}

void TAnimation::Advance(int32_t& next, int32_t now, int32_t slotCount, TCelState* states, int32_t& soundA, int32_t& soundB,
                         std::vector<int32_t>& events) {
    const int32_t cels = std::min(CelCount(), slotCount);
    if (mFrameIndex == 0) {
        Prepare();
        for (int32_t slot = CelCount(); slot < slotCount; ++slot)
            states[slot] = TCelState{true, 0, 0, 0};
        const int32_t clock = Now();
        // Keeps next from lying after now, so the first frame is due at once even when Prepare
        // took long: with now 1000 and clock 1200, next is 1000. For kTimeNever it is the clock,
        // which keeps INT_MAX out of the sums below.
        next = TimeReached(now, clock) ? clock : now;
    }
    // Late ticks catch up: with next 1000, now 1100 and 40 ms frames, the frames at 1000, 1040 and
    // 1080 run and next becomes 1120. Events of all three are kept, but a later sound replaces an
    // earlier one on the same channel.
    while (mFrameIndex < FrameCount() && TimeReached(now, next)) {
        const TAnimFrame& frame = mData.frames[size_t(mFrameIndex)];
        const TAnimCel* cel = mData.CelsOf(mFrameIndex);
        std::string flags;
        for (int32_t slot = 0; slot < cels; ++slot) {
            flags += cel[slot].visible ? '1' : '0';
            if (cel[slot].visible)
                states[slot] = TCelState{true, cel[slot].pictureId, cel[slot].x, cel[slot].y};
        }
        if (frame.eventCode != 0)
            events.push_back(frame.eventCode);
        if (now != kTimeNever) {
            if (frame.soundA != 0)
                soundA = frame.soundA;
            if (frame.soundB != 0)
                soundB = frame.soundB;
        }
        next = (soundA != 0 || soundB != 0) ? AddMs(Now(), frame.duration) : AddMs(next, frame.duration);
        platform::DebugPrintOn(platform::TraceChannel::General, "%2d:%s\t#%3d #%3d\n", int(mFrameIndex), flags.c_str(),
                               int(frame.soundA), int(frame.soundB));
        ++mFrameIndex;
    }
}
