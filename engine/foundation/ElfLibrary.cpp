/*
 * Reads resources, identified by type and id, from a library file whose directory is loaded once,
 * when the library is constructed. Lookups then run on the directory in memory, while the bytes of
 * a resource are read on demand, either into a caller's buffer by ReadResource or into memory held
 * by a TElfResourceHandle. Both ways pass through ReadAt, which checks the drive and the range
 * before touching the file. A handle calls back into its library when it loads, so the library
 * must still exist and be open at that point.
 */
#include "engine/foundation/ElfLibrary.h"

#include <cstring>

#include "engine/foundation/HeapBuffer.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"

namespace {

[[noreturn]] void ThrowFile(int cause, const std::string& path) { throw CFileException(cause, -1, path); }

} // namespace

// --- TElfLibrary ---------------------------------------------------------------------------------

TElfLibrary::TElfLibrary(const std::string& path) {
    Open(path);
    // The destructor does not run for an object whose constructor throws, so the file is closed
    // here.
    try {
        ReadDirectory();
    } catch (...) {
        Close();
        throw;
    }
}

TElfLibrary::~TElfLibrary() { Close(); }

// Does nothing when a file is already open, even if the path differs.
void TElfLibrary::Open(const std::string& path) {
    if (mOpen)
        return;
    mPath = path;
    // The drive letter is taken from the path, "d:\x" giving 'D'; a path without one is checked
    // against the current drive.
    mDrive = (path.size() >= 2 && path[1] == ':') ? char(std::toupper(static_cast<unsigned char>(path[0])))
                                                  : platform::CurrentMachine().CurrentDrive();
    CheckDriveRoot();
    CFileException error;
    // Denying writes to others keeps the length and directory read at the start true for as long
    // as the file is open.
    if (!mFile.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error))
        ThrowFile(error.m_cause, path);
    try {
        mLength = mFile.GetLength();
    } catch (const CFileException& e) {
        // mOpen is still false here, so Close would skip the file; it has to be aborted directly.
        mFile.Abort();
        ThrowFile(e.m_cause, path);
    }
    mOpen = true;
}

void TElfLibrary::Close() {
    if (mOpen)
        mFile.Abort(); // errors while closing a read-only file change nothing
    mOpen = false;
}

// Applies to Windows 95 only. ReadAt repeats it before each read, so a drive that has gone away
// since opening is reported as hardIO before the file is touched.
void TElfLibrary::CheckDriveRoot() const {
    if (platform::CurrentWindowsClass() != platform::WindowsClass::Windows95)
        return;
    const std::string root = std::string(1, mDrive) + ":\\";
    if (!platform::FolderExists(root))
        ThrowFile(CFileException::hardIO, mPath);
}

// A missing drive or a bad range leaves the library open, so another read can be tried. A failed
// seek or read closes it, and later reads then throw fileNotFound, although lookups still work
// from memory.
void TElfLibrary::ReadAt(uint32_t offset, uint32_t n, void* buffer) {
    if (!mOpen)
        ThrowFile(CFileException::fileNotFound, mPath);
    CheckDriveRoot();
    CheckRange(offset, n);
    try {
        mFile.Seek(offset, CFile::begin);
        mFile.ReadAll(buffer, n);
    } catch (const CFileException& e) {
        Close();
        ThrowFile(e.m_cause, mPath);
    } catch (...) {
        Close();
        throw;
    }
}

void TElfLibrary::CheckRange(uint32_t offset, uint32_t n) const {
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and
    // pass. A range that ends exactly at mLength is accepted.
    if (uint64_t(offset) + n > mLength)
        ThrowFile(CFileException::endOfFile, mPath);
}

void TElfLibrary::ReadDirectory() {
    uint8_t header[kElfHeaderSize];
    ReadAt(0, kElfHeaderSize, header);
    platform::ByteReader headerBytes(header, kElfHeaderSize, mPath);
    mHeader = DecodeElfHeader(headerBytes);
    if (!ElfDirectoryFits(mHeader, mLength))
        throw CFileException(CFileException::endOfFile, -1, mPath,
                             std::to_string(mHeader.entryCount) + " directory entries at offset " +
                                 std::to_string(mHeader.directoryOffset) + " reach past the end at " + std::to_string(mLength));
    // Bounded by the file's length, so a damaged count cannot ask for more memory than the file has.
    std::vector<uint8_t> raw(size_t(mHeader.entryCount) * kElfEntrySize);
    // An empty directory is valid and needs no read.
    if (!raw.empty())
        ReadAt(mHeader.directoryOffset, uint32_t(raw.size()), raw.data());
    platform::ByteReader entries(raw, mPath);
    mDirectory = DecodeElfDirectory(entries, mHeader.entryCount, mHeader.byteSwap);
}

// Remembers the last hit, so HasResource followed by ReadResource for the same resource searches
// once. mSearches counts real searches, misses included. The result points into mDirectory, so
// code that alters the directory must also clear mCacheEntry.
const TElfEntry* TElfLibrary::FindEntry(uint32_t type, int32_t id) {
    if (mCacheEntry && mCacheType == type && mCacheId == id)
        return mCacheEntry;
    ++mSearches;
    const long index = FindElfEntry(mDirectory, type, id);
    if (index < 0)
        return nullptr; // a miss leaves the cache of the last hit
    mCacheType = type;
    mCacheId = id;
    mCacheEntry = &mDirectory[size_t(index)];
    return mCacheEntry;
}

const TElfEntry& TElfLibrary::EntryOrThrow(uint32_t type, int32_t id) {
    const TElfEntry* entry = FindEntry(type, id);
    if (!entry) {
        char text[24];
        throw CResourceException(std::string("no resource ") + DescribeIdentity(type, id, text) + " in " + mPath);
    }
    return *entry;
}

bool TElfLibrary::HasResource(uint32_t type, int32_t id) { return FindEntry(type, id) != nullptr; }

TResourceHandle* TElfLibrary::OpenResource(uint32_t type, int32_t id) {
    // Size and offset are copied into the handle and nothing is read yet; an entry reaching past
    // the end of the file shows only when the handle loads.
    const TElfEntry& entry = EntryOrThrow(type, id);
    return new TElfResourceHandle(this, entry.size, entry.offset);
}

uint32_t TElfLibrary::ResourceSize(uint32_t type, int32_t id) { return EntryOrThrow(type, id).size; }

void TElfLibrary::ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) {
    const TElfEntry& entry = EntryOrThrow(type, id);
    // Checked before reading, so a refused buffer is left untouched. For a 300-byte resource,
    // capacity 256 throws, while 512 succeeds and only 300 bytes are written.
    if (capacity < entry.size) {
        char text[24];
        throw CResourceException(std::string("buffer too small for ") + DescribeIdentity(type, id, text));
    }
    ReadAt(entry.offset, entry.size, buffer);
}

TElfLibrary* OpenElfLibrary(const std::string& path) { return new TElfLibrary(path); }

// --- TElfResourceHandle --------------------------------------------------------------------------

TElfResourceHandle::TElfResourceHandle(TElfLibrary* library, uint32_t size, uint32_t offset)
        : mLibrary(library), mSize(size), mOffset(offset) {}

TElfResourceHandle::~TElfResourceHandle() {
    // The guard refers to the memory handle, so it has to be released before that handle goes.
    mPin.reset();
    mMemory.reset();
}

// Locks do not nest: a second call replaces the guard, and one Unlock then releases it. The new
// guard is built before the old one goes, so the memory stays locked throughout.
void TElfResourceHandle::Lock() {
    Load();
    mPin = std::make_unique<TLockGuard>(mMemory.get());
}

void TElfResourceHandle::Unlock() { mPin.reset(); }

// Does not load by itself: the result is null before the first successful Load and again after
// Unload.
void* TElfResourceHandle::Data() const { return mMemory ? mMemory->Data() : nullptr; }

void TElfResourceHandle::Load() {
    if (mMemory)
        return;
    // A damaged entry must not make us set aside gigabytes before the read would fail.
    mLibrary->CheckRange(mOffset, mSize);
    TMemoryBlock* block = new TMemoryBlock(mSize);
    std::unique_ptr<TMemoryHandle> memory;
    try {
        memory = std::make_unique<TMemoryHandle>(block);
    } catch (...) {
        // Until a TMemoryHandle exists, nothing else would free the block.
        delete block;
        throw;
    }
    {
        TLockGuard fill(memory.get());
        // An empty resource needs no read but still counts as loaded.
        if (mSize)
            mLibrary->ReadAt(mOffset, mSize, memory->Data());
    }
    mMemory = std::move(memory); // only a complete read makes the handle loaded
}

// Returns the bytes given back, or 0 when nothing is loaded or a lock is held. The next Load reads
// the file again.
uint32_t TElfResourceHandle::Unload() {
    if (!mMemory || mPin)
        return 0;
    mMemory.reset();
    return mSize;
}
