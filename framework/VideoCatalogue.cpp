/*
 * Works out which videos a game may offer a user, and keeps the user's list of unseen videos
 * between sessions. Construction narrows the choice in three steps: all videos, those the user has
 * not seen, and those of them listed for the level. ChooseVideo picks from the last list, MarkSeen
 * removes from the last two, and WriteBack stores the unseen list under the catalogue's checksum.
 * The decoders accept a block only when its length matches its count exactly, and the encoders
 * produce the same layouts.
 */
#include "framework/VideoCatalogue.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/foundation/Checksum.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "framework/CurrentUser.h"
#include "framework/Database.h"
#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"

namespace {

constexpr uint32_t kLevelRecordSize = 8;
constexpr uint32_t kUnseenHeadSize = 8;

struct TResourceCopy {
    std::vector<uint8_t> bytes;
    bool bigEndian = false;
};

// A private copy of a resource's bytes as stored, or nothing when no library holds it.
std::optional<TResourceCopy> CopyResource(uint32_t type, int32_t id) {
    if (!HasResource(type, id))
        return std::nullopt;
    std::unique_ptr<TResourceHandle> handle(OpenResource(type, id));
    // The lock is declared after the handle, so it is destroyed first, while the handle still
    // exists. The data pointer is used only within its lifetime.
    TLockGuard lock(handle.get());
    const auto* data = static_cast<const uint8_t*>(handle->ConstData());
    TResourceCopy copy;
    // Null data leaves the copy empty, which the decoders then refuse because they need at least
    // the four count bytes.
    if (data)
        copy.bytes.assign(data, data + handle->Size());
    copy.bigEndian = handle->NeedsByteSwap();
    return copy;
}

void Trace(const char* what, uint32_t type, int32_t id) {
    char name[24];
    platform::DebugPrintOn(platform::TraceChannel::Resources, "Videos: %s %s", DescribeIdentity(type, id, name), what);
}

} // namespace

std::optional<std::vector<TVideoEntry>> DecodeVideoList(std::span<const uint8_t> bytes, bool bigEndian) {
    platform::ByteReader r(bytes, "'vib '");
    const auto order = platform::ByteOrderFor(bigEndian);
    if (!r.Has(4))
        return std::nullopt;
    const int64_t count = r.S32(order);
    // The 64-bit sum cannot overflow for any 32-bit count, and the test comes before the vector is
    // sized, so a false count never causes a huge allocation. For example, a count of 2 needs 4 +
    // 516 x 2 = 1036 bytes.
    if (count < 0 || 4 + int64_t(kVideoEntrySize) * count != int64_t(bytes.size()))
        return std::nullopt;
    std::vector<TVideoEntry> entries(static_cast<size_t>(count));
    for (TVideoEntry& entry : entries) {
        entry.id = r.S32(order);
        r.Read(entry.extra.data(), entry.extra.size());
    }
    return entries;
}

std::optional<std::vector<int32_t>> DecodeVideoLevels(std::span<const uint8_t> bytes, bool bigEndian, int32_t level) {
    platform::ByteReader r(bytes, "'blb '");
    const auto order = platform::ByteOrderFor(bigEndian);
    if (!r.Has(4))
        return std::nullopt;
    const int64_t count = r.S32(order);
    if (count < 0 || 4 + int64_t(kLevelRecordSize) * count != int64_t(bytes.size()))
        return std::nullopt;
    std::vector<int32_t> ids;
    for (int64_t i = 0; i < count; ++i) {
        // All eight bytes of a record are consumed before the level is compared, so a record of
        // another level still leaves the reader at the start of the next one.
        const int16_t recordLevel = r.S16(order);
        r.Skip(2);
        const int32_t id = r.S32(order);
        if (recordLevel == level)
            ids.push_back(id);
    }
    return ids;
}

std::optional<TUnseenVideos> DecodeUnseenVideos(std::span<const uint8_t> bytes) {
    platform::ByteReader r(bytes, "'MOVL' 4");
    if (!r.Has(kUnseenHeadSize))
        return std::nullopt;
    TUnseenVideos record;
    record.checksum = r.U32LE();
    const int64_t n = r.S32LE();
    if (n < 0 || kUnseenHeadSize + int64_t(kVideoEntrySize) * n != int64_t(bytes.size()))
        return std::nullopt;
    record.entries.resize(size_t(n));
    for (TVideoEntry& entry : record.entries) {
        entry.id = r.S32LE();
        r.Read(entry.extra.data(), entry.extra.size());
    }
    return record;
}

namespace {

// Appends the low `bytes` bytes of v in the given order. With v = 0x0102 and two bytes, big-endian
// shifts by 8 then 0 and gives 01 02; little-endian shifts by 0 then 8 and gives 02 01.
void PutWord(std::vector<uint8_t>& out, uint32_t v, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(bigEndian ? v >> (8 * (bytes - 1 - i)) : v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> EncodeVideoList(std::span<const TVideoEntry> entries, bool bigEndian) {
    std::vector<uint8_t> out;
    out.reserve(4 + kVideoEntrySize * entries.size());
    PutWord(out, uint32_t(entries.size()), 4, bigEndian);
    for (const TVideoEntry& entry : entries) {
        PutWord(out, uint32_t(entry.id), 4, bigEndian);
        out.insert(out.end(), entry.extra.begin(), entry.extra.end());
    }
    return out;
}

std::vector<uint8_t> EncodeVideoLevels(std::span<const TVideoLevel> records, bool bigEndian) {
    std::vector<uint8_t> out;
    out.reserve(4 + kLevelRecordSize * records.size());
    PutWord(out, uint32_t(records.size()), 4, bigEndian);
    for (const TVideoLevel& record : records) {
        PutWord(out, uint16_t(record.level), 2, bigEndian);
        PutWord(out, 0, 2, bigEndian); // not used
        PutWord(out, uint32_t(record.videoId), 4, bigEndian);
    }
    return out;
}

std::vector<uint8_t> EncodeUnseenVideos(uint32_t checksum, const TVideoMap& unseen) {
    // The buffer gets its final size here, because the writes below go through raw pointers
    // without a bounds check. Each pass fills 4 + 512 bytes and advances by 516, so the last entry
    // ends exactly at the end of the buffer.
    std::vector<uint8_t> bytes(kUnseenHeadSize + kVideoEntrySize * unseen.size());
    auto put32 = [](uint8_t* at, uint32_t v) {
        at[0] = uint8_t(v);
        at[1] = uint8_t(v >> 8);
        at[2] = uint8_t(v >> 16);
        at[3] = uint8_t(v >> 24);
    };
    put32(bytes.data(), checksum);
    put32(bytes.data() + 4, uint32_t(unseen.size()));
    uint8_t* p = bytes.data() + kUnseenHeadSize;
    for (const auto& [id, entry] : unseen) {
        put32(p, uint32_t(entry.id));
        std::memcpy(p + 4, entry.extra.data(), entry.extra.size());
        p += kVideoEntrySize;
    }
    return bytes;
}

TVideoCatalogue::TVideoCatalogue(int32_t level, int32_t levelsId) {
    // The order matters: the user list starts from all videos and needs their checksum, and the
    // game list is filtered by the user list.
    LoadAllVideos();
    LoadUserList();
    LoadGameList(level, levelsId);
}

TVideoCatalogue::~TVideoCatalogue() { WriteBack(); }

void TVideoCatalogue::LoadAllVideos() {
    const auto copy = CopyResource(kVideoListType, kVideoListId);
    if (!copy) {
        Trace("missing: no videos", kVideoListType, kVideoListId);
        return;
    }
    const auto entries = DecodeVideoList(copy->bytes, copy->bigEndian);
    if (!entries) {
        Trace("damaged: no videos", kVideoListType, kVideoListId);
        return;
    }
    // The hash covers the bytes as stored, before any byte swapping, so the same videos stored in
    // the other byte order count as another catalogue.
    mChecksum = Crc32Hash(copy->bytes.data(), uint32_t(copy->bytes.size()), 0xFFFFFFFFu);
    for (const TVideoEntry& entry : *entries)
        mAll.emplace(entry.id, entry); // a repeated id keeps its first entry
    mHaveCatalogue = true;
    // The list counts as changed until LoadUserList accepts a stored record, so a user without a
    // usable one gets the full list written.
    mChanged = true;
}

void TVideoCatalogue::LoadUserList() {
    // Every early return below, and an exception, keeps this starting point: all videos unseen and
    // mChanged still set.
    mUnseen = mAll;
    if (!mHaveCatalogue)
        return;
    TDatabase* prefs = SignedInUserPrefs();
    if (!prefs || !prefs->Exists(kUnseenVideosType, kUnseenVideosId))
        return;
    try {
        const TDatabaseEntry entry = prefs->FindEntry(kUnseenVideosType, kUnseenVideosId);
        uint8_t head[kUnseenHeadSize] = {};
        // This must precede the read of the head, which asks for eight bytes of the record.
        if (entry.size < int32_t(kUnseenHeadSize))
            return Trace("record of the wrong size ignored", kUnseenVideosType, kUnseenVideosId);
        prefs->Read(kUnseenVideosType, kUnseenVideosId, 0, head, kUnseenHeadSize);
        platform::ByteReader r(head, sizeof head, "'MOVL' 4");
        if (r.U32LE() != mChecksum)
            return Trace("of another catalogue ignored", kUnseenVideosType, kUnseenVideosId);
        const int64_t n = r.S32LE();
        // The size is proved against n before a buffer of that size is allocated; a record with n
        // = 3 must be 8 + 516 x 3 = 1556 bytes long.
        if (n < 0 || kUnseenHeadSize + int64_t(kVideoEntrySize) * n != entry.size)
            return Trace("record of the wrong size ignored", kUnseenVideosType, kUnseenVideosId);
        std::vector<uint8_t> bytes(size_t(entry.size));
        prefs->Read(kUnseenVideosType, kUnseenVideosId, 0, bytes.data(), uint32_t(bytes.size()));
        const auto record = DecodeUnseenVideos(bytes);
        if (!record)
            return Trace("record of the wrong size ignored", kUnseenVideosType, kUnseenVideosId);
        // The map is built aside and moved in only when complete, so an exception on the way
        // cannot leave a half-filled unseen list.
        TVideoMap unseen;
        for (const TVideoEntry& video : record->entries)
            unseen.emplace(video.id, video);
        mUnseen = std::move(unseen);
        mChanged = false;
    } catch (const std::exception& e) {
        platform::DebugPrintOn(platform::TraceChannel::Resources, "Videos: reading 'MOVL' 4 failed: %s", e.what());
    }
}

void TVideoCatalogue::LoadGameList(int32_t level, int32_t levelsId) {
    const auto copy = CopyResource(kVideoLevelsType, levelsId);
    if (!copy)
        return Trace("missing: no videos offered", kVideoLevelsType, levelsId);
    const auto ids = DecodeVideoLevels(copy->bytes, copy->bigEndian, level);
    if (!ids)
        return Trace("damaged: no videos offered", kVideoLevelsType, levelsId);
    for (const int32_t id : *ids) {
        if (mUnseen.count(id))
            mGame.push_back(id);
    }
    // std::unique drops only neighbouring duplicates, hence the sort first: 7003, 7001, 7003
    // becomes 7001, 7003. A repeated id would otherwise take two places in the list and be drawn
    // more often by ChooseVideo.
    std::sort(mGame.begin(), mGame.end());
    mGame.erase(std::unique(mGame.begin(), mGame.end()), mGame.end());
}

int32_t TVideoCatalogue::ChooseVideo() const {
    if (mGame.empty())
        return kFallbackVideoId;
    // A single candidate is returned without drawing a random number.
    if (mGame.size() == 1)
        return mGame.front();
    return mGame[size_t(RandomBelow(int32_t(mGame.size())))];
}

// An id that is in neither list removes nothing, but still marks the list as changed and so leads
// to a write.
void TVideoCatalogue::MarkSeen(int32_t videoId) {
    mUnseen.erase(videoId);
    mGame.erase(std::remove(mGame.begin(), mGame.end(), videoId), mGame.end());
    mChanged = true;
}

void TVideoCatalogue::WriteBack() noexcept {
    if (!mChanged || !mHaveCatalogue)
        return;
    try {
        TDatabase* prefs = SignedInUserPrefs();
        // mChanged stays set here, so a later call tries again.
        if (!prefs)
            return;
        const std::vector<uint8_t> bytes = EncodeUnseenVideos(mChecksum, mUnseen);
        const int32_t size = int32_t(bytes.size());
        // The record is brought to its exact new length before the write, because a record with
        // bytes left over from a longer list would fail the size test on the next load.
        if (prefs->Exists(kUnseenVideosType, kUnseenVideosId))
            prefs->ResizeRecord(kUnseenVideosType, kUnseenVideosId, size);
        else
            prefs->AddRecord(kUnseenVideosType, kUnseenVideosId, size);
        prefs->Write(kUnseenVideosType, kUnseenVideosId, 0, bytes.data(), uint32_t(bytes.size()));
        prefs->Flush();
        // Cleared only after the flush has returned; a failure earlier leaves the list marked as
        // changed.
        mChanged = false;
    } catch (const std::exception& e) {
        platform::DebugPrintOn(platform::TraceChannel::Resources, "Videos: writing 'MOVL' 4 failed: %s", e.what());
    } catch (...) {
        platform::DebugPrintOn(platform::TraceChannel::Resources, "Videos: writing 'MOVL' 4 failed");
    }
}

void ReplaceVideoCatalogue(std::unique_ptr<TVideoCatalogue>& catalogue, int32_t level, int32_t levelsId) {
    // Assignment alone would construct the new catalogue while the old one still held unwritten
    // changes. If construction throws, the pointer is left null.
    catalogue.reset();
    catalogue = std::make_unique<TVideoCatalogue>(level, levelsId);
}
