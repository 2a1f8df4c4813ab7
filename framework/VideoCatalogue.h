#pragma once
// The real-world video catalogue of a game screen: every video of the 'vib ' resource, the
// signed-in user's videos not yet seen (kept in the user's preferences as the record 'MOVL' 4),
// and those of them that this game's 'blb ' table offers at the current level.
//
//   'vib ' 7100  count, then count x 516-byte entries: video id, then 512 bytes carried unchanged
//   'blb ' base  count, then count x {int16 level, 2 unused bytes, int32 video id}
//   (both in the library's byte order, big-endian on the disc)
//   'MOVL' 4     little-endian: int32 checksum of the stored 'vib ' bytes, int32 n, then the n
//                unseen entries in ascending id order, id in the machine's order
//
// Contract
// - The checksum is Crc32Hash over the 'vib ' resource as stored, from 0xFFFFFFFF, without a
//   final complement (so a 4-byte resource, an empty catalogue, hashes to its count word).
// - Resources are decoded from private copies; the library's cached bytes are never changed.
// - A missing 'vib ', or one whose size is not 4 + 516 x count, gives an empty catalogue that
//   reads and writes nothing of the user's; a missing 'blb ', or one whose size is not 4 + 8 x
//   count, offers no video. Both are traced.
// - A 'MOVL' record whose size is not 8 + 516 x n, or whose checksum is another catalogue's,
//   counts as absent: the user's list is every video and is written back.
// - With nobody signed in, or no preferences database, nothing is read or written.
// - The write-back (WriteBack, and the destructor through it) never throws: a failure is traced
//   and the record keeps what the database holds.
// - Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint32_t kVideoListType = 'vib ';
inline constexpr int32_t kVideoListId = 7100;
inline constexpr uint32_t kVideoLevelsType = 'blb ';
inline constexpr uint32_t kUnseenVideosType = 'MOVL';
inline constexpr int32_t kUnseenVideosId = 4;
// The video a game offers when it has none of its own.
inline constexpr int32_t kFallbackVideoId = 7000;
inline constexpr uint32_t kVideoEntrySize = 516;

struct TVideoEntry {
    int32_t id = 0;
    std::array<uint8_t, kVideoEntrySize - 4> extra{}; // carried unchanged
    friend bool operator==(const TVideoEntry&, const TVideoEntry&) = default;
};

using TVideoMap = std::map<int32_t, TVideoEntry>;

// The 'vib ' entries in file order, or nothing when the size disagrees with the count.
std::optional<std::vector<TVideoEntry>> DecodeVideoList(std::span<const uint8_t> bytes, bool bigEndian);
// The video ids of the 'blb ' records for a level, in file order, or nothing when damaged.
std::optional<std::vector<int32_t>> DecodeVideoLevels(std::span<const uint8_t> bytes, bool bigEndian, int32_t level);
// The same layouts written, in either byte order (the disc's builder writes them big-endian). A
// level record's two unused bytes are written as zero.
struct TVideoLevel {
    int16_t level = 0;
    int32_t videoId = 0;
};
std::vector<uint8_t> EncodeVideoList(std::span<const TVideoEntry> entries, bool bigEndian);
std::vector<uint8_t> EncodeVideoLevels(std::span<const TVideoLevel> records, bool bigEndian);
// A 'MOVL' record: the checksum and the entries, or nothing when its size disagrees with n.
struct TUnseenVideos {
    uint32_t checksum = 0;
    std::vector<TVideoEntry> entries;
};
std::optional<TUnseenVideos> DecodeUnseenVideos(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeUnseenVideos(uint32_t checksum, const TVideoMap& unseen);

class TVideoCatalogue {
public:
    TVideoCatalogue(int32_t level, int32_t levelsId);
    // WriteBack, then the lists go.
    ~TVideoCatalogue();
    TVideoCatalogue(const TVideoCatalogue&) = delete; // one write-back per catalogue
    TVideoCatalogue& operator=(const TVideoCatalogue&) = delete;

    // 7000 when this game offers nothing at this level; else one of its unseen videos at random.
    int32_t ChooseVideo() const;
    // The video leaves the user's list and this game's; the list is written back later.
    void MarkSeen(int32_t videoId);
    // When changed and a user with preferences is signed in: the record 'MOVL' 4 is sized to
    // 8 + 516 x n, written and flushed. The list then counts as unchanged.
    void WriteBack() noexcept;

    const TVideoMap& AllVideos() const { return mAll; }
    const TVideoMap& UnseenVideos() const { return mUnseen; }
    // This game's unseen videos at the level, ascending.
    const std::vector<int32_t>& GameVideos() const { return mGame; }
    uint32_t Checksum() const { return mChecksum; }
    bool IsChanged() const { return mChanged; }

private:
    void LoadAllVideos();
    void LoadUserList();
    void LoadGameList(int32_t level, int32_t levelsId);

    TVideoMap mAll;
    TVideoMap mUnseen;
    std::vector<int32_t> mGame;
    uint32_t mChecksum = 0;
    bool mChanged = false;
    bool mHaveCatalogue = false; // 'vib ' was read; without it nothing is written back
};

// Replaces a game's catalogue (a level change): the old one writes back and goes before the new
// one reads the user's list, so what the old one marked seen is what the new one starts from.
void ReplaceVideoCatalogue(std::unique_ptr<TVideoCatalogue>& catalogue, int32_t level, int32_t levelsId);
