#pragma once
// A text file on the machine's drives as the C library's text mode gives it: lines end in CR LF on
// the disk and in LF for the program. Reading turns every CR LF into LF (a lone CR stays) and stops
// at a Ctrl+Z byte, as the text mode of the old run-time library did; writing turns every LF into
// CR LF. The calls follow fopen/fgets/fputs/rewind/ferror.
//
// Contract
// - Open modes: "r" (read), "w" (create or truncate, write), "a" (create or append, write).
// - Gets reads at most size - 1 characters, up to and including the next LF, and terminates them;
//   null at the end of the file (with nothing read) or after a read error (Error() then answers
//   true and stays true until Rewind or Close).
// - A failed open answers false and leaves the object closed. Main thread only; one owner.

#include "platform/machine/DiskFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The lines of a small text file read whole: split at LF, a CR before the LF dropped, the last line
// kept (without a trailing CR) when no LF ends it; with stopAtCtrlZ nothing from the first Ctrl+Z
// byte on counts. For the machine's own small text formats (program stand-ins, links, INI files).
std::vector<std::string> SplitTextLines(const std::vector<uint8_t>& bytes, bool stopAtCtrlZ = false);

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete; // one owner per open file
    TextFile& operator=(const TextFile&) = delete;

    bool Open(const std::string& windowsPath, const char* mode);
    bool IsOpen() const { return mFile.IsOpen(); }
    void Close();

    char* Gets(char* buffer, int size);
    // Writes the text with LF turned into CR LF; false (and Error()) when the write fails.
    bool Puts(const char* text);
    // Back to the first byte; clears the end and error states.
    void Rewind();
    bool Error() const { return mError; }
    bool AtEnd() const { return mEnd; }

private:
    int NextByte(); // -1 at the end or on an error

    CFile mFile;
    bool mWriting = false;
    bool mError = false;
    bool mEnd = false;
    std::vector<char> mBuffer;
    size_t mPos = 0;
    int mPending = -1; // a byte read past a CR that was not followed by LF
};

} // namespace platform
