/*
 * Parse walks the chunk tree of a RIFF movie once, checks it, and leaves behind a picture header,
 * a list of frames and one joined block of sound. Frames are kept as offsets into the file's
 * bytes, so mBytes has to stay unchanged as long as the object lives. DecodeFrame turns those
 * offsets into pixels on demand, drawing into the single buffer mPicture and using mDecoded to
 * tell how much of the last result it can build on. DecodeInto copies an uncompressed frame whole
 * or hands an RLE one to DecodeRle8, which checks each move against the picture's edges before it
 * writes.
 */
#include "platform/mmsystem/AviFile.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// Packs the letters with the first in the lowest byte, so the result equals what U32LE reads from
// the file: "RIFF" gives 0x46464952. The array length of 5 is four letters and the terminator, so
// a literal of another length does not compile.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kAvi = FourCC("AVI ");
constexpr uint32_t kHdrl = FourCC("hdrl");
constexpr uint32_t kAvih = FourCC("avih");
constexpr uint32_t kStrl = FourCC("strl");
constexpr uint32_t kStrh = FourCC("strh");
constexpr uint32_t kStrf = FourCC("strf");
constexpr uint32_t kMovi = FourCC("movi");
constexpr uint32_t kRec = FourCC("rec ");
constexpr uint32_t kIdx1 = FourCC("idx1");
constexpr uint32_t kVids = FourCC("vids");
constexpr uint32_t kAuds = FourCC("auds");
constexpr uint32_t kKeyFrameFlag = 0x10; // AVIIF_KEYFRAME
constexpr uint32_t kListFlag = 0x01;     // AVIIF_LIST

struct Chunk {
    uint32_t id = 0;
    uint32_t offset = 0; // of the data in the file
    uint32_t size = 0;
};

struct Stream {
    uint32_t type = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    std::vector<uint8_t> format;
};

// The two-digit stream number at the start of a movie chunk id ("00db", "01wb"), or -1.
int StreamNumberOf(uint32_t id) {
    const char a = char(id & 0xFF);
    const char b = char(id >> 8 & 0xFF);
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// The two letters after the stream number.
uint16_t ChunkKindOf(uint32_t id) { return uint16_t(id >> 16); }
// Puts its two letters in the same order as the upper half of a chunk id: "db" gives 0x6264, as
// ChunkKindOf does for "00db".
constexpr uint16_t Kind(const char (&code)[3]) { return uint16_t(uint8_t(code[0]) | uint8_t(code[1]) << 8); }

// Steps through sibling chunks. Callers start with at <= end and move on with Next, which never
// passes end, so the unsigned subtractions in ChunkAt cannot wrap. Each step covers at least the 8
// header bytes, so the loops come to an end even on chunks of size 0.
class Walker {
public:
    Walker(const std::vector<uint8_t>& bytes, const std::string& name) : mReader(bytes, name) {}
    ByteReader& Reader() { return mReader; }

    // The chunk header at `at`; the chunk and its padding byte (when the file has it) must lie
    // inside [at, end).
    Chunk ChunkAt(size_t at, size_t end) {
        if (end - at < 8)
            mReader.Fail(CFileException::invalidFile, "a chunk header runs past its list");
        mReader.Seek(at);
        Chunk chunk;
        chunk.id = mReader.U32LE();
        chunk.size = mReader.U32LE();
        chunk.offset = uint32_t(at + 8);
        // Compares with the room left rather than adding offset and size, so a huge size from a
        // damaged file cannot overflow the sum.
        if (chunk.size > end - chunk.offset)
            mReader.Fail(CFileException::invalidFile, "a chunk runs past its list");
        return chunk;
    }
    static size_t Next(const Chunk& chunk, size_t end) {
        // Chunks start on even distances, so an odd size is followed by one padding byte: data at
        // 100 with size 5 puts the next chunk at 106. The limit to end covers a last chunk whose
        // padding byte is absent.
        return std::min<size_t>(size_t(chunk.offset) + chunk.size + (chunk.size & 1), end);
    }

private:
    ByteReader mReader;
};

} // namespace

AviFile::AviFile(std::vector<uint8_t> bytes, std::string name) : mBytes(std::move(bytes)), mName(std::move(name)) {
    // Chunk and frame offsets are held in 32 bits; this limit keeps each position in the file
    // within that range.
    if (mBytes.size() > 0x7FFFFFF0u)
        throw CFileException(CFileException::invalidFile, -1, mName, "too large for a movie");
    Parse();
}

AviFile AviFile::Load(const std::string& path) { return AviFile(ReadWholeFile(path), path); }

// Multiplies in 64 bits, as 100000 frames of 66667 microseconds already pass the 32-bit range.
// Working from the index instead of adding up rounded frame times stops drift: frame 3 at 66667 is
// shown at 200 ms, where three times 66 would give 198.
uint32_t AviFile::FrameTimeMs(uint32_t index) const { return uint32_t(uint64_t(index) * mMicroSecondsPerFrame / 1000); }

void AviFile::Parse() {
    Walker walker(mBytes, mName);
    ByteReader& in = walker.Reader();
    auto fail = [&](const char* reason) { in.Fail(CFileException::invalidFile, reason); };

    if (in.U32LE() != kRiff)
        fail("not a RIFF file");
    const uint32_t riffSize = in.U32LE();
    // The RIFF size leaves out its own 8 header bytes, so a file of 1000 bytes may state at most
    // 992. A smaller size is accepted and the bytes after riffEnd are ignored.
    if (riffSize > in.Size() - 8)
        in.Fail(CFileException::endOfFile, "the RIFF chunk runs past the end of the file");
    if (riffSize < 4 || in.U32LE() != kAvi)
        fail("not an AVI file");
    const size_t riffEnd = 8 + size_t(riffSize);

    std::optional<Chunk> hdrl, movi, idx1;
    // Starts at 12, after the RIFF id, the size and the form type. The first list of each type and
    // the first index are kept; the lists are only read after this loop, so their order in the
    // file does not matter.
    for (size_t at = 12; at < riffEnd;) {
        Chunk chunk = walker.ChunkAt(at, riffEnd);
        if (chunk.id == kList) {
            if (chunk.size < 4)
                fail("a list without its type");
            in.Seek(chunk.offset);
            const uint32_t type = in.U32LE();
            if (type == kHdrl && !hdrl)
                hdrl = chunk;
            else if (type == kMovi && !movi)
                movi = chunk;
        } else if (chunk.id == kIdx1 && !idx1) {
            idx1 = chunk;
        }
        at = Walker::Next(chunk, riffEnd);
    }
    if (!hdrl)
        fail("no header list");
    if (!movi)
        fail("no movie list");

    // Headers: the main header and the stream lists.
    uint32_t mainMicroSeconds = 0;
    bool haveMain = false;
    std::vector<Stream> streams;
    const size_t hdrlEnd = size_t(hdrl->offset) + hdrl->size;
    for (size_t at = hdrl->offset + 4; at < hdrlEnd;) {
        Chunk chunk = walker.ChunkAt(at, hdrlEnd);
        if (chunk.id == kAvih) {
            if (chunk.size < 40)
                fail("the main header is too short");
            ByteReader avih = in.Slice(chunk.offset, chunk.size);
            mainMicroSeconds = avih.U32LE();
            haveMain = true;
        } else if (chunk.id == kList && chunk.size >= 4) {
            in.Seek(chunk.offset);
            if (in.U32LE() == kStrl) {
                Stream stream;
                bool haveStrh = false;
                const size_t strlEnd = size_t(chunk.offset) + chunk.size;
                for (size_t inner = chunk.offset + 4; inner < strlEnd;) {
                    Chunk part = walker.ChunkAt(inner, strlEnd);
                    if (part.id == kStrh && !haveStrh) {
                        if (part.size < 48)
                            fail("a stream header is too short");
                        ByteReader strh = in.Slice(part.offset, part.size);
                        stream.type = strh.U32LE();
                        // Passes over the fields between the type and the time scale, which
                        // nothing here uses.
                        strh.Skip(16);
                        stream.scale = strh.U32LE();
                        stream.rate = strh.U32LE();
                        haveStrh = true;
                    } else if (part.id == kStrf && stream.format.empty()) {
                        stream.format = in.Slice(part.offset, part.size).ReadVector(part.size);
                    }
                    inner = Walker::Next(part, strlEnd);
                }
                // A stream's place in the vector is the number its movie chunks carry, so a list
                // without a header cannot just be dropped: the streams after it would be numbered
                // wrongly.
                if (!haveStrh)
                    fail("a stream without its header");
                streams.push_back(std::move(stream));
            }
        }
        at = Walker::Next(chunk, hdrlEnd);
    }
    if (!haveMain)
        fail("no main header");

    // The video stream: the first 'vids'; the sound stream: the first 'auds'.
    int videoStream = -1, soundStream = -1;
    // Chunk ids have two digits for the stream, so a stream past number 99 could not be matched to
    // any chunk.
    for (size_t i = 0; i < streams.size() && i < 100; ++i) {
        if (streams[i].type == kVids && videoStream < 0)
            videoStream = int(i);
        else if (streams[i].type == kAuds && soundStream < 0)
            soundStream = int(i);
    }
    if (videoStream < 0)
        fail("no video stream");

    const Stream& video = streams[size_t(videoStream)];
    {
        ByteReader strf(video.format, mName);
        // The fields read below take exactly 40 bytes.
        if (video.format.size() < 40)
            fail("the video format is too short");
        BITMAPINFOHEADER& h = mHeader.bmiHeader;
        h.biSize = strf.U32LE();
        h.biWidth = strf.S32LE();
        h.biHeight = strf.S32LE();
        h.biPlanes = strf.U16LE();
        h.biBitCount = strf.U16LE();
        h.biCompression = strf.U32LE();
        h.biSizeImage = strf.U32LE();
        h.biXPelsPerMeter = strf.S32LE();
        h.biYPelsPerMeter = strf.S32LE();
        h.biClrUsed = strf.U32LE();
        h.biClrImportant = strf.U32LE();
        if (h.biSize < 40 || h.biSize > video.format.size())
            fail("the video format's header size is wrong");
        if (h.biBitCount != 8)
            fail("the video is not 8 bits per pixel");
        if (h.biCompression != BI_RGB && h.biCompression != BI_RLE8)
            fail("the video is neither uncompressed nor RLE8");
        // A negative height, which marks a top-down DIB, is refused, since the decoding counts
        // rows from the bottom. The upper limit keeps Stride() * height at 16777216 bytes or less,
        // well inside 32 bits.
        if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kAviMaxDimension || h.biHeight > kAviMaxDimension)
            fail("the picture size is out of range");
        if (h.biClrUsed > 256)
            fail("more than 256 colours");
        // A count of 0 stands for the full table of an 8-bit picture. With 16 colours, 64 bytes
        // must follow the header.
        mColorCount = h.biClrUsed == 0 ? 256 : int(h.biClrUsed);
        // The colour table begins after the header as long as the file states it, which may be
        // more than the 40 bytes read.
        strf.Seek(h.biSize);
        if (!strf.Has(size_t(mColorCount) * 4))
            fail("the colour table runs past the video format");
        for (int i = 0; i < mColorCount; ++i) {
            RGBQUAD& c = mHeader.bmiColors[i];
            c.rgbBlue = strf.U8();
            c.rgbGreen = strf.U8();
            c.rgbRed = strf.U8();
            c.rgbReserved = 0;
            strf.U8();
        }
        // Must be taken before biCompression is overwritten. From here on the header describes the
        // decoded picture, not the stored frames.
        mRle = h.biCompression == BI_RLE8;
        h.biSize = 40;
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biSizeImage = Stride() * uint32_t(h.biHeight);
        h.biClrUsed = 256;
        h.biClrImportant = 0;
    }

    if (video.scale != 0 && video.rate != 0) {
        // A scale of 1 and a rate of 15 give 66666 microseconds. The stream's own rate goes before
        // the main header's, and one out of range is an error instead of a reason to fall back.
        // Refusing 0 keeps the frame time at 1 or more.
        const uint64_t us = uint64_t(video.scale) * 1000000u / video.rate;
        if (us == 0 || us > 60000000u)
            fail("the frame rate is out of range");
        mMicroSecondsPerFrame = uint32_t(us);
    } else if (mainMicroSeconds != 0 && mainMicroSeconds <= 60000000u) {
        mMicroSecondsPerFrame = mainMicroSeconds;
    } else {
        fail("no frame rate");
    }

    if (soundStream >= 0) {
        const std::vector<uint8_t>& f = streams[size_t(soundStream)].format;
        if (f.size() < 16)
            fail("the sound format is too short");
        ByteReader strf(f, mName);
        WAVEFORMATEX w;
        w.wFormatTag = strf.U16LE();
        w.nChannels = strf.U16LE();
        w.nSamplesPerSec = strf.U32LE();
        w.nAvgBytesPerSec = strf.U32LE();
        w.nBlockAlign = strf.U16LE();
        w.wBitsPerSample = strf.U16LE();
        if (w.wFormatTag == WAVE_FORMAT_PCM && (w.nChannels == 1 || w.nChannels == 2) &&
            (w.wBitsPerSample == 8 || w.wBitsPerSample == 16) && w.nSamplesPerSec >= 1000 && w.nSamplesPerSec <= 192000) {
            // Computed from the checked fields instead of trusting the file: stereo at 16 bits
            // gives 4. The trimming of mSound divides by this value, so it must not be 0.
            w.nBlockAlign = WORD(w.nChannels * w.wBitsPerSample / 8);
            w.nAvgBytesPerSec = w.nSamplesPerSec * w.nBlockAlign;
            mSoundFormat = w;
            mHasSound = true;
        }
    }

    // The movie list's chunks, through the index when there is one.
    const uint32_t moviBase = movi->offset; // the list's type word: where index offsets count from
    const size_t moviEnd = size_t(movi->offset) + movi->size;
    std::vector<std::pair<Chunk, uint32_t>> chunks; // chunk and its index flags
    if (idx1) {
        if (idx1->size % 16 != 0)
            fail("the index size is not a whole number of entries");
        ByteReader index = in.Slice(idx1->offset, idx1->size);
        const size_t entries = idx1->size / 16;
        // Offsets count from the movie list's type word, or (in some writers) from the file's start.
        std::optional<bool> absolute;
        for (size_t i = 0; i < entries; ++i) {
            const uint32_t id = index.U32LE();
            const uint32_t flags = index.U32LE();
            const uint32_t offset = index.U32LE();
            const uint32_t size = index.U32LE();
            if (flags & kListFlag)
                continue;
            // The first entry that is not a list settles the base for the whole index. With the
            // movie list's type word at 2000, a first offset of 4 lies before it and counts from
            // there, giving 2004; a first offset of 2004 is taken as a file position.
            if (!absolute)
                absolute = offset >= moviBase && size_t(offset) + 8 <= moviEnd && offset != 4;
            const size_t header = *absolute ? size_t(offset) : size_t(moviBase) + offset;
            // Keeps the header behind the list's type word and leaves room for its 8 bytes. The
            // test against moviEnd comes before the subtraction, which would wrap otherwise.
            if (header < size_t(moviBase) + 4 || header > moviEnd || moviEnd - header < 8)
                fail("an index entry points outside the movie list");
            Chunk chunk = walker.ChunkAt(header, moviEnd);
            if (chunk.id != id || chunk.size != size)
                fail("an index entry does not match its chunk");
            chunks.emplace_back(chunk, flags);
        }
    } else {
        // No index: every chunk of the list in order, those of 'rec ' lists included.
        std::vector<std::pair<size_t, size_t>> ranges{{size_t(moviBase) + 4, moviEnd}};
        // The ranges form a stack in place of recursion, so deeply nested lists cannot exhaust the
        // call stack. The rest of the current range is pushed first and the inside of the 'rec '
        // list second, so the inside is taken off first and file order holds.
        while (!ranges.empty()) {
            auto [at, end] = ranges.back();
            ranges.pop_back();
            std::vector<std::pair<size_t, size_t>> nested;
            while (at < end) {
                Chunk chunk = walker.ChunkAt(at, end);
                if (chunk.id == kList) {
                    if (chunk.size >= 4) {
                        in.Seek(chunk.offset);
                        if (in.U32LE() == kRec) {
                            // Handled in file order: finish this range after the nested one.
                            ranges.emplace_back(Walker::Next(chunk, end), end);
                            ranges.emplace_back(size_t(chunk.offset) + 4, size_t(chunk.offset) + chunk.size);
                            break;
                        }
                    }
                } else {
                    chunks.emplace_back(chunk, 0u);
                }
                at = Walker::Next(chunk, end);
            }
        }
    }

    for (const auto& [chunk, flags] : chunks) {
        const int number = StreamNumberOf(chunk.id);
        const uint16_t kind = ChunkKindOf(chunk.id);
        if (number == videoStream && (kind == Kind("db") || kind == Kind("dc"))) {
            Frame frame{chunk.offset, chunk.size, (flags & kKeyFrameFlag) != 0 || !idx1};
            // A stored picture that is not empty replaces all pixels, so it is a key frame
            // whatever the index says. The size check here is what DecodeInto's copy relies on.
            if (!mRle && chunk.size != 0) {
                if (chunk.size < mHeader.bmiHeader.biSizeImage)
                    fail("an uncompressed frame is smaller than its picture");
                frame.key = true;
            }
            mFrames.push_back(frame);
        } else if (number == soundStream && kind == Kind("wb") && mHasSound) {
            mSound.insert(mSound.end(), mBytes.begin() + chunk.offset, mBytes.begin() + chunk.offset + chunk.size);
        }
    }
    if (mFrames.empty())
        fail("the movie has no frames");
    if (mRle) {
        // Without key-frame marks, the first frame is where every decoding starts.
        mFrames.front().key = true;
    }
    // Cuts a sample frame left incomplete at the end: with blocks of 4 bytes, 10003 bytes become
    // 10000.
    if (mHasSound)
        mSound.resize(mSound.size() - mSound.size() % mSoundFormat.nBlockAlign);
    mPicture.assign(size_t(Stride()) * uint32_t(Height()), 0);
}

std::span<const uint8_t> AviFile::DecodeFrame(uint32_t index) {
    if (index >= mFrames.size())
        throw CFileException(CFileException::invalidFile, -1, mName, "no such frame");
    // Asking again for the frame decoded last returns the picture as it stands.
    if (int64_t(index) != mDecoded) {
        // Back to the nearest key frame, or to the frame after the one decoded last.
        uint32_t start = index;
        // With frame 4 decoded and frame 7 wanted, this stops at 5 and draws 5, 6 and 7 over the
        // present picture. If 6 is a key frame it stops there instead; if 4 was not the last one
        // decoded, it goes on back to a key frame or frame 0.
        while (start > 0 && !mFrames[start].key && int64_t(start) != mDecoded + 1)
            --start;
        const bool continues = !mFrames[start].key && int64_t(start) == mDecoded + 1;
        if (!continues)
            std::fill(mPicture.begin(), mPicture.end(), 0);
        mDecoded = -1; // a failure below leaves no half-decoded frame named as decoded
        for (uint32_t i = start; i <= index; ++i)
            DecodeInto(i);
        mDecoded = index;
    }
    return mPicture;
}

void AviFile::DecodeInto(uint32_t index) {
    const Frame& frame = mFrames[index];
    if (frame.size == 0)
        return; // a dropped frame shows the one before it
    std::span<const uint8_t> data(mBytes.data() + frame.offset, frame.size);
    if (!mRle) {
        // Copies the picture's size, not the chunk's; Parse has made sure the chunk holds that
        // much, and bytes beyond it are ignored.
        std::memcpy(mPicture.data(), data.data(), mPicture.size());
        return;
    }
    DecodeRle8(data, mPicture.data(), Width(), Height(), Stride(), mName);
}

// Reads codes of two bytes: a count and a colour index, or a 0 followed by an escape. For a
// picture 4 wide, 03 07 00 00 01 09 00 01 draws three pixels of 7 in the bottom row, moves up,
// draws one of 9 and ends.
void DecodeRle8(std::span<const uint8_t> data, uint8_t* picture, int32_t width, int32_t height, uint32_t stride,
                const std::string& name) {
    auto fail = [&](const char* reason) { throw CFileException(CFileException::invalidFile, -1, name, reason); };
    size_t at = 0;
    int32_t x = 0, y = 0; // y counts rows from the bottom
    auto need = [&](size_t n) {
        if (data.size() - at < n)
            fail("RLE8 data ends without its end mark");
    };
    // Data that stops between two codes ends the picture as its end mark would.
    while (at < data.size()) {
        need(2);
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count != 0) {
            // Checked before writing. x may equal width after a full row, but then a line end or a
            // delta that moves up must come before more pixels; rows do not wrap by themselves.
            if (y >= height || x + count > width)
                fail("an RLE8 run leaves the picture");
            std::memset(picture + size_t(y) * stride + size_t(x), value, count);
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            // May bring y to height after the top row. That is no error by itself, as the drawing
            // codes test y before they write.
            ++y;
            break;
        case 1: // end of picture
            return;
        case 2: { // delta
            need(2);
            // Both distances are unsigned bytes, so a delta moves only right and up, and the
            // pixels passed over keep what the earlier frame left there.
            x += data[at];
            y += data[at + 1];
            at += 2;
            if (x > width || y > height)
                fail("an RLE8 delta leaves the picture");
            break;
        }
        // Values 3 to 255 arrive here. Five literal pixels take six bytes of data: five are copied
        // and the padding byte is skipped, so the next code starts at the right place.
        default: { // literal pixels, padded to a whole word
            const size_t n = value;
            need(n + (n & 1));
            if (y >= height || x + int32_t(n) > width)
                fail("RLE8 literal pixels leave the picture");
            std::memcpy(picture + size_t(y) * stride + size_t(x), data.data() + at, n);
            x += int32_t(n);
            at += n + (n & 1);
            break;
        }
        }
    }
}

} // namespace platform
