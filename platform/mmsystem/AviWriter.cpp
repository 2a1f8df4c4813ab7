/*
 * Builds an AVI file in memory. AddFrame and AddSound each turn their data into a chunk that is
 * appended to mMovie and noted in mIndex, while running totals are kept for the headers. Bytes()
 * then writes the headers from those totals and sets the collected chunks and the index behind
 * them. It changes no member, so it can be called between additions to get the movie so far. Out
 * writes the little-endian fields and fills in chunk sizes afterwards.
 */
#include "platform/mmsystem/AviWriter.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/mmsystem/AviFile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The first letter goes in the lowest byte, so "RIFF" becomes 0x46464952 and U32, which writes low
// bytes first, puts the letters in reading order. The array type admits only four-letter literals.
constexpr uint32_t AviFourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// A size is unknown when its chunk starts, so Begin leaves a zero there and End fills it in.
// Nested chunks must be ended before the list around them.
class Out {
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void Append(std::span<const uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // Starts a chunk or list and returns where its size goes.
    size_t Begin(const char (&id)[5]) {
        U32(AviFourCC(id));
        U32(0);
        return bytes.size() - 4;
    }
    // The type word comes after the size field and so counts towards the list's size.
    size_t BeginList(const char (&type)[5]) {
        const size_t at = Begin("LIST");
        U32(AviFourCC(type));
        return at;
    }
    // The size leaves out the eight header bytes and the pad byte: five bytes of data give a size
    // of 5, followed by one zero. The pad does count in an enclosing list, as that is ended later.
    void End(size_t sizeAt) {
        const uint32_t size = uint32_t(bytes.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            bytes[sizeAt + size_t(i)] = uint8_t(size >> (8 * i));
        if (size & 1)
            U8(0);
    }
};

} // namespace

// The settings are copied first and then checked. A throw here means no writer exists, so the
// other methods can rely on these ranges.
AviWriter::AviWriter(const AviWriterSettings& settings) : mSettings(settings) {
    // A frame time of zero must be refused because Bytes() divides by it.
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kAviMaxDimension || settings.height > kAviMaxDimension ||
        settings.microSecondsPerFrame == 0)
        throw CNotSupportedException("movie size or frame time out of range");
    if (settings.colorCount < 1 || settings.colorCount > 256)
        throw CNotSupportedException("a movie's colour table holds 1 to 256 colours");
    if (settings.sound) {
        const WAVEFORMATEX& w = *settings.sound;
        if (w.wFormatTag != WAVE_FORMAT_PCM || (w.nChannels != 1 && w.nChannels != 2) ||
            (w.wBitsPerSample != 8 && w.wBitsPerSample != 16) || w.nSamplesPerSec == 0)
            throw CNotSupportedException("movie sound must be 8 or 16-bit PCM");
        // Both values are worked out here, whatever the caller put in them: 16-bit stereo at 22050
        // Hz gives 2 * 16 / 8 = 4 and 88200. Bytes() divides by nBlockAlign, which the checks
        // above keep above zero.
        mSettings.sound->nBlockAlign = WORD(w.nChannels * w.wBitsPerSample / 8);
        mSettings.sound->nAvgBytesPerSec = w.nSamplesPerSec * mSettings.sound->nBlockAlign;
    }
}

void AviWriter::AddChunk(uint32_t id, std::span<const uint8_t> data, uint32_t flags) {
    Out out;
    out.U32(id);
    out.U32(uint32_t(data.size()));
    out.Append(data);
    if (data.size() & 1)
        out.U8(0);
    // Must run before the chunk is appended, while mMovie.size() is still its start. Offsets count
    // from the list's type word, so the first chunk is at 4. If it holds 5 bytes it takes 8 + 5 +
    // 1 = 14, and the second is at 18.
    mIndex.push_back({id, flags, uint32_t(4 + mMovie.size()), uint32_t(data.size())});
    mMovie.insert(mMovie.end(), out.bytes.begin(), out.bytes.end());
    mLargestChunk = std::max(mLargestChunk, uint32_t(data.size()));
}

void AviWriter::AddFrame(std::span<const uint8_t> pixels) {
    const size_t width = size_t(mSettings.width), height = size_t(mSettings.height);
    // The copy loop and EncodeRle8 read width * height bytes without further checks.
    if (pixels.size() != width * height)
        throw CNotSupportedException("a movie frame of the wrong size");
    std::vector<uint8_t> data;
    if (mSettings.rle8) {
        data = EncodeRle8(pixels, mSettings.width, mSettings.height);
        AddChunk(AviFourCC("00dc"), data, 0x10);
    } else {
        // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8. The
        // padding stays zero from the assign below.
        const size_t stride = (width + 3) & ~size_t(3);
        data.assign(stride * height, 0);
        for (size_t row = 0; row < height; ++row)
            std::memcpy(&data[(height - 1 - row) * stride], &pixels[row * width], width);
        AddChunk(AviFourCC("00db"), data, 0x10);
    }
    ++mFrameCount;
}

void AviWriter::AddSound(std::span<const uint8_t> pcm) {
    if (!mSettings.sound)
        throw CNotSupportedException("sound for a movie without a sound stream");
    AddChunk(AviFourCC("01wb"), pcm, 0x10);
    // Counts the samples' bytes without chunk padding, since Bytes() derives the stream length
    // from it.
    mSoundBytes += uint32_t(pcm.size());
}

std::vector<uint8_t> AviWriter::Bytes() const {
    const bool sound = mSettings.sound.has_value();
    const uint32_t w = uint32_t(mSettings.width), h = uint32_t(mSettings.height);
    const uint32_t stride = (w + 3) & ~3u;
    Out out;
    const size_t riff = out.Begin("RIFF");
    out.U32(AviFourCC("AVI "));
    const size_t hdrl = out.BeginList("hdrl");
    {
        const size_t avih = out.Begin("avih");
        out.U32(mSettings.microSecondsPerFrame);
        // Bytes per second, from the uncompressed frame size even for RLE8. 320 x 240 at 66667
        // microseconds gives 76800 * 1000000 / 66667 = 1151994; the product needs 64 bits.
        out.U32(uint32_t(uint64_t(stride * h) * 1000000u / mSettings.microSecondsPerFrame));
        out.U32(0);    // padding granularity
        out.U32(0x10); // has an index
        out.U32(mFrameCount);
        out.U32(0);
        out.U32(sound ? 2 : 1);
        // The largest chunk counts data only, so its eight header bytes are added here.
        out.U32(mLargestChunk + 8);
        out.U32(w);
        out.U32(h);
        for (int i = 0; i < 4; ++i)
            out.U32(0);
        out.End(avih);
    }
    {
        const size_t strl = out.BeginList("strl");
        const size_t strh = out.Begin("strh");
        out.U32(AviFourCC("vids"));
        out.U32(mSettings.rle8 ? AviFourCC("mrle") : AviFourCC("DIB "));
        out.U32(0); // flags
        out.U16(0); // priority
        out.U16(0); // language
        out.U32(0); // initial frames
        // Scale and rate: frames per second are the second divided by the first, here 1000000 /
        // 66667, about 15.
        out.U32(mSettings.microSecondsPerFrame);
        out.U32(1000000u);
        out.U32(0); // start
        out.U32(mFrameCount);
        out.U32(mLargestChunk);
        out.U32(0xFFFFFFFF); // quality
        out.U32(0);          // sample size
        out.U16(0);
        out.U16(0);
        out.U16(uint16_t(w));
        out.U16(uint16_t(h));
        out.End(strh);
        const size_t strf = out.Begin("strf");
        out.U32(40);
        out.U32(w);
        out.U32(h);
        out.U16(1);
        out.U16(8);
        out.U32(mSettings.rle8 ? BI_RLE8 : BI_RGB);
        out.U32(stride * h);
        out.U32(0);
        out.U32(0);
        out.U32(uint32_t(mSettings.colorCount));
        out.U32(0);
        // Exactly the number of entries announced above is written, in blue, green, red order with
        // a zero fourth byte.
        for (int i = 0; i < mSettings.colorCount; ++i) {
            const RGBQUAD& c = mSettings.colors[size_t(i)];
            out.U8(c.rgbBlue);
            out.U8(c.rgbGreen);
            out.U8(c.rgbRed);
            out.U8(0);
        }
        out.End(strf);
        out.End(strl);
    }
    if (sound) {
        const WAVEFORMATEX& f = *mSettings.sound;
        const size_t strl = out.BeginList("strl");
        const size_t strh = out.Begin("strh");
        out.U32(AviFourCC("auds"));
        out.U32(0);
        out.U32(0);
        out.U16(0);
        out.U16(0);
        out.U32(0);
        // The same scale and rate pair for sound: 88200 / 4 gives 22050 sample blocks a second.
        // The length below is in such blocks too.
        out.U32(f.nBlockAlign);
        out.U32(f.nAvgBytesPerSec);
        out.U32(0);
        out.U32(mSoundBytes / f.nBlockAlign);
        out.U32(mLargestChunk);
        out.U32(0xFFFFFFFF);
        out.U32(f.nBlockAlign);
        for (int i = 0; i < 4; ++i)
            out.U16(0);
        out.End(strh);
        const size_t strf = out.Begin("strf");
        out.U16(f.wFormatTag);
        out.U16(f.nChannels);
        out.U32(f.nSamplesPerSec);
        out.U32(f.nAvgBytesPerSec);
        out.U16(f.nBlockAlign);
        out.U16(f.wBitsPerSample);
        out.End(strf);
        out.End(strl);
    }
    out.End(hdrl);
    const size_t movi = out.BeginList("movi");
    // These chunks follow the type word directly, which is what the offsets in mIndex assume.
    out.Append(mMovie);
    out.End(movi);
    const size_t idx1 = out.Begin("idx1");
    for (const Entry& e : mIndex) {
        out.U32(e.id);
        out.U32(e.flags);
        out.U32(e.offset);
        out.U32(e.size);
    }
    out.End(idx1);
    out.End(riff);
    // A member of a local is not moved by a plain return, so without std::move the whole file
    // would be copied.
    return std::move(out.bytes);
}

void AviWriter::Save(const std::string& path) const { SafeSaveBytes(path, Bytes()); }

// Needs width * height pixels. The row 7 7 7 1 2 3 9 9 becomes 3 7, then 0 3 1 2 3 and a pad 0,
// then 2 9, then the row's end mark.
std::vector<uint8_t> EncodeRle8(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    const size_t w = size_t(width);
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels.data() + size_t(y) * w;
        size_t x = 0;
        while (x < w) {
            size_t run = 1;
            // The count has to fit one byte, so 300 equal pixels become runs of 255 and 45.
            while (x + run < w && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                out.push_back(uint8_t(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // Literal pixels up to the next pair of equal ones; fewer than three go as runs of one.
            size_t n = 1;
            while (x + n < w && n < 255 && !(x + n + 1 < w && row[x + n] == row[x + n + 1]))
                ++n;
            // After a zero byte, the counts 0, 1 and 2 are escape codes in RLE8, so a literal
            // block needs at least three pixels.
            if (n < 3) {
                for (size_t i = 0; i < n; ++i) {
                    out.push_back(1);
                    out.push_back(row[x + i]);
                }
            } else {
                out.push_back(0);
                out.push_back(uint8_t(n));
                out.insert(out.end(), row + x, row + x + n);
                // Literal blocks are padded to an even length, which is not part of the count.
                if (n & 1)
                    out.push_back(0);
            }
            x += n;
        }
        out.push_back(0);
        // The last row written gets the end-of-picture mark in place of its end-of-row mark.
        out.push_back(y == 0 ? 1 : 0);
    }
    // Without rows the loop writes nothing, so the end mark is added here.
    if (height == 0) {
        out.push_back(0);
        out.push_back(1);
    }
    return out;
}

} // namespace platform
