#pragma once
// Readers of the picture and palette resources: 'IMG ' (the engine's own run-length format),
// 'PCX ' and 'PAL '. A picture source never keeps decoded pixels: it decodes from the locked
// resource bytes straight into a picture's bitmap each time it draws.
//
// Run-length code: a byte below 0xC0 is one pixel; a byte of 0xC0 or more is (byte & 0x3F) copies
// of the next byte. Rows are coded separately, top row first, each decoding to bytes-per-row bytes.
//
// Damaged data never reads or writes out of bounds: headers with a size of 0 or less, an 8-bit
// picture's bytes-per-row below its width, or pixel data outside the resource throw
// CResourceException when the reader is built; data that ends inside a row throws it while
// drawing; a run that crosses a row end is cut at the row end. A picture of another depth draws
// nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/RefCounted.h"
#include "engine/foundation/ResourceHandle.h"
#include "platform/gdi/GdiTypes.h"

class TPicture;

inline constexpr uint32_t kImgType = 'IMG ';
inline constexpr uint32_t kPcxType = 'PCX ';
inline constexpr uint32_t kPalType = 'PAL ';

inline constexpr uint32_t kImgHeaderSize = 68;
inline constexpr uint32_t kPcxHeaderSize = 128;
inline constexpr uint32_t kPalHeaderSize = 18;

class TRleDecoder {
public:
    TRleDecoder() = default;
    TRleDecoder(const TRleDecoder&) = delete; // owns its row index
    TRleDecoder& operator=(const TRleDecoder&) = delete;
    virtual ~TRleDecoder() = default;

    // The data pointer becomes resourceData + the data offset (valid while the resource is locked).
    virtual void SetBase(const uint8_t* resourceData);
    // The start offset of every row in the pixel data; built once, on the first clipped draw.
    virtual void BuildRowIndex();

    // Every row into destination, destination advancing by step after each row.
    void DecodeAll(uint8_t* destination, ptrdiff_t step);
    // Decodes the part s of the picture to the place d (d's top-left on the row of
    // destinationTop + step * d.top, column d.left). Only pixels inside both the picture and d are
    // written. Nothing happens unless bits per pixel is 8.
    void DrawClipped(uint8_t* destinationTop, const TRect& s, const TRect& d, ptrdiff_t step);

    int16_t Width() const { return mWidth; }
    int16_t Height() const { return mHeight; }
    int16_t BitsPerPixel() const { return mBitsPerPixel; }
    int32_t BytesPerRow() const { return mBytesPerRow; }
    TPoint Origin() const { return {mOriginX, mOriginY}; }
    uint32_t DataOffset() const { return mDataOffset; }
    uint32_t DataSize() const { return mDataSize; }
    bool HasRowIndex() const { return !mRowIndex.empty(); }

protected:
    // Checks the fields set by a derived header reader; CResourceException when they are unusable.
    void Validate(uint32_t resourceSize);

    const uint8_t* mData = nullptr;
    uint32_t mDataSize = 0;
    uint32_t mDataOffset = 0;
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    int16_t mBitsPerPixel = 0;
    int32_t mBytesPerRow = 0;
    std::vector<uint32_t> mRowIndex;
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;

private:
    // Decodes one row starting at data offset `position`; writes the columns [left, right) to out
    // consecutively. Returns the offset after the row.
    uint32_t DecodeRow(uint32_t position, uint8_t* out, int32_t left, int32_t right) const;
};

class TImgDecoder : public TRleDecoder {
public:
    // header: the first 68 bytes, numbers in the library's byte order (big-endian when swap).
    TImgDecoder(const uint8_t* header, uint32_t resourceSize, bool swap);
    uint32_t ExtraWord() const { return mExtraWord; }

private:
    uint32_t mExtraWord = 0;
};

class TPcxDecoder : public TRleDecoder {
public:
    // header: the first 128 bytes, always little-endian.
    TPcxDecoder(const uint8_t* header, uint32_t resourceSize);
};

class TPictureSource : public TRefCounted {
public:
    // Takes ownership of the handle.
    explicit TPictureSource(TResourceHandle* handle) : mHandle(handle) {}
    ~TPictureSource() override = default;

    // Draws the part `source` of the picture to `destination` of the picture's bitmap.
    virtual void DrawRect(TPicture& picture, const TRect& source, const TRect& destination) = 0;
    // Draws the whole picture with its top-left at point.
    virtual void DrawAt(TPicture& picture, TPoint point) = 0;
    virtual void Unload() { mHandle->Unload(); }
    virtual void Load() { mHandle->Load(); }

    TPoint Origin() const { return mOrigin; }
    TExtent Size() const { return {mWidth, mHeight}; }
    TRect Bounds() const { return {0, 0, mWidth, mHeight}; }
    int16_t BitsPerPixel() const { return mBitsPerPixel; }
    TResourceHandle* Handle() const { return mHandle.get(); }

protected:
    std::unique_ptr<TResourceHandle> mHandle;
    TPoint mOrigin;
    int16_t mWidth = -1;
    int16_t mHeight = -1;
    int16_t mBitsPerPixel = -1;
};

class TDecodedPictureSource : public TPictureSource {
public:
    using TPictureSource::TPictureSource;
    void DrawRect(TPicture& picture, const TRect& source, const TRect& destination) override;
    void DrawAt(TPicture& picture, TPoint point) override;
    // Handed to the decoder with each drawing; both formats give 0.
    virtual int32_t DrawMode(TPicture& picture) = 0;
    TRleDecoder* Decoder() const { return mDecoder.get(); }

protected:
    // Origin, size and depth from the decoder.
    void TakeDecoder(std::unique_ptr<TRleDecoder> decoder);
    std::unique_ptr<TRleDecoder> mDecoder;
};

class TImgPictureSource : public TDecodedPictureSource {
public:
    // Opens the resource through the library list (CResourceException when absent or damaged).
    TImgPictureSource(uint32_t type, int32_t id);
    // Over a handle already open (taken over).
    explicit TImgPictureSource(TResourceHandle* handle);
    int32_t DrawMode(TPicture&) override { return 0; }
    uint32_t ExtraWord() const { return mExtraWord; }

private:
    void ReadHeader();
    uint32_t mExtraWord = 0;
};

class TPcxPictureSource : public TDecodedPictureSource {
public:
    TPcxPictureSource(uint32_t type, int32_t id);
    explicit TPcxPictureSource(TResourceHandle* handle);
    int32_t DrawMode(TPicture&) override { return 0; }

private:
    void ReadHeader();
};

// 256 colours in RGBQUAD order (blue, green, red, reserved) and the number in use.
#pragma pack(push, 1)
struct TPaletteRecord {
    RGBQUAD entries[256];
    int16_t count;
};
#pragma pack(pop)
static_assert(sizeof(TPaletteRecord) == 1026);

// Stores n (at most 256) as the count and copies the first n entries.
void SetPaletteEntries(TPaletteRecord& record, const RGBQUAD* entries, int32_t n);

class TPaletteReader {
public:
    virtual ~TPaletteReader() = default;
    virtual int32_t Count() = 0;
    virtual void Read(TPaletteRecord& record) = 0;
};

// Entry kinds: 1 RGB, 2 RGB + pad, 3 BGR, 4 BGR + pad; other kinds convert no entries.
class TPaletteSource : public TPaletteReader {
public:
    TPaletteSource(uint32_t type, int32_t id);
    // Over a handle already open (taken over; may be null).
    explicit TPaletteSource(TResourceHandle* handle, int32_t id = 0);

    // 0 without a handle. CResourceException for a count above 256.
    int32_t Count() override;
    // CResourceException when the entries reach past the resource.
    void Read(TPaletteRecord& record) override;
    int32_t Kind();
    int32_t Id() const { return mId; }

private:
    std::unique_ptr<TResourceHandle> mHandle;
    int32_t mId = 0;
};

// Fills record from the 'PAL ' resource of the id; CResourceException when no library holds it.
TPaletteRecord& LoadPalette(TPaletteRecord& record, int32_t id);

// Enters 'PCX ' then 'IMG ' in the picture registry and 'PAL ' in the palette registry.
void RegisterPictureLoaders();
