/*
 * Reads and writes packs, and serves a pack's members as a library of their own. The constructor
 * opens the pack resource through the library list and decodes its directory once; members are
 * then found in that table and their bytes by offset in the pack's single handle. Member handles
 * forward locking and loading to the pack, so all of them share one block of bytes and one lock
 * count. Registrations are counted on the pack, and the first and last of them put it into the
 * library list and take it out.
 */
#include "engine/foundation/ResourcePack.h"

#include <cstring>
#include <string>

#include "engine/foundation/ElfLibraryFormat.h"
#include "platform/base/Exceptions.h"

namespace {

// 64-bit constants make the directory arithmetic 64-bit too, so 12 times the largest 32-bit count
// does not wrap.
constexpr uint64_t kPackCountSize = 4;
constexpr uint64_t kPackEntrySize = 12;

std::string PackName(uint32_t type, int32_t id) {
    char text[24];
    return DescribeIdentity(type, id, text);
}

} // namespace

uint32_t PackMemberType(uint32_t packType) {
    switch (packType) {
    case kPicturePackType: return 'IMG ';
    case kAdpcmPackType: return 'IMA ';
    case kWavePackType: return 'WAVE';
    default: return 0;
    }
}

std::vector<TPackMember> DecodePackDirectory(const platform::ByteReader& pack, bool byteSwap) {
    const platform::ByteOrder order = platform::ByteOrderFor(byteSwap);
    const uint64_t size = pack.Size();
    if (size < kPackCountSize)
        throw CResourceException(pack.Name() + ": pack shorter than its member count");
    // The reader passed in is const, so the reading position moves in a slice over the same bytes.
    platform::ByteReader r = pack.Slice(0, pack.Size());
    const uint32_t count = r.U32(order);
    // Checked before the vector is made, so a damaged count cannot ask for more entries than the
    // resource has room for. Three members need 4 + 36 = 40 bytes.
    if (kPackCountSize + kPackEntrySize * count > size)
        throw CResourceException(pack.Name() + ": pack directory of " + std::to_string(count) +
                                 " members does not fit the resource");
    std::vector<TPackMember> members(count);
    for (uint32_t i = 0; i < count; ++i) {
        TPackMember& m = members[i];
        m.id = r.S32(order);
        m.size = r.U32(order);
        m.offset = r.U32(order);
        // In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
        if (uint64_t(m.offset) + m.size > size)
            throw CResourceException(pack.Name() + ": pack member " + std::to_string(m.id) + " lies outside the resource");
    }
    return members;
}

std::vector<uint8_t> WritePack(const std::vector<TPackWriteMember>& members, bool bigEndian) {
    uint64_t total = kPackCountSize + kPackEntrySize * members.size();
    for (const TPackWriteMember& m : members)
        total += m.bytes.size();
    // Once the total fits 32 bits, so do the count, every size and every offset narrowed below.
    if (total > UINT32_MAX)
        throw CResourceException("pack larger than 4 GB");
    std::vector<uint8_t> out(size_t(total), 0);
    WriteElfU32(out.data(), uint32_t(members.size()), bigEndian);
    // Members follow the directory without padding. Two members of 10 and 6 bytes give a 28-byte
    // directory, offsets 28 and 38, and 44 bytes in all.
    uint64_t offset = kPackCountSize + kPackEntrySize * members.size();
    for (size_t i = 0; i < members.size(); ++i) {
        uint8_t* entry = out.data() + kPackCountSize + kPackEntrySize * i;
        WriteElfU32(entry, uint32_t(members[i].id), bigEndian);
        WriteElfU32(entry + 4, uint32_t(members[i].bytes.size()), bigEndian);
        WriteElfU32(entry + 8, uint32_t(offset), bigEndian);
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes. The member still gets its directory entry.
        if (!members[i].bytes.empty())
            std::memcpy(out.data() + offset, members[i].bytes.data(), members[i].bytes.size());
        offset += members[i].bytes.size();
    }
    return out;
}

// --- TResourcePack ----------------------------------------------------------------------------

TResourcePack::TResourcePack(uint32_t packType, int32_t packId)
        : mPackType(packType), mPackId(packId), mMemberType(PackMemberType(packType)) {
    // Refused before anything is opened. If a later step throws, mHandle is already a complete
    // member and deletes the handle, though the pack's own destructor does not run.
    if (mMemberType == 0)
        throw CNotSupportedException(PackName(packType, packId) + " is not a pack");
    // The leading :: picks the search through the library list; the bare name would be this
    // class's own OpenResource.
    mHandle.reset(::OpenResource(packType, packId));
    BuildIndex();
}

// A registered pack is held by the library list, so it cannot come here while registered.
TResourcePack::~TResourcePack() {
    // The guard unlocks the handle when it goes, so it must go while the handle still exists.
    mDataLock.reset();
    mHandle.reset();
}

void TResourcePack::BuildIndex() {
    LoadData();
    // Pins the bytes while they are decoded. mMembers holds decoded copies, so lookups keep
    // working after the bytes are freed.
    TLockGuard lock(mHandle.get());
    const platform::ByteReader bytes(static_cast<const uint8_t*>(mHandle->ConstData()), mHandle->Size(),
                                     PackName(mPackType, mPackId));
    mMembers = DecodePackDirectory(bytes, mHandle->NeedsByteSwap());
}

int32_t TResourcePack::MemberOrThrow(uint32_t type, int32_t id) const {
    const int32_t index = FindMember(type, id);
    if (index < 0)
        throw CResourceException(PackName(type, id) + " is not a member of " + PackName(mPackType, mPackId));
    return index;
}

TResourceHandle* TResourcePack::OpenResource(uint32_t type, int32_t id) {
    return new TPackResourceHandle(this, MemberOrThrow(type, id));
}

uint32_t TResourcePack::ResourceSize(uint32_t type, int32_t id) { return MemberSize(MemberOrThrow(type, id)); }

// The size check comes before any loading or copying, so a buffer that is too small is left
// untouched.
void TResourcePack::ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) {
    const int32_t index = MemberOrThrow(type, id);
    const uint32_t size = MemberSize(index);
    if (capacity < size)
        throw CResourceException("buffer too small for " + PackName(type, id));
    LoadData();
    TLockGuard lock(mHandle.get());
    if (size != 0)
        std::memcpy(buffer, static_cast<const uint8_t*>(mHandle->ConstData()) + mMembers[size_t(index)].offset, size);
}

bool TResourcePack::NeedsByteSwap() const { return mHandle && mHandle->NeedsByteSwap(); }

bool TResourcePack::HasResource(uint32_t type, int32_t id) { return mHandle && FindMember(type, id) >= 0; }

void TResourcePack::LockData() {
    LoadData();
    // Only the first level locks the handle; deeper levels just count. The count rises last, so a
    // load or lock that throws leaves it as it was.
    if (mDataLocks == 0)
        mDataLock = std::make_unique<TLockGuard>(mHandle.get());
    ++mDataLocks;
}

void TResourcePack::UnlockData() {
    // An unlock without a matching lock is ignored, which keeps the count from going negative.
    if (mDataLocks <= 0)
        return;
    if (--mDataLocks == 0)
        mDataLock.reset();
}

// Asks the handle and not mDataLocks, so a guard held directly on the handle also keeps
// ReleaseData from freeing the bytes.
bool TResourcePack::IsDataLocked() const { return mHandle->LockCount() > 0; }

bool TResourcePack::IsDataLoaded() const { return mHandle->IsLoaded(); }

// The directory was decoded once, when the pack was made; reloading brings back the same bytes.
void TResourcePack::LoadData() {
    if (!mHandle->IsLoaded())
        mHandle->Load();
}

uint32_t TResourcePack::ReleaseData() { return IsDataLocked() ? 0 : mHandle->Unload(); }

// A linear search in directory order, so the first of several equal ids wins. The pack's own type,
// such as '#IMG', differs from the member type and gives -1.
int32_t TResourcePack::FindMember(uint32_t type, int32_t id) const {
    if (type != mMemberType)
        return -1;
    for (size_t i = 0; i < mMembers.size(); ++i)
        if (mMembers[i].id == id)
            return int32_t(i);
    return -1;
}

const uint8_t* TResourcePack::MemberData(int32_t index) {
    if (index < 0 || index >= MemberCount())
        return nullptr;
    LoadData();
    // This guard ends with the return. The pointer outlives it only because unlocking keeps the
    // bytes, so a caller needs its own lock to rule out ReleaseData.
    TLockGuard lock(mHandle.get());
    return static_cast<const uint8_t*>(mHandle->ConstData()) + mMembers[size_t(index)].offset;
}

uint32_t TResourcePack::MemberSize(int32_t index) const {
    if (index < 0 || index >= MemberCount())
        return 0;
    return mMembers[size_t(index)].size;
}

void TResourcePack::UseMember() {
    // Loads before counting: if the load throws, the count is unchanged, and the handle under
    // construction never runs the destructor that would count it out.
    if (mUseCount == 0)
        LoadData();
    ++mUseCount;
}

// The bytes stay loaded after the last user leaves; ReleaseData is what frees them.
void TResourcePack::UnuseMember() { --mUseCount; }

void TResourcePack::AddToLibraries() {
    // AddLibrary takes over a reference, so one is added for it and the creator's own stays.
    // RemoveLibrary releases the list's later.
    AddRef();
    AddLibrary(this);
}

void TResourcePack::RemoveFromLibraries() { RemoveLibrary(this); }

// --- Member handles and registrations ---------------------------------------------------------

TPackResourceHandle::TPackResourceHandle(TResourcePack* pack, int32_t index) : mPack(pack), mIndex(index) { mPack->UseMember(); }

TPackResourceHandle::~TPackResourceHandle() { mPack->UnuseMember(); }

void* TPackResourceHandle::Data() const {
    // MemberData would load the bytes by itself, but Data must answer null while they are not
    // loaded.
    if (!mPack->IsDataLoaded())
        return nullptr;
    return const_cast<uint8_t*>(mPack->MemberData(mIndex));
}

TPackRegistration::TPackRegistration(TResourcePack* pack) : mPack(pack) {
    if (mPack->mRegistrations == 0)
        mPack->AddToLibraries();
    // Counted after the pack has joined the list, so a failed addition leaves no registration
    // behind.
    ++mPack->mRegistrations;
}

TPackRegistration::~TPackRegistration() {
    // Leaving the list drops its reference, which may delete the pack, so mPack is not touched
    // afterwards.
    if (--mPack->mRegistrations == 0)
        mPack->RemoveFromLibraries();
}
