#pragma once
// The movie files the video device plays: RIFF 'AVI ' files with one video stream of 8-bit frames,
// uncompressed (BI_RGB) or run-length encoded (BI_RLE8), and at most one PCM sound stream.
//
// Contract
// - Parse checks the whole structure before anything plays: every chunk lies inside its parent and
//   the file, the headers have their sizes, every index entry names a chunk of the movie list with
//   the id and size the index gives, every uncompressed frame holds a whole picture. A file that
//   fails any check throws CFileException (endOfFile when something runs past the end, invalidFile
//   otherwise), naming the file. Nothing of a damaged file is ever played.
// - Frames are decoded into one bottom-up 8-bit DIB (rows padded to 4 bytes, as BITMAPINFO
//   describes it). An RLE8 frame draws over the frame before it, so decoding frame n after another
//   frame than n - 1 starts again from the nearest earlier key frame. Damaged RLE8 data in a frame
//   throws CFileException(invalidFile) from DecodeFrame; nothing is written outside the picture.
// - The sound stream's chunks are joined into one PCM block in file order; sound in another
//   format than PCM is left out (the movie plays silently).
// - Main thread only; the object owns the file's bytes.

#include "platform/gdi/GdiTypes.h"
#include "platform/mmsystem/WaveOut.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

inline constexpr DWORD BI_RLE8 = 1;
// The largest picture a movie may have; larger sizes are taken for damage.
inline constexpr int32_t kAviMaxDimension = 4096;

class AviFile {
public:
    // Checks and takes the bytes; `name` names the file in errors.
    AviFile(std::vector<uint8_t> bytes, std::string name);
    // Reads the file at a Windows path of the machine (CFileException when it cannot).
    static AviFile Load(const std::string& path);

    const std::string& Name() const { return mName; }
    int32_t Width() const { return mHeader.bmiHeader.biWidth; }
    int32_t Height() const { return mHeader.bmiHeader.biHeight; }
    uint32_t FrameCount() const { return uint32_t(mFrames.size()); }
    // Time of one frame in microseconds (at least 1).
    uint32_t MicroSecondsPerFrame() const { return mMicroSecondsPerFrame; }
    // Milliseconds from the start to the moment frame `index` is shown (index = FrameCount(): the end).
    uint32_t FrameTimeMs(uint32_t index) const;
    uint32_t LengthMs() const { return FrameTimeMs(FrameCount()); }
    bool IsRle() const { return mRle; }

    // The decoded picture's header and colour table (biCompression BI_RGB, 256 entries), for
    // StretchDIBits with DIB_RGB_COLORS.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&mHeader); }
    const RGBQUAD* Colors() const { return mHeader.bmiColors; }
    int ColorCount() const { return mColorCount; }
    uint32_t Stride() const { return (uint32_t(Width()) + 3) & ~3u; }

    // Decodes frame `index` (< FrameCount) and returns the picture (Stride() * Height() bytes,
    // bottom row first). Valid until the next call.
    std::span<const uint8_t> DecodeFrame(uint32_t index);
    // The index of the frame decoded last, or -1.
    int64_t DecodedFrame() const { return mDecoded; }

    bool HasSound() const { return mHasSound; }
    const WAVEFORMATEX& SoundFormat() const { return mSoundFormat; }
    const std::vector<uint8_t>& Sound() const { return mSound; }

private:
    struct Frame {
        uint32_t offset = 0; // of the chunk's data in the file
        uint32_t size = 0;   // 0: the frame repeats the one before it
        bool key = false;
    };
    // BITMAPINFO with room for the whole colour table.
    struct Header {
        BITMAPINFOHEADER bmiHeader;
        RGBQUAD bmiColors[256];
    };

    void Parse();
    void DecodeInto(uint32_t index);

    std::vector<uint8_t> mBytes;
    std::string mName;
    Header mHeader;
    int mColorCount = 0;
    bool mRle = false;
    uint32_t mMicroSecondsPerFrame = 0;
    std::vector<Frame> mFrames;
    std::vector<uint8_t> mPicture;
    int64_t mDecoded = -1;
    bool mHasSound = false;
    WAVEFORMATEX mSoundFormat;
    std::vector<uint8_t> mSound;
};

// Decodes RLE8 data onto a bottom-up 8-bit picture of width x height with the given stride,
// leaving pixels it skips as they are; data that stops between two codes ends the picture as the
// end mark does. Throws CFileException(invalidFile, name) when a code is cut off or moves outside
// the picture.
void DecodeRle8(std::span<const uint8_t> data, uint8_t* picture, int32_t width, int32_t height, uint32_t stride,
                const std::string& name);

} // namespace platform
