/*
 * Creates small database files on a test machine, changes or damages them, and checks both what
 * the database object reports and the raw bytes on disk. OpenCode turns the outcome of opening a
 * given byte image into a number, which drives the tables of damaged headers, indexes and free
 * lists. Other tests follow record offsets and holes through adds, deletes and resizes. The last
 * ones watch the dirty word at offset 0 and stop a change at each of its writes. Closing a
 * database flushes it, so the tests close it with an inner scope before they read the finished
 * file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/Database.h"
#include "framework/tests/support/FaultyFile.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using framework_testing::FaultyFile;
constexpr const char* kPath = "C:\\Prefs.dat";

// Reads four bytes with the lowest first, whatever the byte order of the host. The caller must
// make sure that at + 3 lies inside the vector, as the indexing is unchecked.
uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
// Fills n bytes that show where they came from. As 13 is odd, the values repeat only after 256
// bytes, so shifted data is noticed, and two different seeds differ at every position. Pattern(16,
// 1) ends with 1 + 15 * 13 = 196.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 13);
    return b;
}

// Replaces the file with the given bytes and tries to open it. Success is -1 because 0 is itself
// an error code, the one for a dirty file. Only TDatabaseException is caught: a file error goes
// through and fails the calling test.
int OpenCode(const Bytes& file) {
    platform::SafeSaveBytes(kPath, file);
    try {
        TDatabase db(kPath, 'kstr', 'pref');
        return -1;
    } catch (const TDatabaseException& e) {
        return e.m_code;
    }
}

class Database : public ::testing::Test {
protected:
    platform::ScopedTestMachine mMachine;
};

TEST_F(Database, ANewFileIsTheEmptyLayoutByteForByte) {
    { TDatabase db(kPath, 'kstr', 'pref'); }
    Bytes expected(4252, 0);
    // The offsets follow from one another: the data area starts at 116 and is empty, the slack of
    // 4,096 puts the index at 4,212, its 20 bytes put the free list at 4,232, and another 20 end
    // the file at 4,252. A change to the slack or to either table's fixed part moves these
    // numbers.
    const uint32_t header[] = {0, 'TAVO', 1, 1, 1, 116, 0, 4212, 20, 4232, 20, 116, 4096};
    for (size_t i = 0; i < std::size(header); ++i)
        Set32(expected, 4 * i, header[i]);
    const Bytes actual = platform::ReadWholeFile(kPath);
    EXPECT_EQ(actual, expected);
    // The magic reads backwards in the file.
    EXPECT_EQ(std::string(actual.begin() + 4, actual.begin() + 8), "OVAT");
}

TEST_F(Database, AnEmptyExistingFileIsMadeANewFile) {
    platform::SafeSaveBytes(kPath, {});
    { TDatabase db(kPath, 'kstr', 'pref'); }
    EXPECT_EQ(platform::ReadWholeFile(kPath).size(), 4252u);
}

TEST_F(Database, TheHeaderIsCheckedInOrder) {
    { TDatabase db(kPath, 'kstr', 'pref'); }
    const Bytes fresh = platform::ReadWholeFile(kPath);
    // Each pair is a byte offset in the header and the value put there. The rows with two changes
    // break two rules at once, and the code shows which check comes first: A = 2 with C = 0 gives
    // 1, not 2, and C = 0 with the dirty word set gives 2, not 0.
    const struct {
        const char* name;
        std::vector<std::pair<size_t, uint32_t>> changes;
        int code; // -1: opens
    } cases[] = {
        {"A = 2", {{8, 2}}, 1},
        {"A = 0", {{8, 0}}, 1},
        {"B = 0 opens", {{12, 0}}, -1},
        {"B = 2", {{12, 2}}, 1},
        {"C = 0", {{16, 0}}, 2},
        {"C = 2", {{16, 2}}, 2},
        {"dirty", {{0, 1}}, 0},
        {"A before C", {{8, 2}, {16, 0}}, 1},
        {"C before dirty", {{16, 0}, {0, 1}}, 2},
        {"another magic opens", {{4, 'XXXX'}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the fresh image, because OpenCode works on the real file and
        // an open that succeeds may also write to it when it closes.
        Bytes file = fresh;
        for (const auto& [at, value] : c.changes)
            Set32(file, at, value);
        EXPECT_EQ(OpenCode(file), c.code);
    }
}

// A flushed file with two records and one hole; the damage table changes it.
Bytes FileWithRecordsAndAHole() {
    {
        // The records lie in the order they are added: 'MOVL' 4 at 116 to 156, 'ABCD' 1 at 156 to
        // 186 and 'ABCD' 2 at 186 to 196. The deleted one is in the middle, so it leaves a hole
        // instead of shrinking the data. The damage table relies on these positions.
        TDatabase db(kPath, 'kstr', 'pref');
        db.AddRecordWithData('MOVL', 4, Pattern(40, 1).data(), 40);
        db.AddRecordWithData('ABCD', 1, Pattern(30, 2).data(), 30);
        db.AddRecordWithData('ABCD', 2, Pattern(10, 3).data(), 10);
        db.DeleteRecord('ABCD', 1); // a hole of 30 at 156
    }
    return platform::ReadWholeFile(kPath);
}

TEST_F(Database, DamagedIndexesAndFreeListsAreRefusedWithCode1) {
    const Bytes good = FileWithRecordsAndAHole();
    // The undamaged file must open, or the refusals below would prove nothing about the single
    // change each case makes.
    ASSERT_EQ(OpenCode(good), -1);
    // The words at 28 and 36 say where the index and the free list start. Both tables begin with
    // their count and have 20 bytes before the first item. An index entry takes 20 bytes, with
    // type, id, offset and size in its first four words; a hole takes 8, offset then size.
    const size_t index = Get32(good, 28);
    const size_t freeList = Get32(good, 36);
    const size_t firstEntry = index + 20;
    const size_t firstHole = freeList + 20;
    ASSERT_EQ(Get32(good, index), 2u);
    ASSERT_EQ(Get32(good, freeList), 1u);
    // The index is sorted by type, so the first entry is 'ABCD' 2 at 186, not 'MOVL' 4, which was
    // added first. That is why moving the first entry to 116 with size 20 makes it overlap 'MOVL'
    // 4. The true sizes are 60 for the index (20 + 2 * 20) and 28 for the free list (20 + 8), so
    // 40, 20 and 36 all disagree with the counts.
    const struct {
        const char* name;
        std::vector<std::pair<size_t, uint32_t>> changes;
    } cases[] = {
        {"data start inside the header", {{20, 0}}},
        {"data size past the index", {{24, 100000}}},
        {"negative data size", {{24, 0xFFFFFFFF}}},
        {"index past the end", {{28, 0x7FFFFF00}}},
        {"index size disagrees with the count", {{32, 40}}},
        {"index count disagrees with the size", {{index, 3}}},
        {"negative index count", {{index, 0xFFFFFFFF}}},
        {"huge index count", {{index, 0x7FFFFFFF}}},
        {"free list past the end", {{36, 0x7FFFFFF0}}},
        {"free-list size disagrees", {{40, 20}}},
        {"free-list size past the end", {{40, 36}}},
        {"free-list count disagrees", {{freeList, 2}}},
        {"negative free-list count", {{freeList, 0xFFFFFFFF}}},
        {"record before the data area", {{firstEntry + 8, 100}}},
        {"record past the data area", {{firstEntry + 12, 1000}}},
        {"negative record size", {{firstEntry + 12, 0xFFFFFFF0}}},
        {"record twice", {{firstEntry + 20, Get32(good, firstEntry)}, {firstEntry + 24, Get32(good, firstEntry + 4)}}},
        {"hole past the data area", {{firstHole, 0x7FFFFFF0}}},
        {"hole larger than the data area", {{firstHole + 4, 5000}}},
        {"hole over a record", {{firstHole, 116}}},
        {"records overlap", {{firstEntry + 8, 116}, {firstEntry + 12, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = good;
        for (const auto& [at, value] : c.changes)
            Set32(file, at, value);
        EXPECT_EQ(OpenCode(file), 1);
    }
    Bytes cut = good;
    cut.resize(good.size() - 4);
    EXPECT_EQ(OpenCode(cut), 1) << "file cut inside the free list";
}

TEST_F(Database, AFileTooShortForItsHeaderIsAFileError) {
    { TDatabase db(kPath, 'kstr', 'pref'); }
    Bytes file = platform::ReadWholeFile(kPath);
    // 100 bytes end before the data start at 116, so the header itself cannot be read whole. This
    // surfaces as a CFileException, unlike a file cut further on, in its free list, which is a
    // database error with code 1.
    file.resize(100);
    platform::SafeSaveBytes(kPath, file);
    try {
        TDatabase db(kPath, 'kstr', 'pref');
        ADD_FAILURE() << "opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
    }
}

TEST_F(Database, SlackSize) {
    // The expected values fit the average record size times the base-10 logarithm of the number of
    // entries, with 4,096 as the least. 100 entries in 500,000 bytes give 5,000 * 2 = 10,000, and
    // 3 in 30,000 give 10,000 * 0.4771 = 4,771. A single entry has logarithm 0 and no entries have
    // no average, so both get the minimum.
    const struct {
        int32_t entries, dataSize, slack;
    } cases[] = {
        {0, 0, 4096},          {0, 100000, 4096}, {10, 5000, 4096},  {1, 1000000, 4096}, {100, 500000, 10000},
        {1000, 2000000, 6000}, {10, 40960, 4096}, {10, 40970, 4097}, {3, 30000, 4771},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDatabase::SlackSize(c.entries, c.dataSize), c.slack) << c.entries << " entries, " << c.dataSize << " bytes";
}

TEST_F(Database, DeletingTheLastRecordShrinksTheDataAndAMiddleHoleIsReusedOnlyAtItsExactSize) {
    TDatabase db(kPath, 'kstr', 'pref');
    // Offsets count from the start of the file, so the first record is at 116, the second at 216
    // and the third at 416. DataSize counts from the data start: 350 here, and 300 once the third
    // is gone.
    db.AddRecord('AAAA', 1, 100);
    db.AddRecord('AAAA', 2, 200);
    db.AddRecord('AAAA', 3, 50);
    EXPECT_EQ(db.FindEntry('AAAA', 3), (TDatabaseEntry{'AAAA', 3, 416, 50}));
    db.DeleteRecord('AAAA', 3);
    EXPECT_EQ(db.DataSize(), 300);
    EXPECT_TRUE(db.Holes().empty());
    db.AddRecord('AAAA', 4, 70); // the space at the end again
    EXPECT_EQ(db.FindEntry('AAAA', 4).offset, 416);
    EXPECT_EQ(db.DataSize(), 370);

    db.DeleteRecord('AAAA', 2);
    EXPECT_EQ(db.Holes(), (std::vector<TDatabaseHole>{{216, 200}}));
    db.AddRecord('AAAA', 5, 150); // no hole of 150: not split, appended
    EXPECT_EQ(db.FindEntry('AAAA', 5).offset, 486);
    db.AddRecord('AAAA', 6, 200); // the hole of exactly 200
    EXPECT_EQ(db.FindEntry('AAAA', 6).offset, 216);
    EXPECT_TRUE(db.Holes().empty());

    // Holes before a deleted last record stay holes.
    db.DeleteRecord('AAAA', 4); // 416..486, in the middle
    db.DeleteRecord('AAAA', 5); // 486..636, at the end
    // The data ends at 116 + 370 = 486, just where the hole of record 4 ends. That hole is not
    // folded into the shrinking end, or the size would fall to 300.
    EXPECT_EQ(db.DataSize(), 370);
    EXPECT_EQ(db.Holes(), (std::vector<TDatabaseHole>{{416, 70}}));
}

TEST_F(Database, ResizingShrinksInPlaceAndGrowsByMovingTheBytes) {
    TDatabase db(kPath, 'kstr', 'pref');
    db.AddRecordWithData('AAAA', 1, Pattern(100, 1).data(), 100);
    db.AddRecordWithData('AAAA', 2, Pattern(20, 2).data(), 20);
    db.ResizeRecord('AAAA', 1, 60); // in the middle: the tail becomes a hole
    EXPECT_EQ(db.FindEntry('AAAA', 1), (TDatabaseEntry{'AAAA', 1, 116, 60}));
    EXPECT_EQ(db.Holes(), (std::vector<TDatabaseHole>{{176, 40}}));
    db.ResizeRecord('AAAA', 2, 8); // at the end: the data area shrinks
    EXPECT_EQ(db.DataSize(), 108);
    // The hole at 176 directly follows the record, but its 40 bytes are not used to grow in place.
    // The record goes to the end of the data, 116 + 108 = 224, and its old 60 bytes become a
    // second hole, which is not merged with its neighbour.
    db.ResizeRecord('AAAA', 1, 90); // moves to the end with its bytes
    EXPECT_EQ(db.FindEntry('AAAA', 1), (TDatabaseEntry{'AAAA', 1, 224, 90}));
    EXPECT_EQ(db.DataSize(), 198);
    EXPECT_EQ(db.Holes(), (std::vector<TDatabaseHole>{{176, 40}, {116, 60}})); // in size order
    const Bytes first = Pattern(100, 1), second = Pattern(20, 2);
    Bytes back(60);
    db.Read('AAAA', 1, 0, back.data(), 60);
    // Only the first 60 bytes are compared: the shrink to 60 gave up the rest, and growing to 90
    // does not bring them back.
    EXPECT_EQ(back, Bytes(first.begin(), first.begin() + 60));
    Bytes small(8);
    db.Read('AAAA', 2, 0, small.data(), 8);
    EXPECT_EQ(small, Bytes(second.begin(), second.begin() + 8));
}

TEST_F(Database, ReadsAndWritesOutsideARecordAreRefusedWithCode3AndMissingRecordsWithCode0) {
    TDatabase db(kPath, 'kstr', 'pref');
    db.AddRecordWithData('AAAA', 1, Pattern(16, 1).data(), 16);
    db.AddRecordWithData('AAAA', 2, Pattern(16, 2).data(), 16);
    Bytes buffer(32, 0xEE);
    // The last two pairs wrap round in 32 bits: 0xFFFFFFFF + 2 is 1 and 1 + 0xFFFFFFFF is 0, so a
    // check that just adds offset and count would let them pass. {16, 1} starts exactly at the
    // end, where not even one byte is left.
    const struct { uint32_t offset, count; } outside[] = {{0, 17}, {16, 1}, {15, 2}, {0xFFFFFFFF, 2}, {1, 0xFFFFFFFF}};
    for (const auto& o : outside) {
        SCOPED_TRACE(std::to_string(o.offset) + "+" + std::to_string(o.count));
        // The buffer holds 32 bytes: a count beyond it must be refused before anything moves.
        try {
            db.Read('AAAA', 1, o.offset, buffer.data(), o.count);
            ADD_FAILURE() << "read outside";
        } catch (const TDatabaseException& e) {
            EXPECT_EQ(e.m_code, 3);
        }
        try {
            db.Write('AAAA', 1, o.offset, buffer.data(), o.count);
            ADD_FAILURE() << "wrote outside";
        } catch (const TDatabaseException& e) {
            EXPECT_EQ(e.m_code, 3);
        }
    }
    Bytes second(16);
    db.Read('AAAA', 2, 0, second.data(), 16);
    EXPECT_EQ(second, Pattern(16, 2)) << "a refused write changed the next record";
    db.Read('AAAA', 1, 15, buffer.data(), 1); // the last byte is inside
    EXPECT_EQ(buffer[0], Pattern(16, 1)[15]);
    for (auto call : std::vector<std::function<void()>>{
             [&] { db.FindEntry('AAAA', 3); },
             [&] { db.DeleteRecord('AAAA', 3); },
             [&] { db.ResizeRecord('AAAA', 3, 4); },
             [&] { db.Read('BBBB', 1, 0, buffer.data(), 1); },
             [&] { db.Write('BBBB', 1, 0, buffer.data(), 1); },
         }) {
        try {
            call();
            ADD_FAILURE() << "found a missing record";
        } catch (const TDatabaseException& e) {
            EXPECT_EQ(e.m_code, 0);
        }
    }
}

TEST_F(Database, ReopeningGivesBackTheRecordsTheHolesAndTheBytes) {
    std::map<std::pair<uint32_t, int32_t>, Bytes> records;
    std::vector<TDatabaseEntry> entries;
    std::vector<TDatabaseHole> holes;
    {
        TDatabase db(kPath, 'kstr', 'pref');
        for (int32_t id = 0; id < 40; ++id) {
            const uint32_t type = id % 2 ? 'MOVL' : 'ZZZZ';
            const Bytes bytes = Pattern(size_t(50 + id * 37), uint8_t(id));
            db.AddRecordWithData(type, id, bytes.data(), int32_t(bytes.size()));
            records[{type, id}] = bytes;
        }
        // Deletes ids 3, 10, 17, 24, 31 and 38. Id 39 was added last and stays, so each deleted
        // record lies before the end of the data and leaves a hole.
        for (int32_t id = 3; id < 40; id += 7) {
            db.DeleteRecord(id % 2 ? 'MOVL' : 'ZZZZ', id);
            records.erase({id % 2 ? 'MOVL' : 'ZZZZ', id});
        }
        entries = db.Entries();
        holes = db.Holes();
    }
    const Bytes file = platform::ReadWholeFile(kPath);
    EXPECT_EQ(Get32(file, 0), 0u);
    EXPECT_EQ(file.size(), Get32(file, 36) + Get32(file, 40)) << "the file ends after the free list";
    EXPECT_EQ(Get32(file, 32), 20 + 20 * entries.size());
    EXPECT_EQ(Get32(file, 40), 20 + 8 * holes.size());
    EXPECT_EQ(Get32(file, 48), uint32_t(TDatabase::SlackSize(int32_t(entries.size()), int32_t(Get32(file, 24)))));

    TDatabase db(kPath, 'kstr', 'pref');
    EXPECT_EQ(db.Entries(), entries);
    EXPECT_EQ(db.Holes(), holes);
    for (const auto& [key, bytes] : records) {
        Bytes back(bytes.size());
        db.Read(key.first, key.second, 0, back.data(), uint32_t(back.size()));
        EXPECT_EQ(back, bytes) << key.second;
    }
    // (type, id) order on disk: all 'MOVL' before all 'ZZZZ', ids ascending.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const TDatabaseEntry& a, const TDatabaseEntry& b) {
        return std::make_pair(int32_t(a.type), a.id) < std::make_pair(int32_t(b.type), b.id);
    }));
}

// Reads the word from the file, not from the open database, so it shows what a program started
// after a crash would find.
uint32_t DiskDirtyWord() { return Get32(platform::ReadWholeFile(kPath), 0); }

TEST_F(Database, TheDiskSaysDirtyBeforeTheDataReachesTheOldIndexEvenAfterAnEarlierSmallChange) {
    { TDatabase db(kPath, 'kstr', 'pref'); }
    TDatabase db(kPath, 'kstr', 'pref');
    // The record fills 116 to 216, well before the index at 4,212, so the change is known only in
    // memory. The next one runs from 216 to 4,312 and would overwrite that index, so the file must
    // be marked first.
    db.AddRecordWithData('AAAA', 1, Pattern(100, 1).data(), 100); // into the slack
    EXPECT_TRUE(db.IsDirty());
    EXPECT_EQ(DiskDirtyWord(), 0u) << "the old index is still intact";
    db.AddRecord('AAAA', 2, 4096); // reaches the index at 4,212
    EXPECT_EQ(DiskDirtyWord(), 1u);
    db.Flush();
    EXPECT_EQ(DiskDirtyWord(), 0u);
    EXPECT_FALSE(db.IsDirty());
}

TEST_F(Database, TheDiskSaysDirtyBeforeARecordTheOldIndexListsIsOverwritten) {
    {
        TDatabase db(kPath, 'kstr', 'pref');
        db.AddRecordWithData('AAAA', 1, Pattern(100, 1).data(), 100);
        db.AddRecordWithData('AAAA', 2, Pattern(100, 2).data(), 100);
    }
    {
        TDatabase db(kPath, 'kstr', 'pref');
        db.DeleteRecord('AAAA', 1);
        EXPECT_EQ(DiskDirtyWord(), 0u);
        // Record 3 has the same size as record 1 and so takes its hole. The index on disk still
        // lists record 1 there, and without the mark a stop now would leave it pointing at the
        // wrong bytes.
        db.AddRecordWithData('AAAA', 3, Pattern(100, 3).data(), 100); // in the hole of record 1
        EXPECT_EQ(DiskDirtyWord(), 1u);
    }
    EXPECT_EQ(DiskDirtyWord(), 0u) << "closing flushes";
    {
        TDatabase db(kPath, 'kstr', 'pref');
        db.Write('AAAA', 2, 10, "x", 1); // in place
        EXPECT_EQ(DiskDirtyWord(), 1u);
    }
    TDatabase db(kPath, 'kstr', 'pref');
    EXPECT_FALSE(db.Exists('AAAA', 1));
    Bytes back(100);
    db.Read('AAAA', 3, 0, back.data(), 100);
    EXPECT_EQ(back, Pattern(100, 3));
}

// Crash safety: the program stops at every single write of a change and of its flush (optionally
// tearing that write in half); whatever the disk then holds opens with the old records, or is
// refused as dirty. Only the last write, the clean word, stands between the two: torn, it still
// reads 0 over a file that is complete by then, so that case may also open with the new records.
using Records = std::map<std::pair<uint32_t, int32_t>, Bytes>;

// Collects the contents by type and id, without offsets, so two databases compare equal even if
// their records lie in different places.
Records ReadRecords(TDatabase& db) {
    Records records;
    for (const TDatabaseEntry& e : db.Entries()) {
        Bytes bytes(size_t(e.size));
        db.Read(e.type, e.id, 0, bytes.data(), uint32_t(bytes.size()));
        records[{e.type, e.id}] = bytes;
    }
    return records;
}

struct CrashScenario {
    const char* name;
    std::function<void(TDatabase&)> change;
};

TEST_F(Database, AProgramStoppedAtAnyWriteLeavesTheOldRecordsOrAFileRefusedAsDirty) {
    {
        TDatabase db(kPath, 'kstr', 'pref');
        db.AddRecordWithData('MOVL', 4, Pattern(100, 1).data(), 100);
        db.AddRecordWithData('BBBB', 1, Pattern(3000, 2).data(), 3000);
        db.AddRecordWithData('CCCC', 1, Pattern(200, 3).data(), 200);
    }
    const Bytes base = platform::ReadWholeFile(kPath);
    Records old;
    {
        TDatabase db(kPath, 'kstr', 'pref');
        old = ReadRecords(db);
    }
    const CrashScenario scenarios[] = {
        {"small add, then an add over the old index",
         [](TDatabase& db) {
             db.AddRecordWithData('DDDD', 1, Pattern(500, 4).data(), 500);
             db.AddRecordWithData('DDDD', 2, Pattern(5000, 5).data(), 5000);
             db.Flush();
         }},
        {"a deleted record's hole reused, a record rewritten in place",
         [](TDatabase& db) {
             db.DeleteRecord('BBBB', 1);
             db.AddRecordWithData('EEEE', 1, Pattern(3000, 6).data(), 3000);
             db.Write('MOVL', 4, 0, Pattern(100, 7).data(), 100);
             db.Flush();
         }},
        {"the last record deleted: the file shrinks",
         [](TDatabase& db) {
             db.DeleteRecord('CCCC', 1);
             db.Flush();
         }},
        {"a record grown",
         [](TDatabase& db) {
             db.ResizeRecord('MOVL', 4, 616);
             db.Write('MOVL', 4, 0, Pattern(616, 8).data(), 616);
             db.Flush();
         }},
    };
    for (const CrashScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // The run without a fault: how many changes it makes, and what it leaves.
        platform::SafeSaveBytes(kPath, base);
        long changes = 0;
        Records wanted;
        {
            auto file = std::make_unique<FaultyFile>(kPath, FaultyFile::kNever);
            // The database takes ownership of the file, so this plain pointer is kept to read the
            // count and is used only while db is alive.
            FaultyFile* counter = file.get();
            TDatabase db(std::move(file));
            s.change(db);
            changes = counter->Changes();
            wanted = ReadRecords(db);
        }
        ASSERT_GT(changes, 1);
        // If the change left the records as they were, the checks below could not tell old from
        // new.
        ASSERT_NE(wanted, old);
        for (const bool torn : {false, true}) {
            // Writes are numbered from 0, so this stops at each one the faultless run counted.
            // Each round restores the base file first, since the round before left it half
            // changed.
            for (long failAt = 0; failAt < changes; ++failAt) {
                SCOPED_TRACE((torn ? "torn write " : "write ") + std::to_string(failAt) + " of " + std::to_string(changes));
                platform::SafeSaveBytes(kPath, base);
                {
                    TDatabase db(std::make_unique<FaultyFile>(kPath, failAt, torn));
                    EXPECT_THROW(s.change(db), CFileException);
                } // the closing flush fails quietly too
                try {
                    TDatabase db(kPath, 'kstr', 'pref');
                    const Records found = ReadRecords(db);
                    if (torn && failAt == changes - 1 && found == wanted)
                        continue;
                    EXPECT_EQ(found, old);
                } catch (const TDatabaseException& e) {
                    // Code 0 is the dirty refusal. Code 1 here would mean that the disk claimed to
                    // be clean over a broken index or free list.
                    EXPECT_EQ(e.m_code, 0);
                }
            }
        }
        platform::SafeSaveBytes(kPath, base);
        {
            // A fault set at number changes lies just past the last counted write, so the whole
            // scenario goes through and the new records must be there.
            TDatabase db(std::make_unique<FaultyFile>(kPath, changes));
            s.change(db);
        }
        TDatabase db(kPath, 'kstr', 'pref');
        EXPECT_EQ(ReadRecords(db), wanted);
    }
}

} // namespace
