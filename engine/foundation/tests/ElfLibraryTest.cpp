/*
 * Builds resource files in memory with the writer, saves them on a simulated drive and opens them
 * again to check lookup, loading, purging and failure. Opening reads the header and directory,
 * while a resource's bytes are fetched later, when a handle is first locked or ReadResource is
 * called, so open errors and read errors are tested apart. Tests that adopt a library declare it
 * before its handles, so the handles are destroyed first. The fixture's five resources make a
 * 214-byte file: a 92-byte header, five 20-byte directory entries and 22 bytes of data starting at
 * offset 192.
 */
#include "engine/foundation/ElfLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/Purger.h"
#include "engine/foundation/RefPtr.h"
#include "platform/base/Clock.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"

namespace {

// The length comes from strlen, so the terminating zero is left out and "five" gives 4 bytes. Text
// with an embedded zero would be cut there, which is why the palette resource is given as a byte
// list.
std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// GoogleTest builds a new fixture for each test, so the machine and the writer's entries start
// fresh. The library list and the system information outlive a fixture and have to be reset by
// hand.
class ElfLibraryTest : public ::testing::Test {
protected:
    // The resources are added in the order the directory will have after sorting: type first, then
    // id. Tests that patch entries by position rely on this, with 'IMG ' 7 second and 'PAL ' 5
    // third.
    void SetUp() override {
        platform::ResetSystemInfo();
        writer.Add('IMG ', 5, Bytes("five"));
        writer.Add('IMG ', 7, Bytes("seven!"));
        writer.Add('PAL ', 5, {0x00, 0x01, 0x02, 0x03});
        writer.Add('WAVE', -2, Bytes("negative"));
        writer.Add('TER ', 1, {});
    }
    // Runs after the test body's own handles are gone and while the simulated machine still
    // exists, so libraries left in the global list are dropped in a valid order. The system
    // information is reset again because a test may have changed the Windows version.
    void TearDown() override {
        RemoveAllLibraries();
        platform::ResetSystemInfo();
    }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        platform::ScopedDiscPressing pressing; // a disc's files are laid out before it is read
        platform::SafeSaveBytes(path, bytes);
    }
    // The string is built while the guard still holds the lock, so the bytes cannot be unloaded
    // during the copy. The handle's size sets the length because the stored bytes have no
    // terminator. Locking also loads an unloaded handle, so callers use this to force a read.
    std::string Text(TResourceHandle* handle) {
        TLockGuard guard(handle);
        return std::string(static_cast<const char*>(handle->ConstData()), handle->Size());
    }

    platform::ScopedTestMachine machine;
    TElfWriter writer;
};

TEST_F(ElfLibraryTest, OpensAndFindsEveryResourceByTypeAndId) {
    writer.SetVersion(2, 5);
    Write("C:\\KESTREL.ELF", writer.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    EXPECT_EQ(library->EntryCount(), 5u);
    EXPECT_EQ(library->VersionMajor(), 2);
    EXPECT_EQ(library->VersionMinor(), 5);
    EXPECT_EQ(library->DriveLetter(), 'C');
    // The flag describes the file's numbers: the writer's default form is big-endian and the
    // reader's host is little-endian.
    EXPECT_TRUE(library->NeedsByteSwap()) << "written big-endian";

    EXPECT_TRUE(library->HasResource('IMG ', 5));
    EXPECT_TRUE(library->HasResource('WAVE', -2));
    EXPECT_FALSE(library->HasResource('IMG ', 6));
    EXPECT_FALSE(library->HasResource('PCX ', 5));
    EXPECT_EQ(library->ResourceSize('IMG ', 7), 6u);
    // An empty resource is still a found resource: its size is 0, whereas asking for the size of a
    // missing one throws.
    EXPECT_EQ(library->ResourceSize('TER ', 1), 0u);
    EXPECT_THROW(library->ResourceSize('IMG ', 6), CResourceException);
    EXPECT_THROW(library->OpenResource('IMG ', 6), CResourceException);

    // ReadResource copies the bytes as stored (no swapping) and respects the buffer's capacity.
    uint8_t buffer[8] = {};
    library->ReadResource('PAL ', 5, buffer, 4);
    EXPECT_EQ(std::memcmp(buffer, "\x00\x01\x02\x03", 4), 0);
    // The fill value differs from the first byte of "seven!", so a partial copy would show. The
    // resource has 6 bytes and the stated capacity is 5, so the size must be compared before
    // copying starts.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_THROW(library->ReadResource('IMG ', 7, buffer, 5), CResourceException);
    EXPECT_EQ(buffer[0], 0xEE) << "nothing written into a buffer that is too small";
    EXPECT_THROW(library->ReadResource('IMG ', 6, buffer, 8), CResourceException);
}

// The two bytes at offset 4 form the byte-order word. A non-zero value in either one means the
// numbers are big-endian, so 00 01 and 01 00 must decode the same file alike.
TEST_F(ElfLibraryTest, ByteOrderWordDecidesSwapping) {
    auto file = writer.Build();
    const struct {
        uint8_t b4, b5;
        bool swap;
    } cases[] = {{0x00, 0x01, true}, {0x01, 0x00, true}};
    for (const auto& c : cases) {
        file[4] = c.b4;
        file[5] = c.b5;
        Write("C:\\ORDER.ELF", file);
        const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\ORDER.ELF"));
        EXPECT_EQ(library->NeedsByteSwap(), c.swap);
        // The size comes out as 6 only if the directory numbers were really swapped, so this
        // checks the decoding as well as the flag.
        EXPECT_EQ(library->ResourceSize('IMG ', 7), 6u);
    }
    TElfWriter little;
    little.SetBigEndian(false);
    // The id needs two different bytes to expose a wrong order: 300 is stored as 2C 01 00 00,
    // which would read as 0x2C010000 if it were swapped.
    little.Add('IMG ', 300, Bytes("abc"));
    Write("C:\\LITTLE.ELF", little.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\LITTLE.ELF"));
    EXPECT_FALSE(library->NeedsByteSwap());
    EXPECT_TRUE(library->HasResource('IMG ', 300)) << "types are reversed on load whatever the byte order";
    EXPECT_EQ(library->ResourceSize('IMG ', 300), 3u);

    // " FLE" is the tag read the other way round and opens the same.
    file = writer.Build();
    std::memcpy(file.data(), " FLE", 4);
    Write("C:\\REVERSED.ELF", file);
    const auto reversed = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\REVERSED.ELF"));
    EXPECT_TRUE(reversed->HasResource('IMG ', 5));
}

// Follows one handle through its states: unloaded, loaded and locked, loaded and unlocked, then
// unloaded again. Size and byte order are known from the directory before any bytes are read, but
// Data stays null until the first lock.
TEST_F(ElfLibraryTest, HandleLoadsOnFirstLockAndKeepsBytesUntilUnloaded) {
    Write("C:\\KESTREL.ELF", writer.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    std::unique_ptr<TResourceHandle> handle(library->OpenResource('IMG ', 7));
    EXPECT_FALSE(handle->IsLoaded());
    EXPECT_EQ(handle->Data(), nullptr);
    EXPECT_EQ(handle->Size(), 6u);
    EXPECT_TRUE(handle->NeedsByteSwap());
    {
        TLockGuard outer(handle.get());
        EXPECT_TRUE(handle->IsLoaded());
        EXPECT_EQ(handle->LockCount(), 1);
        {
            // Locks nest by counting. The inner guard raises the count to 2, and its end brings it
            // back to 1, so the bytes remain pinned by the outer guard.
            TLockGuard inner(handle.get());
            EXPECT_EQ(handle->LockCount(), 2);
        }
        EXPECT_EQ(std::memcmp(handle->Data(), "seven!", 6), 0);
        EXPECT_EQ(handle->Unload(), 0u) << "a locked handle keeps its bytes";
    }
    EXPECT_EQ(handle->LockCount(), 0);
    EXPECT_TRUE(handle->IsLoaded()) << "the last unlock keeps the bytes";
    // Unload reports the number of bytes it released: 6 here, and 0 when the handle is locked or
    // already empty.
    EXPECT_EQ(handle->Unload(), 6u);
    EXPECT_FALSE(handle->IsLoaded());
    EXPECT_EQ(handle->Unload(), 0u);

    // The bytes come from the file at the first lock after an unload: change them on disk in place.
    const TElfEntry* entry = library->FindEntry('IMG ', 7);
    ASSERT_NE(entry, nullptr);
    CFile rewrite("C:\\KESTREL.ELF", CFile::modeReadWrite);
    // The entry's offset is 196, which is the 192 bytes of header and directory plus the 4 bytes
    // of "five". The replacement also has 6 bytes, so the directory the library has already read
    // still describes the file.
    rewrite.Seek(entry->offset, CFile::begin);
    rewrite.Write("SEVEN?", 6);
    rewrite.Close();
    EXPECT_EQ(Text(handle.get()), "SEVEN?");

    std::unique_ptr<TResourceHandle> empty(library->OpenResource('TER ', 1));
    // A zero-sized resource must count as loaded once locked, so loaded state cannot be judged by
    // the size.
    TLockGuard guard(empty.get());
    EXPECT_TRUE(empty->IsLoaded());
    EXPECT_EQ(empty->Size(), 0u);
}

// Both libraries contain 'IMG ' 5 with different lengths, 4 and 11 bytes, so the size alone shows
// which one answered. The global functions go through the list in the order of the AddLibrary
// calls and throw when no library has the resource.
TEST_F(ElfLibraryTest, LibrariesAreSearchedInOrder) {
    Write("C:\\FIRST.ELF", writer.Build());
    TElfWriter second;
    second.Add('IMG ', 5, Bytes("second five"));
    second.Add('IMG ', 99, Bytes("only second"));
    Write("C:\\SECOND.ELF", second.Build());
    TElfLibrary* first = OpenElfLibrary("C:\\FIRST.ELF");
    AddLibrary(first);
    AddLibrary(OpenElfLibrary("C:\\SECOND.ELF"));

    std::unique_ptr<TResourceHandle> five(OpenResource('IMG ', 5));
    EXPECT_EQ(Text(five.get()), "five");
    // This handle belongs to the second library, which stays listed until TearDown, so it may
    // outlive the removal of the first.
    std::unique_ptr<TResourceHandle> only(OpenResource('IMG ', 99));
    EXPECT_EQ(Text(only.get()), "only second");
    EXPECT_EQ(ResourceSize('IMG ', 5), 4u);
    five.reset(); // handles go before their library
    RemoveLibrary(first);
    EXPECT_EQ(ResourceSize('IMG ', 5), 11u);
    EXPECT_THROW(OpenResource('IMG ', 6), CResourceException);
}

// Counts directory searches instead of timing them. The first lookup of 'IMG ' 7 searches once,
// and the next two, one of them through OpenResource, reuse the remembered entry.
TEST_F(ElfLibraryTest, RepeatedLookupsUseTheOneEntryCache) {
    Write("C:\\KESTREL.ELF", writer.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    const uint32_t before = library->SearchCount();
    EXPECT_TRUE(library->HasResource('IMG ', 7));
    EXPECT_TRUE(library->HasResource('IMG ', 7));
    std::unique_ptr<TResourceHandle> handle(library->OpenResource('IMG ', 7));
    EXPECT_EQ(library->SearchCount(), before + 1);
    EXPECT_FALSE(library->HasResource('IMG ', 8)); // a miss searches but keeps the last hit
    EXPECT_TRUE(library->HasResource('IMG ', 7));
    // The total is two searches: one for the first hit and one for the miss on id 8. If the miss
    // had replaced the remembered entry, the last lookup would have made it three.
    EXPECT_EQ(library->SearchCount(), before + 2);
}

// A cache entry over a library handle: purging it unloads the handle's bytes.
class CachedResource : public TPurgeable {
public:
    // Takes ownership of the handle and does not lock it, so creating an entry reads nothing from
    // the file.
    explicit CachedResource(TResourceHandle* handle) : TPurgeable(true), mHandle(handle) {}
    // The handle is locked before the base class is told of the use. If loading throws, the base
    // call is not reached and no guard is stored.
    void Use() override {
        mGuard = std::make_unique<TLockGuard>(mHandle.get());
        TPurgeable::Use();
    }
    // Dropping the guard unlocks the handle but leaves its bytes in memory, so an idle entry can
    // be used again without a read until it is purged.
    void Unuse() override { mGuard.reset(); }
    int32_t PurgeSize() const override { return int32_t(mHandle->Size()); }
    // Unload frees bytes only when the handle is unlocked, which holds once Unuse has dropped the
    // guard. The handle object itself survives, so a later Use can load the bytes again.
    void Purge() override {
        mHandle->Unload();
        TPurgeable::Purge();
    }
    TResourceHandle* Handle() const { return mHandle.get(); }

private:
    std::unique_ptr<TResourceHandle> mHandle;
    // Declared after the handle so that it is destroyed first: the guard has to unlock a handle
    // that still exists.
    std::unique_ptr<TLockGuard> mGuard;
};

TEST_F(ElfLibraryTest, PurgedEntryIsReadAgainOnItsNextUse) {
    Write("C:\\KESTREL.ELF", writer.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    // With virtual time, the idle entry is last used at 500 and the locked one at 510, however
    // fast the test runs.
    platform::ScopedVirtualClock clock(500);
    InstallPurger(kPurgerReserve);
    {
        CachedResource locked(library->OpenResource('IMG ', 5));
        CachedResource idle(library->OpenResource('IMG ', 7));
        { TLockGuard use(idle); }
        idle.SetPriority(1);
        clock.Advance(10);
        TLockGuard inUse(locked);
        locked.SetPriority(1);
        EXPECT_TRUE(idle.Handle()->IsLoaded());

        // Even with a target of 0, the purge yields the 6 bytes of "seven!" and not the 4 of
        // "five", which are held by a lock.
        EXPECT_EQ(PurgeUntil(0), 6u) << "only the unlocked entry can go";
        EXPECT_FALSE(idle.Handle()->IsLoaded());
        EXPECT_TRUE(locked.Handle()->IsLoaded());
        {
            TLockGuard again(idle);
            EXPECT_TRUE(idle.Handle()->IsLoaded());
            EXPECT_EQ(std::memcmp(idle.Handle()->Data(), "seven!", 6), 0);
        }
    }
    // Comes after the inner block so that both entries are destroyed while the purger is still
    // installed.
    RemovePurger();
}

// Damaged files: each is refused with the file exception, its cause and the file's name, never read
// out of bounds.
TEST_F(ElfLibraryTest, DamagedFilesAreRefusedCleanly) {
    const std::vector<uint8_t> good = writer.Build();
    // Works on a fresh copy of the good file for each call, so one case's damage does not carry
    // over into the next. It overwrites bytes in place and keeps the length at 214.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + std::ptrdiff_t(at));
        return f;
    };
    // The numeric patches are big-endian, like the file. The count of 7 is the smallest that
    // fails: 92 + 6 * 20 = 212 still fits in 214 bytes, but 92 + 7 * 20 = 232 does not. The last
    // case stops 10 bytes into the second entry.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int cause;
    } cases[] = {
        {"empty file", {}, CFileException::endOfFile},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 50), CFileException::endOfFile},
        {"bad magic", patched(0, {'E', 'L', 'V', ' '}), CFileException::generic},
        {"directory past the end", patched(24, {0x00, 0x00, 0x10, 0x00}), CFileException::endOfFile},
        {"directory offset near 4 GB", patched(24, {0xFF, 0xFF, 0xFF, 0xF0}), CFileException::endOfFile},
        {"huge count", patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), CFileException::endOfFile},
        {"count past the end by one entry", patched(16, {0x00, 0x00, 0x00, 0x07}), CFileException::endOfFile},
        {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 92 + 30), CFileException::endOfFile},
    };
    for (const auto& c : cases) {
        Write("C:\\BAD.ELF", c.file);
        // A try block is used instead of EXPECT_THROW because the exception's fields are checked
        // too. An OS error of -1 shows that the refusal came from checking the contents and not
        // from a failed system call.
        try {
            const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\BAD.ELF"));
            ADD_FAILURE() << c.name << ": opened";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name;
            EXPECT_EQ(e.m_lOsError, -1) << c.name;
            EXPECT_EQ(e.m_strFileName, "C:\\BAD.ELF") << c.name;
            EXPECT_NE(std::string(e.what()).find("C:\\BAD.ELF"), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A file that does not exist must be told apart from a damaged one by its cause.
    try {
        const auto opened = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\MISSING.ELF"));
        ADD_FAILURE() << "missing file opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

// Counts the memory the purger is asked to find: every large TMemoryBlock asks first.
class CountingProbe : public TPurgerMemoryProbe {
public:
    // Each query is counted and answered with 2 to the power 40 bytes, so a shortage of memory
    // cannot be what makes a load fail.
    uint64_t AvailableMemory() override {
        ++asked;
        return 1ull << 40;
    }
    bool CanAllocate(uint64_t) override { return true; }
    bool IsWin32s() override { return false; }
    int asked = 0;
};

// The directory itself fits, so the library opens normally. An entry's range is checked when its
// bytes are wanted, and before any memory is requested for them.
TEST_F(ElfLibraryTest, EntryPastTheEndFailsOnlyThatResourceWithoutAllocatingItsSize) {
    CountingProbe probe;
    ScopedPurgerMemoryProbe installed(&probe);
    InstallPurger(kPurgerReserve);
    auto file = writer.Build();
    // The second entry ('IMG ' 7) claims a size of nearly 4 GB; another an offset near 4 GB.
    WriteElfU32(file.data() + 92 + 20 + 12, 0xFFFFFFF0, true);
    // The same trap from the other side: 0xFFFFFFFE plus the palette's 4 bytes wraps to 2.
    WriteElfU32(file.data() + 92 + 40 + 16, 0xFFFFFFFE, true); // 'PAL ' 5's offset
    Write("C:\\KESTREL.ELF", file);
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    const struct {
        uint32_t type;
        int32_t id;
    } damaged[] = {{'IMG ', 7}, {'PAL ', 5}};
    for (const auto& d : damaged) {
        std::unique_ptr<TResourceHandle> handle(library->OpenResource(d.type, d.id));
        try {
            TLockGuard guard(handle.get());
            ADD_FAILURE() << "locked a resource past the end";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::endOfFile);
        }
        EXPECT_FALSE(handle->IsLoaded());
        // A guard whose constructor throws does not run its destructor, so nothing would undo the
        // count later. The failed lock has to leave it at 0 itself.
        EXPECT_EQ(handle->LockCount(), 0);
    }
    EXPECT_EQ(probe.asked, 0) << "no block was set aside for a resource that cannot be read";
    std::unique_ptr<TResourceHandle> fine(library->OpenResource('IMG ', 5));
    EXPECT_EQ(Text(fine.get()), "five") << "the other resources stay readable";
    uint8_t buffer[8];
    // The buffer holds 8 bytes and the palette needs 4, so the capacity is not the reason for this
    // failure. The direct read applies the same range check as the handle.
    EXPECT_THROW(library->ReadResource('PAL ', 5, buffer, sizeof buffer), CFileException);
    RemovePurger();
}

// Unlike an entry with a bad range, which is refused before reading, a read that comes up short
// closes the library's file. Later reads then fail for a different reason.
TEST_F(ElfLibraryTest, AfterAFailedReadLaterReadsReportFileNotFound) {
    Write("C:\\KESTREL.ELF", writer.Build());
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("C:\\KESTREL.ELF"));
    std::unique_ptr<TResourceHandle> handle(library->OpenResource('WAVE', -2));
    // The file shrinks under the open library: the read itself comes up short.
    CFile shrink("C:\\KESTREL.ELF", CFile::modeReadWrite);
    // The directory in memory still places 'WAVE' -2 at offset 206 with 8 bytes, but the file now
    // ends at 100.
    shrink.SetLength(100);
    shrink.Close();
    try {
        TLockGuard guard(handle.get());
        ADD_FAILURE() << "read past the end of a shrunk file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::endOfFile);
    }
    EXPECT_FALSE(library->IsOpen());
    uint8_t buffer[16];
    try {
        // 'IMG ' 5 at offset 192 is beyond the new end as well. The cause is still fileNotFound,
        // because the closed file is noticed before any range or read.
        library->ReadResource('IMG ', 5, buffer, sizeof buffer);
        ADD_FAILURE() << "read from a closed library";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
}

// A host folder stands in for the disc, and renaming it takes the disc out of drive D. The file
// already opened can still be read through its open handle, so the Windows 95 failure comes from a
// separate test for the disc.
TEST_F(ElfLibraryTest, RemovedDiscIsAHardwareErrorOnWindows95Only) {
    const std::string disc = machine.MountFolder('D', DRIVE_CDROM, "disc");
    Write("D:\\KESTREL.ELF", writer.Build());
    platform::SetWindowsVersion(platform::WindowsClass::Windows95);
    const auto library = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\KESTREL.ELF"));
    EXPECT_EQ(library->DriveLetter(), 'D');
    std::unique_ptr<TResourceHandle> handle(library->OpenResource('IMG ', 5));

    const std::string away = disc + ".out";
    ASSERT_EQ(std::rename(disc.c_str(), away.c_str()), 0); // the disc leaves the drive
    try {
        TLockGuard guard(handle.get());
        ADD_FAILURE() << "read with the disc out";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
        EXPECT_EQ(e.m_lOsError, -1);
    }
    EXPECT_FALSE(handle->IsLoaded());
    // The absent disc is noticed before the read starts, so the file stays open and the same
    // handle works once the disc is back. A short read would have closed it.
    EXPECT_TRUE(library->IsOpen()) << "nothing was read: the library waits for the disc";

    ASSERT_EQ(std::rename(away.c_str(), disc.c_str()), 0); // back in
    EXPECT_EQ(Text(handle.get()), "five");

    // NT skips the test: the open file is still read.
    ASSERT_EQ(std::rename(disc.c_str(), away.c_str()), 0);
    platform::SetWindowsVersion(platform::WindowsClass::WindowsNT);
    // Without this the next lock would return the bytes already in memory, and the read on NT
    // would not be tested.
    handle->Unload();
    EXPECT_EQ(Text(handle.get()), "five");
    // Opening is different from reading an open file: it needs the path, which is gone, so it
    // fails with hardIO on NT too.
    try {
        const auto opened = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\KESTREL.ELF"));
        ADD_FAILURE() << "opened with the disc out";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
    }
    ASSERT_EQ(std::rename(away.c_str(), disc.c_str()), 0);
}

} // namespace
