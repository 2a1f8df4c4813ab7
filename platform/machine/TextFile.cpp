/*
 * Reads and writes text with CR LF on disk and LF in memory, either as a split of bytes already
 * loaded or through an open file. Reading goes from the file into a 4096-byte buffer, from there
 * byte by byte through NextByte, and into the caller's line in Gets, which joins each CR LF pair.
 * Puts bypasses that buffer and writes its expanded text directly. One object serves one direction
 * at a time, chosen at Open, and Rewind or Close drops the buffered bytes together with the end
 * and error states.
 */
#include "platform/machine/TextFile.h"

#include <cstring>

namespace platform {

std::vector<std::string> SplitTextLines(const std::vector<uint8_t>& bytes, bool stopAtCtrlZ) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (stopAtCtrlZ && b == 0x1A)
            break;
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    // Only a last line with text is added here, so "a\n" gives one line while "a\n\n" gives "a"
    // and an empty one.
    if (!line.empty()) {
        if (line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
namespace {
constexpr size_t kChunk = 4096;
constexpr int kCtrlZ = 0x1A;
} // namespace

bool TextFile::Open(const std::string& windowsPath, const char* mode) {
    // Closing before the mode is checked means that even an unknown mode leaves the object closed.
    Close();
    std::string m = mode ? mode : "";
    UINT flags = 0;
    if (m == "r")
        flags = CFile::modeRead;
    else if (m == "w")
        flags = CFile::modeWrite | CFile::modeCreate;
    else if (m == "a")
        flags = CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate;
    else
        return false;
    if (!mFile.Open(windowsPath.c_str(), flags))
        return false;
    mWriting = m != "r";
    // Append keeps the old contents through modeNoTruncate but opens at the start, so without this
    // seek new text would overwrite them.
    if (m == "a") {
        try {
            mFile.Seek(0, CFile::end);
        } catch (const CFileException&) {
            mFile.Abort();
            return false;
        }
    }
    return true;
}

void TextFile::Close() {
    mFile.Abort();
    mWriting = mError = mEnd = false;
    mBuffer.clear();
    mPos = 0;
    mPending = -1;
}

int TextFile::NextByte() {
    if (mPos == mBuffer.size()) {
        if (mEnd || mError)
            return -1;
        mBuffer.resize(kChunk);
        try {
            mBuffer.resize(mFile.Read(mBuffer.data(), static_cast<UINT>(kChunk)));
        } catch (const CFileException&) {
            mBuffer.clear();
            mError = true;
            return -1;
        }
        mPos = 0;
        if (mBuffer.empty()) {
            mEnd = true;
            return -1;
        }
    }
    int byte = static_cast<unsigned char>(mBuffer[mPos++]);
    // Emptying the buffer discards what follows the Ctrl+Z, and with mEnd set later calls keep
    // answering -1 without reading the file.
    if (byte == kCtrlZ) {
        mEnd = true;
        mBuffer.clear();
        mPos = 0;
        return -1;
    }
    return byte;
}

char* TextFile::Gets(char* buffer, int size) {
    if (!mFile.IsOpen() || mWriting || !buffer || size <= 0 || mError)
        return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = mPending >= 0 ? mPending : NextByte();
        mPending = -1;
        if (c < 0)
            break;
        if (c == '\r') {
            int next = NextByte();
            if (next == '\n') {
                c = '\n';
            } else {
                // The byte after a lone CR is handed out on the next turn, or by the next Gets if
                // this buffer is full. It is tested for CR again there, so CR CR LF reads as CR,
                // LF.
                mPending = next; // a lone CR stays as it is
            }
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    if (mError || n == 0)
        return nullptr;
    return buffer;
}

bool TextFile::Puts(const char* text) {
    if (!mFile.IsOpen() || !mWriting || !text) {
        mError = true;
        return false;
    }
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += '\r';
        out += *p;
    }
    try {
        mFile.Write(out.data(), static_cast<UINT>(out.size()));
    } catch (const CFileException&) {
        mError = true;
        return false;
    }
    return true;
}

void TextFile::Rewind() {
    if (!mFile.IsOpen())
        return;
    mError = mEnd = false;
    mBuffer.clear();
    mPos = 0;
    mPending = -1;
    try {
        mFile.SeekToBegin();
    } catch (const CFileException&) {
        mError = true;
    }
}

} // namespace platform
