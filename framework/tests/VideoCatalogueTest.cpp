/*
 * Exercises TVideoCatalogue against small resource libraries built in memory: one table lists the
 * videos, the other assigns videos to levels. Constructing a catalogue reads both tables and the
 * signed-in user's record of unseen videos; destroying it writes that record back. Tests therefore
 * put catalogues in inner scopes, or reset a pointer, before they inspect what was stored. Where a
 * test has a FakeUser, it is declared ahead of the catalogue so that it still exists during the
 * write-back. A library must be installed before the catalogue that is to read it. The last two
 * tests work without the fixture, on the table encoders and on the current-user registration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/Checksum.h"
#include "engine/foundation/Random.h"
#include "framework/Database.h"
#include "framework/VideoCatalogue.h"
#include "framework/tests/support/FakeUser.h"
#include "framework/tests/support/FaultyFile.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace video_catalogue_test {

namespace {

using Bytes = std::vector<uint8_t>;
using framework_testing::FakeUser;
using framework_testing::VideoExtra;
using framework_testing::VideoLevels;
using framework_testing::VideoList;
constexpr int32_t kLevels = 23200; // Mancala's teaching base

// Deliberately out of order: the tests expect ids back in ascending order, so a catalogue that
// merely kept the table's order would fail.
const std::vector<int32_t> kVideos{7003, 7001, 7010, 7002};

// The flag only tells the library which byte order to use. Both tables must already be encoded in
// that same order by the caller. Installing again takes the place of the earlier library.
void Install(const Bytes& vib, const Bytes& blb, bool big = true) {
    framework_testing::InstallLibrary({{{kVideoListType, kVideoListId}, vib}, {{kVideoLevelsType, kLevels}, blb}}, big);
}

// Pairs are level first, video id second. The six records matter to the damage tests below, which
// raise the count past six or cut the last record short.
Bytes DefaultLevels() { return VideoLevels({{1, 7001}, {2, 7002}, {2, 7003}, {2, 7099}, {3, 7010}, {2, 7002}}); }

// Least significant byte first, by shifting, so the result does not depend on the host: 7001
// (0x1B59) becomes 59 1B 00 00.
void PutLittle32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The record's layout, built here byte by byte.
Bytes ExpectedRecord(uint32_t checksum, const std::vector<int32_t>& ids) {
    Bytes out;
    // Checksum and count take four bytes each, then come the entries, an id followed by its extra
    // bytes. Ids are written in the order given, so callers pass them ascending to match the
    // stored record.
    PutLittle32(out, checksum);
    PutLittle32(out, uint32_t(ids.size()));
    for (const int32_t id : ids) {
        PutLittle32(out, uint32_t(id));
        const Bytes extra = VideoExtra(id);
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

Bytes StoredRecord(FakeUser& user) {
    TDatabase* prefs = user.GetCurrentUserPrefs();
    const TDatabaseEntry entry = prefs->FindEntry(kUnseenVideosType, kUnseenVideosId);
    // Sized from the database's own entry and not from the expected record, so a record that is
    // too long or too short shows up as a mismatch.
    Bytes bytes(size_t(entry.size));
    prefs->Read(kUnseenVideosType, kUnseenVideosId, 0, bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// Keeps the map's iteration order unsorted, so comparing with an ascending list also checks the
// order of the map.
std::vector<int32_t> Keys(const TVideoMap& map) {
    std::vector<int32_t> keys;
    for (const auto& [id, entry] : map)
        keys.push_back(id);
    return keys;
}

class VideoCatalogue : public ::testing::Test {
protected:
    void SetUp() override { Install(VideoList(kVideos), DefaultLevels()); }
    // Hashes the encoded list as it lies in the resource, count word included. Adding a video
    // therefore gives a different checksum, which is what makes a stored record stale.
    uint32_t VibChecksum(const Bytes& vib) { return Crc32Hash(vib.data(), uint32_t(vib.size()), 0xFFFFFFFFu); }

    // As a member it is constructed before SetUp installs the library, and it outlives the users
    // and catalogues local to a test body.
    platform::ScopedTestMachine mMachine;
};

TEST_F(VideoCatalogue, ANewUserHasEveryVideoUnseenAndGetsTheRecordWhenTheCatalogueGoes) {
    FakeUser user;
    {
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_EQ(Keys(catalogue.AllVideos()), (std::vector<int32_t>{7001, 7002, 7003, 7010}));
        EXPECT_EQ(catalogue.UnseenVideos(), catalogue.AllVideos());
        const auto& extra = catalogue.AllVideos().at(7010).extra;
        EXPECT_EQ(Bytes(extra.begin(), extra.end()), VideoExtra(7010));
        EXPECT_TRUE(catalogue.IsChanged());
        EXPECT_EQ(catalogue.Checksum(), VibChecksum(VideoList(kVideos)));
        // The record must not appear while the catalogue is alive; the same lookup succeeds only
        // after the scope closes and the destructor has run.
        EXPECT_FALSE(user.GetCurrentUserPrefs()->Exists(kUnseenVideosType, kUnseenVideosId));
    }
    EXPECT_EQ(StoredRecord(user), ExpectedRecord(VibChecksum(VideoList(kVideos)), {7001, 7002, 7003, 7010}));
    user.ClosePrefs();
    const Bytes file = platform::ReadWholeFile(user.PrefsPath());
    EXPECT_EQ(file[0], 0) << "flushed: the file is clean";
}

TEST_F(VideoCatalogue, AMatchingChecksumRestoresTheListAndAChangedCatalogueResetsIt) {
    FakeUser user;
    {
        TVideoCatalogue catalogue(2, kLevels);
        catalogue.MarkSeen(7003);
        catalogue.MarkSeen(7010);
    }
    {
        // Same library, same checksum: the two videos left by the first block are taken over, and
        // a merely restored list does not count as a change.
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_EQ(Keys(catalogue.UnseenVideos()), (std::vector<int32_t>{7001, 7002}));
        EXPECT_FALSE(catalogue.IsChanged());
        EXPECT_EQ(catalogue.UnseenVideos().at(7002).extra, catalogue.AllVideos().at(7002).extra);
    }
    // One more video on the disc: another checksum, so every video is unseen again.
    const std::vector<int32_t> more{7003, 7001, 7010, 7002, 7020};
    // The user's record still carries the checksum of the four-video list. The mismatch discards
    // it, so 7003 and 7010, seen earlier, must come back as unseen.
    Install(VideoList(more), DefaultLevels());
    {
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_EQ(Keys(catalogue.UnseenVideos()), (std::vector<int32_t>{7001, 7002, 7003, 7010, 7020}));
        EXPECT_TRUE(catalogue.IsChanged());
    }
    EXPECT_EQ(StoredRecord(user), ExpectedRecord(VibChecksum(VideoList(more)), {7001, 7002, 7003, 7010, 7020}));
}

TEST_F(VideoCatalogue, WhatWasMarkedSeenSurvivesTheCatalogueThatReplacesIt) {
    FakeUser user;
    auto catalogue = std::make_unique<TVideoCatalogue>(2, kLevels);
    EXPECT_EQ(catalogue->GameVideos(), (std::vector<int32_t>{7002, 7003}));
    catalogue->MarkSeen(7002);
    EXPECT_EQ(catalogue->GameVideos(), (std::vector<int32_t>{7003}));
    EXPECT_EQ(catalogue->ChooseVideo(), 7003);
    // The old catalogue has to write its record before the new one reads it. Assigning a fresh
    // make_unique result would construct the new object first; it would find no record yet and
    // show 7002 as unseen again.
    ReplaceVideoCatalogue(catalogue, 2, kLevels); // a level change
    EXPECT_EQ(catalogue->GameVideos(), (std::vector<int32_t>{7003}));
    EXPECT_EQ(Keys(catalogue->UnseenVideos()), (std::vector<int32_t>{7001, 7003, 7010}));
    catalogue->MarkSeen(7003);
    // 7001 and 7010 are still unseen, but they belong to levels 1 and 3, so level 2 has nothing
    // left to choose.
    EXPECT_EQ(catalogue->ChooseVideo(), kFallbackVideoId);
    catalogue.reset();
    EXPECT_EQ(StoredRecord(user), ExpectedRecord(VibChecksum(VideoList(kVideos)), {7001, 7010}));
}

TEST_F(VideoCatalogue, TheLevelTableOffersTheUnseenVideosOfTheCurrentLevel) {
    FakeUser user;
    const struct {
        int32_t level;
        std::vector<int32_t> offered;
    } cases[] = {
        {1, {7001}},
        {2, {7002, 7003}}, // 7099 is not in the catalogue; 7002 listed twice counts once
        {3, {7010}},
        {4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TVideoCatalogue catalogue(c.level, kLevels);
        EXPECT_EQ(catalogue.GameVideos(), c.offered);
        if (c.offered.empty()) {
            EXPECT_EQ(catalogue.ChooseVideo(), kFallbackVideoId);
        }
    }
    // A fixed seed makes the 64 draws repeatable. The set ignores how often a video came up; it
    // only shows that both were reached and nothing else was.
    RandomSeedWith(5);
    TVideoCatalogue catalogue(2, kLevels);
    std::set<int32_t> chosen;
    for (int i = 0; i < 64; ++i)
        chosen.insert(catalogue.ChooseVideo());
    EXPECT_EQ(chosen, (std::set<int32_t>{7002, 7003}));
}

TEST_F(VideoCatalogue, AnEmptyCatalogueHashesToItsCountWordAndIsRestoredFromItsRecord) {
    // Four bytes of count 0: the hash's rule for 4-byte data answers the word itself, 0.
    Install(VideoList({}), DefaultLevels());
    FakeUser user;
    {
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_EQ(catalogue.Checksum(), 0u);
        EXPECT_TRUE(catalogue.AllVideos().empty());
        EXPECT_EQ(catalogue.ChooseVideo(), kFallbackVideoId);
    }
    EXPECT_EQ(StoredRecord(user), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    // The stored checksum is 0 and so is the count. Such a record must still count as present and
    // matching, or this catalogue would report a change.
    TVideoCatalogue again(2, kLevels);
    EXPECT_FALSE(again.IsChanged());
}

TEST_F(VideoCatalogue, ALittleEndianLibraryIsReadInItsOwnOrderAndTheCachedBytesAreNeverSwapped) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian library" : "little-endian library");
        const Bytes vib = VideoList(kVideos, big);
        Install(vib, VideoLevels({{2, 7002}}, big), big);
        TVideoCatalogue first(2, kLevels);
        // Had the first catalogue swapped the cached bytes in place, this one would read a count
        // of 4 as 0x04000000 and compute another checksum.
        TVideoCatalogue second(2, kLevels); // the same cached resource again
        EXPECT_EQ(Keys(second.AllVideos()), (std::vector<int32_t>{7001, 7002, 7003, 7010}));
        EXPECT_EQ(second.Checksum(), VibChecksum(vib));
        EXPECT_EQ(first.Checksum(), second.Checksum());
        EXPECT_EQ(second.GameVideos(), (std::vector<int32_t>{7002}));
        Bytes stored(vib.size());
        ReadResource(kVideoListType, kVideoListId, stored.data(), uint32_t(stored.size()));
        EXPECT_EQ(stored, vib);
    }
}

TEST_F(VideoCatalogue, WithNobodySignedInOrNoPreferencesNothingIsReadOrWritten) {
    {
        TVideoCatalogue catalogue(2, kLevels); // nothing installed at all
        EXPECT_EQ(catalogue.UnseenVideos(), catalogue.AllVideos());
        catalogue.MarkSeen(7001);
    }
    FakeUser user;
    user.SetSignedIn(false);
    {
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_EQ(Keys(catalogue.UnseenVideos()), (std::vector<int32_t>{7001, 7002, 7003, 7010}));
        catalogue.MarkSeen(7001);
    }
    // Checked before the user signs in again: a signed-out user must not even be asked for
    // preferences. The next case only requires that no file appears.
    EXPECT_EQ(user.PrefsRequests(), 0);
    EXPECT_FALSE(platform::FileExists(user.PrefsPath()));
    user.SetSignedIn(true);
    user.SetNoPrefs(true);
    {
        TVideoCatalogue catalogue(2, kLevels);
        catalogue.MarkSeen(7001);
    }
    EXPECT_FALSE(platform::FileExists(user.PrefsPath()));
}

// Damaged or missing tables, each with a record the user already has ({7001} unseen).
TEST_F(VideoCatalogue, DamagedTablesGiveNoVideosAndLeaveTheUsersRecordAlone) {
    FakeUser user;
    {
        TVideoCatalogue catalogue(2, kLevels);
        for (const int32_t id : {7002, 7003, 7010})
            catalogue.MarkSeen(id);
    }
    // Snapshot with only 7001 unseen. An empty list from a damaged table must not be mistaken for
    // a changed catalogue, which would overwrite this record.
    const Bytes record = StoredRecord(user);
    Bytes extraByte = VideoList(kVideos);
    extraByte.push_back(0);
    Bytes tooMany = VideoList(kVideos);
    // The count is big-endian, so byte 3 is its low byte: it now claims five videos where four
    // entries follow.
    tooMany[3] = 5;
    Bytes negative = VideoList({});
    // Turns the count word 0 into 0x80000000, the lowest 32-bit signed value, with no entries
    // behind it.
    negative[0] = 0x80;
    const struct {
        const char* name;
        std::optional<Bytes> vib;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty resource", Bytes{}},
        {"count larger than the entries", tooMany},
        {"a byte more than the entries", extraByte},
        {"negative count", negative},
        {"cut inside the count", Bytes{0, 0}},
    };
    platform::SetTraceEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> traced;
        // The sink holds a reference to the vector declared above it, so it is removed first. It
        // also outlives the catalogue below and catches lines traced by its destructor.
        platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& line) { traced.push_back(line); });
        if (c.vib)
            Install(*c.vib, DefaultLevels());
        else
            framework_testing::InstallLibrary({{{kVideoLevelsType, kLevels}, DefaultLevels()}});
        {
            TVideoCatalogue catalogue(2, kLevels);
            EXPECT_TRUE(catalogue.AllVideos().empty());
            EXPECT_TRUE(catalogue.UnseenVideos().empty());
            EXPECT_EQ(catalogue.ChooseVideo(), kFallbackVideoId);
            // If this catalogue wrote back, the stored 7001 would be lost, which the comparison
            // after the scope would reveal.
            catalogue.MarkSeen(7001);
        }
        EXPECT_EQ(StoredRecord(user), record);
        ASSERT_FALSE(traced.empty());
        EXPECT_NE(traced.front().find("vib"), std::string::npos) << traced.front();
    }
}

TEST_F(VideoCatalogue, ADamagedOrMissingLevelTableOffersNoVideo) {
    FakeUser user;
    Bytes cut = DefaultLevels();
    // Leaves the sixth record one byte short while the count still says six.
    cut.pop_back();
    Bytes tooMany = DefaultLevels();
    tooMany[3] = 9;
    platform::SetTraceEnabled(true);
    for (const auto& [name, blb] : std::vector<std::pair<const char*, std::optional<Bytes>>>{
             {"missing", std::nullopt}, {"cut", cut}, {"count larger than the records", tooMany}, {"empty", Bytes{}}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> traced;
        platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& line) { traced.push_back(line); });
        if (blb)
            Install(VideoList(kVideos), *blb);
        else
            framework_testing::InstallLibrary({{{kVideoListType, kVideoListId}, VideoList(kVideos)}});
        TVideoCatalogue catalogue(2, kLevels);
        EXPECT_TRUE(catalogue.GameVideos().empty());
        EXPECT_EQ(catalogue.ChooseVideo(), kFallbackVideoId);
        EXPECT_EQ(catalogue.AllVideos().size(), 4u) << "the catalogue itself stands";
        ASSERT_FALSE(traced.empty());
        EXPECT_NE(traced.back().find("blb"), std::string::npos) << traced.back();
    }
}

TEST_F(VideoCatalogue, ARecordOfTheWrongSizeCountsAsAbsentAndIsReplaced) {
    FakeUser user;
    const uint32_t checksum = VibChecksum(VideoList(kVideos));
    const Bytes one = ExpectedRecord(checksum, {7001});
    // Overwrites only bytes 4 to 7, the little-endian count, and leaves the single entry in place.
    // Thus 2 claims an entry that is not there, 0 leaves one unclaimed, and 0xFFFFFFFF reads as
    // -1.
    auto withCount = [&](uint32_t n) {
        Bytes b = one;
        b[4] = uint8_t(n);
        b[5] = uint8_t(n >> 8);
        b[6] = uint8_t(n >> 16);
        b[7] = uint8_t(n >> 24);
        return b;
    };
    Bytes longer = one;
    longer.push_back(0);
    const struct {
        const char* name;
        Bytes record;
    } cases[] = {
        {"n larger than the entries", withCount(2)},
        {"n smaller than the entries", withCount(0)},
        {"negative n", withCount(0xFFFFFFFF)},
        {"a byte too many", longer},
        {"only the checksum", Bytes(one.begin(), one.begin() + 4)},
        {"empty", {}},
        {"another catalogue's checksum", ExpectedRecord(checksum ^ 1, {7001})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDatabase* prefs = user.GetCurrentUserPrefs();
        // From the second case on, the previous catalogue has written a good record, which must go
        // before the damaged one is added. The first case has nothing to delete.
        if (prefs->Exists(kUnseenVideosType, kUnseenVideosId))
            prefs->DeleteRecord(kUnseenVideosType, kUnseenVideosId);
        prefs->AddRecordWithData(kUnseenVideosType, kUnseenVideosId, c.record.data(), int32_t(c.record.size()));
        {
            TVideoCatalogue catalogue(2, kLevels);
            EXPECT_EQ(Keys(catalogue.UnseenVideos()), (std::vector<int32_t>{7001, 7002, 7003, 7010}));
            EXPECT_TRUE(catalogue.IsChanged());
        }
        EXPECT_EQ(StoredRecord(user), ExpectedRecord(checksum, {7001, 7002, 7003, 7010}));
    }
}

TEST_F(VideoCatalogue, AFailingWriteBackIsTracedAndNeverThrown) {
    FakeUser user;
    user.SetFileMaker([](const std::string& path) {
        return std::make_unique<framework_testing::FaultyFile>(path, 1); // the new file, then nothing
    });
    platform::SetTraceEnabled(true);
    std::vector<std::string> traced;
    platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& line) { traced.push_back(line); });
    auto catalogue = std::make_unique<TVideoCatalogue>(2, kLevels);
    // The write-back runs in the destructor, where an escaping exception would normally end the
    // process, so the failure may only show in the trace.
    EXPECT_NO_THROW(catalogue.reset());
    ASSERT_FALSE(traced.empty());
    EXPECT_NE(traced.back().find("'MOVL' 4 failed"), std::string::npos) << traced.back();
}

TEST(VideoTables, EncodersWriteTheLayoutsTheDecodersRead) {
    // The values expose the layout: a 16-bit level, two zero bytes, then a 32-bit id. Level -1
    // gives FF FF 00 00, not four FF bytes, and the id's four distinct bytes show their order.
    const TVideoLevel records[] = {{2, 7002}, {-1, 0x01020304}};
    EXPECT_EQ(EncodeVideoLevels(records, true), (Bytes{0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0x1B, 0x5A, 0xFF, 0xFF, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(EncodeVideoLevels(records, false), (Bytes{2, 0, 0, 0, 2, 0, 0, 0, 0x5A, 0x1B, 0, 0, 0xFF, 0xFF, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(EncodeVideoLevels({}, true), (Bytes{0, 0, 0, 0}));

    TVideoEntry entry;
    entry.id = 7010;
    entry.extra.fill(0x5C);
    // A last byte unlike the rest makes a shifted or shortened copy of the extra bytes fail the
    // round trip.
    entry.extra.back() = 1;
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big);
        const Bytes list = EncodeVideoList(std::vector<TVideoEntry>{entry, TVideoEntry{}}, big);
        ASSERT_EQ(list.size(), 4 + 2 * kVideoEntrySize);
        // The low byte of the count sits at offset 3 or 0 depending on byte order; the first id
        // starts at offset 4, so its low byte is at 7 or 4.
        EXPECT_EQ(list[big ? 3 : 0], 2);
        EXPECT_EQ(list[big ? 7 : 4], 0x62) << "7010 is 0x1B62";
        const auto decoded = DecodeVideoList(list, big);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, (std::vector<TVideoEntry>{entry, TVideoEntry{}}));
        // Asking for level -1 must find the second record alone, so the 16-bit level has to be
        // read back as signed.
        EXPECT_EQ(DecodeVideoLevels(EncodeVideoLevels(records, big), big, -1), (std::vector<int32_t>{0x01020304}));
    }
}

TEST(CurrentUser, NobodyIsSignedInUntilAUserIsInstalledAndTheInstallerPutsBackThePrevious) {
    EXPECT_EQ(CurrentUser(), nullptr);
    EXPECT_EQ(SignedInUserPrefs(), nullptr);
    platform::ScopedTestMachine machine;
    {
        FakeUser outer("C:\\TSQ\\Kid00000", "Ann");
        EXPECT_EQ(CurrentUser(), &outer);
        {
            // Installing a second user hides the first until this scope ends. Nested scopes
            // guarantee that users are removed in the reverse order of their installation.
            FakeUser inner("C:\\TSQ\\Kid00001", "Bob");
            EXPECT_EQ(CurrentUser()->GetCurrentUserName(), "Bob");
            EXPECT_EQ(SignedInUserPrefs(), inner.GetCurrentUserPrefs());
            // Signing out hides the preferences although the user stays installed.
            inner.SetSignedIn(false);
            EXPECT_EQ(SignedInUserPrefs(), nullptr);
        }
        EXPECT_EQ(CurrentUser()->GetCurrentUserFolder(), "C:\\TSQ\\Kid00000");
    }
    EXPECT_EQ(CurrentUser(), nullptr);
}

} // namespace

} // namespace video_catalogue_test
