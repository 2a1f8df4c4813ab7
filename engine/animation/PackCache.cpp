/*
 * Shares packs between animations through a map keyed by type and id, and pins their members in
 * the picture and sound caches. A TPackMemberLoader finds or makes its pack, pins members through
 * the pack's PinMember and records each pin in mFlags, so it gives back exactly what it took. Pack
 * bytes are needed only while members are being read and are released afterwards. The pack's
 * loader count keeps ReleaseIdlePacks from dropping a pack that a loader still points to.
 */
#include "engine/animation/PackCache.h"

#include "engine/foundation/Picture.h"
#include "engine/media/SoundCache.h"
#include "platform/base/Exceptions.h"

namespace {

std::pair<uint32_t, uint32_t> KeyOf(uint32_t type, int32_t id) { return {type, uint32_t(id)}; }

} // namespace

TPackCache& PackCache() {
    // Lives for the whole run; packs still in it at exit are not deleted.
    static auto* cache = new TPackCache;
    return *cache;
}

// --- TCachedPack ------------------------------------------------------------------------------

TCachedPack::TCachedPack(uint32_t packType, int32_t packId) : TResourcePack(packType, packId) {
    // Runs after the base constructor, so a pack that fails there never enters the map.
    PackCache()[KeyOf(packType, packId)] = this;
}

TCachedPack::~TCachedPack() {
    auto& cache = PackCache();
    const auto it = cache.find(KeyOf(PackType(), PackId()));
    // The key may be gone already, as after ReleaseIdlePacks, or belong to another pack; only this
    // pack's own entry is erased.
    if (it != cache.end() && it->second == this)
        cache.erase(it);
}

void TCachedPack::RemoveFromLibraries() {
    // Leaving the list may drop the last reference but the caller's; keep the pack alive until
    // its bytes are released.
    AddRef();
    TResourcePack::RemoveFromLibraries();
    ReleaseData();
    Release();
}

void TCachedPack::LoadAllMembers(std::vector<uint8_t>& flags) {
    for (int32_t i = 0; i < MemberCount(); ++i) {
        if (flags[size_t(i)] == 0) {
            // Pinned first, flagged second: if the pin throws, the flag stays 0 and UnloadAll will
            // not give back a pin that was never taken.
            PinMember(Member(i).id);
            flags[size_t(i)] = 1;
        }
    }
}

bool TPicturePack::IsMemberCached(int32_t id) { return IsPictureCached(id); }

void TPicturePack::PreloadMember(int32_t id) { PreloadPicture(id); }

void TPicturePack::UnpinMember(int32_t id) {
    if (!IsPictureCached(id))
        return;
    TPictureRef ref(id);
    ref.Entry()->PurgeRelease();
}

void TPicturePack::PinMember(int32_t id) {
    TPictureRef ref(id);
    { TLockGuard decode(ref.Entry()); }
    ref.Entry()->PurgeHold();
}

bool TSoundPack::IsMemberCached(int32_t id) { return IsSoundCached(id); }

void TSoundPack::PreloadMember(int32_t id) { PreloadSound(id); }

void TSoundPack::UnpinMember(int32_t id) {
    if (!IsSoundCached(id))
        return;
    TSoundHandle handle(id);
    handle.Entry().PurgeRelease();
}

void TSoundPack::PinMember(int32_t id) {
    TSoundHandle handle(id);
    handle.Lock();
    handle.Unlock();
    handle.Entry().PurgeHold();
}

// --- TPackMemberLoader ------------------------------------------------------------------------

TPackMemberLoader::TPackMemberLoader(uint32_t packType, int32_t packId) {
    const auto it = PackCache().find(KeyOf(packType, packId));
    if (it != PackCache().end()) {
        mPack = it->second;
    } else if (packType == kPicturePackType) {
        mPack = new TPicturePack(packType, packId);
    } else if (packType == kAdpcmPackType || packType == kWavePackType) {
        mPack = new TSoundPack(packType, packId);
    } else {
        char text[24];
        throw CNotSupportedException(std::string(DescribeIdentity(packType, packId, text)) + " is not a pack");
    }
    try {
        mFlags.assign(size_t(mPack->MemberCount()), 0);
    } catch (...) {
        mPack->ReleaseData();
        throw;
    }
    // Counted last, because a constructor that throws gets no destructor call to take the count
    // back.
    ++mPack->mLoaders;
}

TPackMemberLoader::~TPackMemberLoader() {
    // Unpinning still uses the pack, so the count drops afterwards.
    UnloadAll();
    --mPack->mLoaders;
}

void TPackMemberLoader::Preload(bool keep) {
    try {
        // Counts members that are not cached. With five members of which three are cached, those
        // three are pinned where they are, remaining ends at 2, and LoadAllMembers reads just the
        // two unflagged ones. At 0 the pack is not registered at all.
        int32_t remaining = mPack->MemberCount();
        for (int32_t i = 0; i < mPack->MemberCount(); ++i) {
            const int32_t id = mPack->Member(i).id;
            if (mPack->IsMemberCached(id)) {
                --remaining;
                if (mFlags[size_t(i)] == 0) {
                    mPack->PinMember(id);
                    mFlags[size_t(i)] = 1;
                }
            }
        }
        if (remaining > 0) {
            TPackRegistration registration(mPack);
            mPack->LoadAllMembers(mFlags);
        }
    } catch (...) {
        // With keep set, the pins taken before the failure stay with the loader until UnloadAll.
        if (!keep)
            UnloadAll();
        mPack->ReleaseData();
        throw;
    }
    if (!keep)
        UnloadAll();
    mPack->ReleaseData();
}

void TPackMemberLoader::LoadAll() {
    bool missing = false;
    for (int32_t i = 0; i < mPack->MemberCount(); ++i) {
        const int32_t id = mPack->Member(i).id;
        if (mFlags[size_t(i)] != 0)
            continue;
        if (mPack->IsMemberCached(id)) {
            mPack->PinMember(id);
            mFlags[size_t(i)] = 1;
        } else {
            missing = true;
        }
    }
    if (missing) {
        TPackRegistration registration(mPack);
        mPack->LoadAllMembers(mFlags);
    }
}

void TPackMemberLoader::UnloadAll() {
    for (int32_t i = 0; i < mPack->MemberCount(); ++i) {
        if (mFlags[size_t(i)] == 0)
            continue;
        // One failing member must not leave the rest pinned, and the destructor calls this too,
        // where an exception would end the program.
        try {
            mPack->UnpinMember(mPack->Member(i).id);
        } catch (...) {}
        mFlags[size_t(i)] = 0;
    }
}

void TPackMemberLoader::Finish() { mPack->ReleaseData(); }

int32_t TPackMemberLoader::PinnedCount() const {
    int32_t n = 0;
    // Flags are 0 or 1, so their sum is the number of pins.
    for (uint8_t f : mFlags)
        n += f;
    return n;
}

void ReleaseIdlePacks() {
    // Collected first, because erasing inside the loop over the map would invalidate its iterator.
    std::vector<TCachedPack*> idle;
    for (const auto& [key, pack] : PackCache())
        if (pack->RegistrationCount() == 0 && pack->MemberUseCount() == 0 && pack->LoaderCount() == 0)
            idle.push_back(pack);
    for (TCachedPack* pack : idle) {
        // Erased before Release, which may delete the pack and so end the use of its type and id.
        PackCache().erase(KeyOf(pack->PackType(), pack->PackId()));
        pack->Release();
    }
}
