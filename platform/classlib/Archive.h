#pragma once
// CArchive: an open file seen as the stream an object reads itself from or writes itself to
// (its Serialize). This archive keeps no buffer of its own: an object's reads and writes reach
// the file at once, and Flush only writes the file's own data through. The archive does not own
// the file. Main thread only.

#include "platform/machine/DiskFile.h"

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode) : mFile(file), mMode(mode) {}
    CArchive(const CArchive&) = delete; // one stream over the file
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return (mMode & load) == 0; }
    bool IsLoading() const { return (mMode & load) != 0; }
    CFile* GetFile() const { return mFile; }
    // What was stored so far is written through to the file (nothing while loading).
    void Flush() {
        if (IsStoring() && mFile && mFile->IsOpen())
            mFile->Flush();
    }

private:
    CFile* mFile;
    UINT mMode;
};
