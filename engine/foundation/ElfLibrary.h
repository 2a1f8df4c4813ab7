#pragma once
// The resource library over one "ELF " file (KESTREL.ELF on the disc). The directory is read once
// when the library opens and searched in memory (binary search with a one-entry cache); a
// resource's bytes are read when its handle is first locked. On the Windows 95 class the drive's
// root is checked before opening and before every read, so a removed disc is reported as a
// hardware error (CFileException hardIO) rather than as a failed read.
//
// The file is outside input. Before anything is allocated or read, the directory and every entry
// are checked to lie inside the file (64-bit arithmetic); a file that fails is reported as
// CFileException endOfFile, a wrong tag as CFileException generic. Every CFileException raised
// here carries OS error -1. After a read that failed on the file itself, the file is closed and
// later reads fail with CFileException fileNotFound.
//
// Main thread only. Handles keep a plain pointer to the library: delete them first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/ElfLibraryFormat.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/machine/DiskFile.h"

class TMemoryHandle;

class TElfLibrary : public TResourceLibrary {
public:
    // Opens the file and reads the directory; on any exception nothing is left open.
    explicit TElfLibrary(const std::string& path);
    ~TElfLibrary() override;

    TResourceHandle* OpenResource(uint32_t type, int32_t id) override;
    uint32_t ResourceSize(uint32_t type, int32_t id) override;
    void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) override;
    bool NeedsByteSwap() const override { return mHeader.byteSwap; }
    bool HasResource(uint32_t type, int32_t id) override;

    // Reads n bytes at offset into buffer (see the failure rules above).
    void ReadAt(uint32_t offset, uint32_t n, void* buffer);
    // CFileException endOfFile unless n bytes at offset lie inside the file; checked before any
    // memory is set aside for them.
    void CheckRange(uint32_t offset, uint32_t n) const;
    // The entry for (type, id), or null. The pointer stays valid as long as the library.
    const TElfEntry* FindEntry(uint32_t type, int32_t id);

    bool IsOpen() const { return mOpen; }
    char DriveLetter() const { return mDrive; }
    uint8_t VersionMajor() const { return mHeader.versionMajor; }
    uint8_t VersionMinor() const { return mHeader.versionMinor; }
    uint32_t EntryCount() const { return mHeader.entryCount; }
    const std::vector<TElfEntry>& Directory() const { return mDirectory; }
    // Binary searches made so far (the cache saves one per repeated identity).
    uint32_t SearchCount() const { return mSearches; }

private:
    void Open(const std::string& path);
    void Close();
    void ReadDirectory();
    void CheckDriveRoot() const;
    const TElfEntry& EntryOrThrow(uint32_t type, int32_t id);

    CFile mFile;
    std::string mPath;
    char mDrive = 0;
    bool mOpen = false;
    uint64_t mLength = 0;
    TElfHeader mHeader;
    std::vector<TElfEntry> mDirectory;
    uint32_t mCacheType = 0;
    int32_t mCacheId = 0;
    const TElfEntry* mCacheEntry = nullptr;
    uint32_t mSearches = 0;
};

// The handle of one resource of an ELF library.
class TElfResourceHandle : public TResourceHandle {
public:
    TElfResourceHandle(TElfLibrary* library, uint32_t size, uint32_t offset);
    ~TElfResourceHandle() override;

    void Lock() override;
    void Unlock() override;
    void* Data() const override;
    bool NeedsByteSwap() const override { return mLibrary->NeedsByteSwap(); }
    uint32_t Size() const override { return mSize; }
    bool IsLoaded() const override { return mMemory != nullptr; }
    void Load() override;
    // Frees the bytes; a locked handle keeps them (its Data pointer is in use) and answers 0.
    uint32_t Unload() override;

private:
    TElfLibrary* mLibrary;
    std::unique_ptr<TMemoryHandle> mMemory;
    std::unique_ptr<TLockGuard> mPin; // one lock level on the memory while this handle is locked
    uint32_t mSize;
    uint32_t mOffset;
};

// A new library over the file, with one reference owned by the caller.
TElfLibrary* OpenElfLibrary(const std::string& path);
