#pragma once
// The pack cache and pack member loaders: how animations bring every picture and sound of a pack
// into the picture or sound cache at once and keep them there.
// - TCachedPack: a pack entered in the pack cache under (pack type, pack id). TPicturePack ('#IMG')
//   pins its members in the picture cache, TSoundPack ('#IMA', '#WAV') in the sound cache. A
//   pinned member cannot be purged until it is unpinned.
// - TPackMemberLoader: made for a pack identity (the pack is made and cached on first use);
//   Preload brings every member into its cache, registering the pack in the library list only
//   while members must be read from it, and pins them for as long as the loader keeps them.
// - ReleaseIdlePacks: drops the packs nobody uses any more (a screen closes, after the caches have
//   let go of the members).
// Members come from the caches by their ordinary identities, so a member already cached from
// elsewhere (another pack, the library file) is pinned where it is. Main thread only.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/foundation/ResourcePack.h"

class TCachedPack : public TResourcePack {
public:
    // Makes the pack (see TResourcePack) and enters it in the pack cache, which keeps the
    // reference it was made with.
    TCachedPack(uint32_t packType, int32_t packId);
    // Leaves the pack cache.
    ~TCachedPack() override;

    // Leaves the library list and frees the pack's bytes (they are read again on demand).
    void RemoveFromLibraries() override;

    // Pins every member whose flag is 0 and sets its flag.
    virtual void LoadAllMembers(std::vector<uint8_t>& flags);
    virtual bool IsMemberCached(int32_t id) = 0;
    virtual void PreloadMember(int32_t id) = 0;
    // Only for a cached member: gives back one pin.
    virtual void UnpinMember(int32_t id) = 0;
    // Loads the member into its cache (through the library list) and pins it there.
    virtual void PinMember(int32_t id) = 0;

    // Loaders made for this pack and still alive.
    int32_t LoaderCount() const { return mLoaders; }

private:
    friend class TPackMemberLoader;
    int32_t mLoaders = 0;
};

class TPicturePack final : public TCachedPack {
public:
    using TCachedPack::TCachedPack;
    bool IsMemberCached(int32_t id) override;
    void PreloadMember(int32_t id) override;
    void UnpinMember(int32_t id) override;
    void PinMember(int32_t id) override;
};

class TSoundPack final : public TCachedPack {
public:
    using TCachedPack::TCachedPack;
    bool IsMemberCached(int32_t id) override;
    void PreloadMember(int32_t id) override;
    void UnpinMember(int32_t id) override;
    void PinMember(int32_t id) override;
};

// (pack type, pack id), each compared as unsigned.
using TPackCache = std::map<std::pair<uint32_t, uint32_t>, TCachedPack*>;
TPackCache& PackCache();

class TPackMemberLoader {
public:
    // The cached pack of the identity, made when absent: a TSoundPack for '#IMA' and '#WAV', a
    // TPicturePack for '#IMG'; CNotSupportedException for any other type, CResourceException when
    // no library holds the pack or its directory is damaged. No member is pinned yet.
    TPackMemberLoader(uint32_t packType, int32_t packId);
    TPackMemberLoader(const TPackMemberLoader&) = delete; // one set of pins, given back once
    TPackMemberLoader& operator=(const TPackMemberLoader&) = delete;
    // Gives back every pin (UnloadAll).
    ~TPackMemberLoader();

    // Brings every member into its cache and pins it; with keep 0 the pins are given back again
    // at once, so the members stay cached but purgeable. The pack's bytes are released at the end.
    // A member that cannot be loaded passes its exception on, after the pins of a keep-0 preload
    // have been given back.
    void Preload(bool keep);
    // Pins every member not pinned by this loader, reading again, through a registration of the
    // pack, those that left their cache meanwhile.
    void LoadAll();
    // Gives back every pin this loader holds; errors are ignored.
    void UnloadAll();
    // Releases the pack's bytes (read again on demand).
    void Finish();

    TCachedPack* Pack() const { return mPack; }
    int32_t PinnedCount() const;

private:
    TCachedPack* mPack;          // lives in the pack cache while this loader does
    std::vector<uint8_t> mFlags; // 1 while this loader holds that member pinned
};

// For every cached pack that is not registered and has no member handle or loader alive: leaves
// the cache and drops the cache's reference (the pack is deleted when that was the last).
void ReleaseIdlePacks();
