#pragma once
// Resource packs: one resource of a library that bundles many small resources of one kind, so
// that loading it brings all of them in with a single read. A pack is itself a resource library:
// while registered in the library list, the caches find its members under their ordinary
// identities ('IMG ', 'IMA ' or 'WAVE' with the member's id).
//
// Pack resource (numbers in the library's byte order):
//   0        4  member count n
//   4 + 12i  4  member i: id
//   8 + 12i  4  member i: size in bytes
//  12 + 12i  4  member i: offset of its first byte, counted from the count word
//   ...         member bytes, each stored exactly like a stand-alone resource of its type
// Only the directory is read by the pack; each member's own numbers are its reader's business
// (the member handle answers NeedsByteSwap like the pack's library).
//
// The directory is outside input: it must fit the resource (4 + 12n bytes) and every member must
// lie inside it (offset + size <= resource size, in 64-bit arithmetic); otherwise the pack is
// refused with CResourceException before any member is served.
//
// Ownership: a pack is reference counted like every library. Registration (TPackRegistration)
// puts it into the library list, which then holds a reference of its own. Member handles keep a
// plain pointer to the pack and count as its users (MemberUseCount): they must be gone before the
// pack is. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/ByteReader.h"

inline constexpr uint32_t kPicturePackType = '#IMG';
inline constexpr uint32_t kAdpcmPackType = '#IMA';
inline constexpr uint32_t kWavePackType = '#WAV';

// The type of a pack's members: 'IMG ' for '#IMG', 'IMA ' for '#IMA', 'WAVE' for '#WAV'; 0 for
// any other type (not a pack this system knows).
uint32_t PackMemberType(uint32_t packType);

// One directory entry, numbers in machine order.
struct TPackMember {
    int32_t id = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // from the pack's first byte
    friend bool operator==(const TPackMember&, const TPackMember&) = default;
};

// Decodes and checks the directory of the pack whose bytes the reader holds (the whole resource).
// CResourceException naming the reader when the count or a member does not fit.
std::vector<TPackMember> DecodePackDirectory(const platform::ByteReader& pack, bool byteSwap);

// The writer: a pack resource holding the members in the given order, directory first, member
// bytes after it in the same order. Big-endian unless asked otherwise. CResourceException when the
// pack would not fit 32-bit offsets.
struct TPackWriteMember {
    int32_t id = 0;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> WritePack(const std::vector<TPackWriteMember>& members, bool bigEndian = true);

class TResourcePack : public TResourceLibrary {
public:
    // Opens the pack resource (packType, packId) through the library list and reads its
    // directory (loading the pack's bytes). CNotSupportedException for a type that is not a pack,
    // CResourceException when no library holds it or its directory is damaged; nothing is left
    // open then. Reference count 1, not registered.
    TResourcePack(uint32_t packType, int32_t packId);
    ~TResourcePack() override;

    // A new member handle; CResourceException when (type, id) is not a member.
    TResourceHandle* OpenResource(uint32_t type, int32_t id) override;
    uint32_t ResourceSize(uint32_t type, int32_t id) override;
    // Copies the member out of the pack's bytes (loading them when needed).
    void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) override;
    bool NeedsByteSwap() const override;
    bool HasResource(uint32_t type, int32_t id) override;

    // The pack's bytes: loaded on demand, pinned while locked, freed by ReleaseData when unpinned.
    virtual void LockData();
    virtual void UnlockData();
    virtual bool IsDataLocked() const;
    virtual bool IsDataLoaded() const;
    virtual void LoadData();
    // Frees the pack's bytes unless they are locked; the bytes freed (0 when locked or not loaded).
    virtual uint32_t ReleaseData();

    // Index of the first member equal to (type, id), or -1.
    virtual int32_t FindMember(uint32_t type, int32_t id) const;
    // The member's first byte (loading the pack's bytes when needed), null for an index outside
    // the table. Valid while the caller keeps the data locked.
    virtual const uint8_t* MemberData(int32_t index);
    // The member's size, 0 for an index outside the table.
    virtual uint32_t MemberSize(int32_t index) const;
    // Member handles count themselves in and out; the first one loads the pack's bytes.
    virtual void UseMember();
    virtual void UnuseMember();
    // Joins the library list as its last library (one more reference) / leaves it again.
    virtual void AddToLibraries();
    virtual void RemoveFromLibraries();

    uint32_t PackType() const { return mPackType; }
    int32_t PackId() const { return mPackId; }
    uint32_t MemberType() const { return mMemberType; }
    int32_t MemberCount() const { return int32_t(mMembers.size()); }
    const TPackMember& Member(int32_t index) const { return mMembers.at(size_t(index)); }
    int32_t MemberUseCount() const { return mUseCount; }
    int32_t RegistrationCount() const { return mRegistrations; }

private:
    friend class TPackRegistration;
    void BuildIndex();
    int32_t MemberOrThrow(uint32_t type, int32_t id) const;

    uint32_t mPackType;
    int32_t mPackId;
    uint32_t mMemberType;
    std::unique_ptr<TResourceHandle> mHandle; // the pack resource itself
    std::unique_ptr<TLockGuard> mDataLock;    // held while LockData levels are open
    int32_t mDataLocks = 0;
    int32_t mUseCount = 0;
    std::vector<TPackMember> mMembers;
    int32_t mRegistrations = 0;
};

// A member of a pack as a resource handle. Locking a member locks the whole pack's bytes.
class TPackResourceHandle : public TResourceHandle {
public:
    TPackResourceHandle(TResourcePack* pack, int32_t index);
    ~TPackResourceHandle() override;

    void Lock() override { mPack->LockData(); }
    void Unlock() override { mPack->UnlockData(); }
    void* Data() const override;
    bool NeedsByteSwap() const override { return mPack->NeedsByteSwap(); }
    uint32_t Size() const override { return mPack->MemberSize(mIndex); }
    bool IsLoaded() const override { return mPack->IsDataLoaded(); }
    void Load() override { mPack->LoadData(); }
    uint32_t Unload() override { return mPack->ReleaseData(); }

private:
    TResourcePack* mPack;
    int32_t mIndex;
};

// Keeps a pack in the library list for a scope: the first registration adds it, the last one
// removes it again.
class TPackRegistration {
public:
    explicit TPackRegistration(TResourcePack* pack);
    TPackRegistration(const TPackRegistration&) = delete; // one registration, one release
    TPackRegistration& operator=(const TPackRegistration&) = delete;
    ~TPackRegistration();

private:
    TResourcePack* mPack;
};
