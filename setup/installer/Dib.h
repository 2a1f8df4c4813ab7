#pragma once
// Device-independent pictures of the installer: the checked reading of .bmp files that every
// picture of the installer starts from, CDIB (one picture in memory: read, written, drawn,
// remapped to a palette, copied in blocks) and CDIBPalette (a palette from a picture's colours).
//
// Contract
// - A .bmp file is accepted only when everything it claims lies inside it: the file header says
//   "BM"; the bitmap header is a core header (12 bytes) or an information header of 40 bytes or
//   more (V4 and V5 headers are read for their first 40 bytes and their colour masks); that header,
//   the colour masks that follow a 40-byte header and the colour table lie before bfOffBits, and
//   bfOffBits inside the file; the picture is at least 1 by 1 and at most kMaxBmpSide on each
//   side, its bits at most kMaxBmpBits bytes, rows bottom-up (a positive height), one plane.
// - Depths: 1, 4 and 8 bits with a colour table of at most 256 entries (biClrUsed when given, else
//   one per pixel value), uncompressed, or at 8 and 4 bits run-length encoded (BI_RLE8, BI_RLE4);
//   16 and 32 bits uncompressed (5-5-5 and 8-8-8) or with colour masks (BI_BITFIELDS), and 24 bits;
//   these may carry a colour table of biClrUsed entries (a palette for them), except with masks.
//   Uncompressed bits must hold row bytes x height bytes; compressed bits must be a sound stream
//   (platform/gdi/DibBits.h: no run past its row or the picture, an end mark inside the file) and
//   are kept up to that mark, biSizeImage then giving their length. Any other depth or compression,
//   and anything damaged, is refused with the reason.
// - CDIB keeps every accepted picture as it is: drawn by the drawing calls (a deep picture's
//   colours matched to the display's palette there) and written back at its depth. The pixel
//   operations (GetPixelAddress, CopyBits, MapColorsToPalette) work on uncompressed 8-bit pictures
//   only and leave others alone (null, nothing copied, FALSE).
// - Load and Save with an empty name ask for the file with the open-file and save-file dialogs;
//   Cancel answers FALSE.
// - Serialize reads or writes the picture through an archive; a picture that cannot be read or
//   written throws CFileException (invalidFile with the reason, or the write's own error) instead
//   of passing silently. Read and Load, which answer FALSE, trace the reason on the Setup channel.
// - Main thread only (the drawing calls).

#include "platform/classlib/GdiClasses.h"
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CArchive;
class CFile;

inline constexpr int kMaxBmpSide = 8192;
inline constexpr size_t kMaxBmpBits = size_t{64} << 20; // the largest 8-bit picture's bits
inline constexpr size_t kBmpFileHeaderSize = 14;
inline constexpr WORD kBmpSignature = 0x4D42; // "BM"

// A .bmp file taken apart and checked (see the contract). The bits point into the file's bytes.
struct TBmpImage {
    BITMAPINFOHEADER header;       // widened to the 40-byte form, biClrUsed = colors.size()
    std::vector<RGBQUAD> colors;   // the colour table
    DWORD masks[3] = {0, 0, 0};    // red, green and blue, with BI_BITFIELDS
    std::span<const uint8_t> bits; // row bytes x height bytes, or the compressed stream
    DWORD fileHeaderSize = 0;      // the header's own size in the file (12, 40, 108, 124 ...)
};

// False with the reason when the bytes are not an acceptable .bmp file.
bool ParseBmp(std::span<const uint8_t> file, TBmpImage* out, std::string* why);

// Bytes of one row of pixels: rounded up to a multiple of 4.
size_t DIBRowBytes(int bitsPerPixel, int width);

// The 40-byte header and the room for 256 colours: the in-memory picture's info block.
struct TDibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};
static_assert(sizeof(TDibInfo) == 1064);

// The picture's header and colour table as a BITMAPINFO holds them: with BI_BITFIELDS the three
// masks take the place of the first three colours.
void FillDibInfo(const TBmpImage& image, TDibInfo* out);

// One picture (see the contract for its depths).
class CDIB {
public:
    // A 16 by 16 picture of colour 0 with a grey ramp as colour table.
    CDIB();
    virtual ~CDIB() = default;
    CDIB(const CDIB&) = delete; // pictures are handed on by pointer, never copied
    CDIB& operator=(const CDIB&) = delete;

    // A width x height picture of colour 0 (bits zeroed) with the grey ramp. FALSE when the size
    // is not 1 to kMaxBmpSide on each side (the old picture then stays).
    BOOL Create(int width, int height);
    // The picture stored to or loaded from the archive's file (see the contract).
    virtual void Serialize(CArchive& archive);
    // Reads the file; an empty name asks for it first (the open-file dialog, Cancel: FALSE);
    // FALSE (no message) when it cannot be opened; when it cannot be read: the box "Failed to load
    // file." and FALSE.
    virtual BOOL Load(const std::string& fileName);
    // Reads a .bmp image from the file's position. FALSE, the picture unchanged, when the file
    // is refused (see the contract) or short.
    virtual BOOL Read(CFile& file);
    // The same over bytes in memory.
    BOOL ReadBytes(std::span<const uint8_t> bytes, std::string* why = nullptr);
    // Writes the file header, the whole info block and the bits; FALSE when a write fails.
    virtual BOOL Write(CFile& file);
    // Creates the file and writes it; an empty name asks for it first (the save-file dialog, which
    // asks before replacing a file; Cancel: FALSE); the boxes "Failed to open file." or "Failed to
    // save file." and FALSE on failure.
    virtual BOOL Save(const std::string& fileName);
    // The whole picture, unscaled, with its top-left corner at (x, y).
    virtual void Draw(HDC dc, int x, int y) const;
    virtual int GetWidth() const { return mInfo->header.biWidth; }
    virtual int GetHeight() const { return mInfo->header.biHeight; }
    // Remaps every pixel to the nearest entry of the palette and takes the palette's colours as
    // the colour table (entries past a shorter palette become black); FALSE without a palette.
    virtual BOOL MapColorsToPalette(const CPalette* palette);
    virtual RECT GetRect() const { return {0, 0, GetWidth(), GetHeight()}; }
    // Copies the block of this picture at (sourceX, sourceY) to (x, y) of the destination; a key
    // other than -1 leaves out the source pixels equal to its low byte. The block is clipped to
    // both pictures.
    virtual void CopyBits(CDIB* destination, int x, int y, int width, int height, int sourceX, int sourceY, int key) const;

    const BITMAPINFO* GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(mInfo.get()); }
    const BITMAPINFOHEADER& GetHeader() const { return mInfo->header; }
    uint8_t* GetBits() { return mBits.data(); }
    const uint8_t* GetBits() const { return mBits.data(); }
    RGBQUAD* GetColorTable() { return mInfo->colors; }
    const RGBQUAD* GetColorTable() const { return mInfo->colors; }
    int ColorCount() const;
    // The row width of an 8-bit picture.
    int StorageWidth() const { return (GetWidth() + 3) & ~3; }
    // The bytes of the bits: rows of the picture's depth, each a multiple of 4 bytes, or the
    // compressed stream.
    size_t BitsSize() const { return mBits.size(); }
    // Uncompressed 8-bit rows: what the pixel operations work on.
    bool IsEightBit() const { return mInfo->header.biBitCount == 8 && mInfo->header.biCompression == BI_RGB; }
    // The pixel at (x, y), y counted from the top row; null outside the picture.
    uint8_t* GetPixelAddress(int x, int y);
    const uint8_t* GetPixelAddress(int x, int y) const;

private:
    // Read, with the reason when the file is refused.
    BOOL ReadFile(CFile& file, std::string* why);

    std::unique_ptr<TDibInfo> mInfo;
    std::vector<uint8_t> mBits;
};

// A palette with a picture's colours.
class CDIBPalette : public CPalette {
public:
    // FALSE when the picture has no colours or the palette cannot be made.
    BOOL CreateFromDIB(const CDIB& dib);
};

// The installer's own message box for the picture classes: the text of the string id with %1,
// owned by no window.
void ShowPictureMessage(UINT id, const std::string& arg = {});
