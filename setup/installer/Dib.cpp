// The installer's pictures: the checked .bmp reader, CDIB and CDIBPalette.
#include "setup/installer/Dib.h"

#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/ByteReader.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/classlib/Archive.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/gdi/DibBits.h"
#include "platform/machine/DiskFile.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cstring>

namespace {

// The two header sizes ParseBmp tells apart: 12 bytes mark the core header with 16-bit sides, and
// 40 or more the information header. CDIB keeps only the 40-byte form in memory.
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kBitmapFileOffset = kBmpFileHeaderSize + sizeof(TDibInfo); // 1078
// A picture file larger than this is not read into memory: the largest accepted picture with
// room for its headers, masks and table.
constexpr uint64_t kMaxBmpFile = 1078 + uint64_t{kMaxBmpBits};

// Stores the reason and returns false, so each failed check in ParseBmp is a single return. A null
// `why` is allowed, because ReadBytes passes null by default.
bool Refuse(std::string* why, const std::string& reason) {
    if (why)
        *why = reason;
    return false;
}

// Makes a pixel's value its own brightness: value 0 is black, 128 a middle grey and 255 white.
void GreyRamp(RGBQUAD* colors) {
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        colors[i] = RGBQUAD{v, v, v, 0};
    }
}

// Stores the low byte first, as .bmp files require, whatever the machine's own byte order: 0x4D42
// becomes 42 4D, the letters "BM".
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// Rounds the row's bits up to whole 32-bit words, then counts four bytes for each. A 24-bit row of
// 5 pixels has 120 bits: (120 + 31) / 32 gives 4 words, so 16 bytes, of which the last one is
// padding.
size_t DIBRowBytes(int bitsPerPixel, int width) {
    return (static_cast<size_t>(bitsPerPixel) * static_cast<size_t>(width) + 31) / 32 * 4;
}

namespace {

// Whether the file's depth and compression go together (see the contract).
bool KnownFormat(const BITMAPINFOHEADER& h) {
    // Run-length coding is tied to the one depth it encodes, and masks make sense only where a
    // pixel holds its colour directly in 16 or 32 bits. Any other compression value falls to the
    // default and is refused.
    switch (h.biCompression) {
    case BI_RGB:
        return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 || h.biBitCount == 24 ||
               h.biBitCount == 32;
    case BI_RLE8: return h.biBitCount == 8;
    case BI_RLE4: return h.biBitCount == 4;
    case BI_BITFIELDS: return h.biBitCount == 16 || h.biBitCount == 32;
    default: return false;
    }
}

} // namespace

// Walks the file once from front to back, checking each part against bfOffBits or the file's
// length before using it. The result is built in a local image and handed over only at the end, so
// `*out` is untouched when the file is refused.
bool ParseBmp(std::span<const uint8_t> file, TBmpImage* out, std::string* why) {
    try {
        platform::ByteReader r(file, "bmp");
        if (!r.Has(kBmpFileHeaderSize) || r.U16LE() != kBmpSignature)
            return Refuse(why, "not a .bmp file");
        // Two bytes of signature and these 8 bring the reader to offset 10, where bfOffBits is
        // stored.
        r.Skip(8); // bfSize and the reserved words: the file's own length counts
        const uint32_t offBits = r.U32LE();
        // This check also keeps the later `file.subspan(offBits)` within the file.
        if (offBits > file.size())
            return Refuse(why, "the bits begin past the end of the file");
        if (!r.Has(4))
            return Refuse(why, "no bitmap header");
        // Looks at the size field by its absolute offset, leaving `r` at the start of the header.
        // The whole header, size field included, is then taken by `r.Sub(headerSize)`, and for
        // that reason `header` skips its first 4 bytes.
        const uint32_t headerSize = r.Slice(kBmpFileHeaderSize, 4).U32LE();
        if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)
            return Refuse(why, "unknown bitmap header size " + std::to_string(headerSize));
        // The sum is made in 64 bits because headerSize comes straight from the file: 14 +
        // 0xFFFFFFFF would wrap to 13 in 32 bits and pass.
        if (uint64_t{kBmpFileHeaderSize} + headerSize > offBits)
            return Refuse(why, "the bitmap header reaches past the bits");

        TBmpImage image;
        BITMAPINFOHEADER& h = image.header;
        image.fileHeaderSize = headerSize;
        platform::ByteReader header = r.Sub(headerSize);
        header.Skip(4);
        h.biSize = kInfoHeaderSize;
        if (headerSize == kCoreHeaderSize) {
            // A core header stores its sides as unsigned 16-bit numbers, so here the test for
            // empty pictures below can only catch a zero.
            h.biWidth = header.U16LE();
            h.biHeight = header.U16LE();
            h.biPlanes = header.U16LE();
            h.biBitCount = header.U16LE();
        } else {
            // The later fields of V4 and V5 headers are not kept, but for the colour masks.
            h.biWidth = header.S32LE();
            h.biHeight = header.S32LE();
            h.biPlanes = header.U16LE();
            h.biBitCount = header.U16LE();
            h.biCompression = header.U32LE();
            h.biSizeImage = header.U32LE();
            h.biXPelsPerMeter = header.S32LE();
            h.biYPelsPerMeter = header.S32LE();
            h.biClrUsed = header.U32LE();
            h.biClrImportant = header.U32LE();
        }
        // A negative height means rows stored from the top. GetPixelAddress counts rows from the
        // bottom, so such a file would come out upside down.
        if (h.biWidth <= 0 || h.biHeight <= 0)
            return Refuse(why, "the picture is empty or not stored bottom-up");
        // Bounds the sides before any size is computed from them. It doesn't replace the limit on
        // the bits: 8192 by 8192 at 8 bits is exactly 64 MiB and passes, but at 32 bits it would
        // be 256 MiB.
        if (h.biWidth > kMaxBmpSide || h.biHeight > kMaxBmpSide)
            return Refuse(why, "the picture is larger than " + std::to_string(kMaxBmpSide) + " pixels on a side");
        if (h.biPlanes != 1)
            return Refuse(why, "more than one plane");
        if (!KnownFormat(h))
            return Refuse(why, "unsupported depth of " + std::to_string(h.biBitCount) + " bits per pixel with compression " +
                                   std::to_string(h.biCompression));
        // The masks: in a longer header, else right after the 40-byte one.
        if (h.biCompression == BI_BITFIELDS) {
            // `header` has been read up to byte 40 here, just where a header of 52 bytes or more
            // holds its masks. Otherwise `r.Sub(12)` takes them from behind the header, which also
            // moves `r` on to the colour table.
            const bool inHeader = headerSize >= kInfoHeaderSize + 12;
            if (!inHeader && uint64_t{kBmpFileHeaderSize} + headerSize + 12 > offBits)
                return Refuse(why, "the colour masks reach past the bits");
            platform::ByteReader masks = inHeader ? header : r.Sub(12);
            for (DWORD& mask : image.masks)
                mask = masks.U32LE();
            platform::DibChannelMasks checked;
            std::string fault;
            // Called for its verdict only: the masks are stored as read, and `checked` is dropped.
            if (!platform::DibMasksFor(h, image.masks, &checked, &fault))
                return Refuse(why, fault);
        }
        const bool palette = h.biBitCount <= 8;
        // With biClrUsed 0, a 4-bit picture has 1 << 4 = 16 colours and an 8-bit one 256, while a
        // deeper picture has no table at all.
        const uint32_t count = h.biClrUsed != 0 ? h.biClrUsed : palette ? 1u << h.biBitCount : 0;
        // Keeps the copy in FillDibInfo within the 256 colours of TDibInfo.
        if (count > 256)
            return Refuse(why, "a colour table of " + std::to_string(count) + " entries");
        // A table beside masks would have no place in the picture's header block: it is skipped.
        const uint32_t kept = h.biCompression == BI_BITFIELDS ? 0 : count;
        // Core header tables hold three bytes per colour, without the reserved one. An 8-bit core
        // file's table therefore ends at 14 + 12 + 256 * 3 = 794, and bfOffBits must not be lower.
        const uint32_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
        if (r.Tell() + uint64_t{count} * entrySize > offBits)
            return Refuse(why, "the colour table reaches past the bits");
        image.colors.resize(kept);
        for (RGBQUAD& c : image.colors) {
            c.rgbBlue = r.U8();
            c.rgbGreen = r.U8();
            c.rgbRed = r.U8();
            c.rgbReserved = entrySize == 4 ? r.U8() : 0;
        }
        // Records the number of entries actually kept, which ColorCount relies on. A file that
        // left biClrUsed at 0 for a full 8-bit table is stored with 256.
        h.biClrUsed = kept;
        const std::span<const uint8_t> rest = file.subspan(offBits);
        if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
            size_t used = 0;
            std::string fault;
            // Compressed data has no length that follows from the picture's sides, so the stream
            // itself must be walked to learn how many bytes belong to it. `used` then cuts off
            // whatever follows the end mark.
            if (!platform::ExpandRle(h, rest, nullptr, &used, &fault))
                return Refuse(why, fault);
            h.biSizeImage = static_cast<DWORD>(used);
            image.bits = rest.first(used);
        } else {
            // Computed from the sides and not taken from biSizeImage, which is the file's own
            // claim. Bytes beyond this size are left out of `bits`.
            const uint64_t bitsSize = uint64_t{DIBRowBytes(h.biBitCount, h.biWidth)} * static_cast<uint64_t>(h.biHeight);
            if (bitsSize > kMaxBmpBits)
                return Refuse(why, "the picture's bits are larger than " + std::to_string(kMaxBmpBits) + " bytes");
            if (rest.size() < bitsSize)
                return Refuse(why, "the bits are shorter than the picture");
            image.bits = rest.first(static_cast<size_t>(bitsSize));
        }
        *out = std::move(image);
        return true;
    } catch (const CFileException&) {
        return Refuse(why, "the file ends too early");
    }
}

// The block is zeroed first, so entries beyond a short table are black. With masks the table is
// empty, as ParseBmp keeps no colours then, and the 12 bytes of masks overwrite nothing.
void FillDibInfo(const TBmpImage& image, TDibInfo* out) {
    *out = TDibInfo{};
    out->header = image.header;
    std::copy(image.colors.begin(), image.colors.end(), out->colors);
    if (image.header.biCompression == BI_BITFIELDS)
        std::memcpy(static_cast<void*>(out->colors), image.masks, sizeof image.masks);
}

// --- CDIB ----------------------------------------------------------------------------------------

CDIB::CDIB() { Create(16, 16); }

BOOL CDIB::Create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide)
        return FALSE;
    auto info = std::make_unique<TDibInfo>();
    info->header.biSize = kInfoHeaderSize;
    info->header.biWidth = width;
    info->header.biHeight = height;
    info->header.biPlanes = 1;
    info->header.biBitCount = 8;
    GreyRamp(info->colors);
    // The new header must be in place before the bits are sized, because StorageWidth reads the
    // width from mInfo. A width of 5 gives rows of 8 bytes.
    mInfo = std::move(info);
    mBits.assign(static_cast<size_t>(StorageWidth()) * static_cast<size_t>(height), 0);
    return TRUE;
}

// A picture made by Create has biClrUsed 0 and falls through to its depth, giving 256. A deep
// picture without a table gives 0, on which CreateFromDIB refuses.
int CDIB::ColorCount() const {
    const BITMAPINFOHEADER& h = mInfo->header;
    if (h.biSize == kInfoHeaderSize && h.biClrUsed != 0)
        return static_cast<int>(std::min<DWORD>(h.biClrUsed, 256));
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Parses into a local image first, so a refused file leaves both mInfo and mBits as they were.
BOOL CDIB::ReadBytes(std::span<const uint8_t> bytes, std::string* why) {
    TBmpImage image;
    if (!ParseBmp(bytes, &image, why))
        return FALSE;
    auto info = std::make_unique<TDibInfo>();
    FillDibInfo(image, info.get());
    mInfo = std::move(info);
    // The bits are kept as the file stores them (at 8 bits a row's bytes are the storage width).
    mBits.assign(image.bits.begin(), image.bits.end());
    return TRUE;
}

// Takes everything from the current position to the end of the file, so a picture has to be the
// last thing stored there. `why` must not be null here, unlike in ReadBytes.
BOOL CDIB::ReadFile(CFile& file, std::string* why) {
    try {
        const uint64_t start = file.GetPosition();
        const uint64_t length = file.GetLength();
        // The first test keeps the unsigned subtraction from wrapping when the position lies past
        // the end. The second bounds the memory taken and keeps the size within the UINT passed to
        // ReadAll.
        if (length < start || length - start > kMaxBmpFile) {
            *why = "the file is larger than any picture read";
            return FALSE;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(length - start));
        file.ReadAll(bytes.data(), static_cast<UINT>(bytes.size()));
        return ReadBytes(bytes, why);
    } catch (const CFileException& error) {
        *why = error.what();
        return FALSE;
    }
}

BOOL CDIB::Read(CFile& file) {
    std::string why;
    if (ReadFile(file, &why))
        return TRUE;
    platform::DebugPrintOn(platform::TraceChannel::Setup, "picture refused: %s: %s\n", file.GetFilePath().c_str(), why.c_str());
    return FALSE;
}

namespace {

constexpr char kPictureFilter[] = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";

// The name given, or the one the file dialog asks for; empty when the user cancels.
std::string AskedName(const std::string& given, bool save) {
    if (!given.empty())
        return given;
    OPENFILENAME ofn;
    ofn.filter = kPictureFilter;
    // Saving has the dialog ask before an existing file is replaced, while loading accepts only a
    // file that exists.
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    return chosen ? ofn.file : std::string();
}

} // namespace

BOOL CDIB::Load(const std::string& given) {
    const std::string fileName = AskedName(given, false);
    if (fileName.empty())
        return FALSE;
    CFile file;
    // Other programs may read the file meanwhile but not write it, so its length and bytes can't
    // change between the two.
    if (!file.Open(fileName.c_str(), CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    if (!Read(file)) {
        ShowPictureMessage(IDS_LOAD_FILE_FAILED_PLAIN);
        return FALSE;
    }
    return TRUE;
}

// The picture bypasses the archive's buffer and goes straight to the file beneath, so the archive
// is flushed first to bring the two into step. Loading calls ReadFile and not Read, because the
// exception needs the reason.
void CDIB::Serialize(CArchive& archive) {
    archive.Flush();
    CFile* file = archive.GetFile();
    if (!file)
        CFileException::Throw(CFileException::generic);
    if (archive.IsStoring()) {
        if (!Write(*file))
            CFileException::Throw(CFileException::generic, file->GetFilePath());
    } else {
        std::string why;
        if (!ReadFile(*file, &why))
            throw CFileException(CFileException::invalidFile, -1, file->GetFilePath(), why);
    }
}

// Builds the complete file in memory and writes it with one call. The bits begin at 1078 at every
// depth, since all 256 table entries are written even when biClrUsed is lower. The default 16 by
// 16 picture thus makes 1078 + 256 = 1334 bytes.
BOOL CDIB::Write(CFile& file) {
    const size_t bitsSize = BitsSize();
    std::vector<uint8_t> out(kBitmapFileOffset + bitsSize);
    PutU16(&out[0], kBmpSignature);
    PutU32(&out[2], static_cast<uint32_t>(bitsSize + kBitmapFileOffset));
    // Bytes 6 to 9, the reserved words, stay zero from the vector's construction.
    PutU32(&out[10], kBitmapFileOffset);
    uint8_t* p = &out[kBmpFileHeaderSize];
    const BITMAPINFOHEADER& h = mInfo->header;
    PutU32(p + 0, h.biSize);
    PutU32(p + 4, static_cast<uint32_t>(h.biWidth));
    PutU32(p + 8, static_cast<uint32_t>(h.biHeight));
    PutU16(p + 12, h.biPlanes);
    PutU16(p + 14, h.biBitCount);
    PutU32(p + 16, h.biCompression);
    PutU32(p + 20, h.biSizeImage);
    PutU32(p + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    PutU32(p + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    PutU32(p + 32, h.biClrUsed);
    PutU32(p + 36, h.biClrImportant);
    // With BI_BITFIELDS the first three entries are the masks. They land at offset 54, right
    // behind the 40-byte header, where ParseBmp looks for them when the file is read again.
    for (int i = 0; i < 256; ++i) {
        uint8_t* c = p + kInfoHeaderSize + 4 * i;
        c[0] = mInfo->colors[i].rgbBlue;
        c[1] = mInfo->colors[i].rgbGreen;
        c[2] = mInfo->colors[i].rgbRed;
        c[3] = mInfo->colors[i].rgbReserved;
    }
    std::copy(mBits.begin(), mBits.begin() + static_cast<std::ptrdiff_t>(bitsSize), out.begin() + kBitmapFileOffset);
    try {
        file.Write(out.data(), static_cast<UINT>(out.size()));
        return TRUE;
    } catch (const CFileException&) {
        return FALSE;
    }
}

BOOL CDIB::Save(const std::string& given) {
    const std::string fileName = AskedName(given, true);
    if (fileName.empty())
        return FALSE;
    CFile file;
    if (!file.Open(fileName.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        ShowPictureMessage(IDS_OPEN_FILE_FAILED);
        return FALSE;
    }
    BOOL written = Write(file);
    if (written) {
        try {
            // Closed explicitly, because an error that shows up only on closing must still count
            // as a failed save.
            file.Close();
        } catch (const CFileException&) {
            written = FALSE;
        }
    }
    if (!written)
        ShowPictureMessage(IDS_SAVE_FILE_FAILED);
    return written;
}

void CDIB::Draw(HDC dc, int x, int y) const {
    // The header in GetInfo tells the call the depth and compression, so deep and run-length
    // pictures need no path of their own. Source and target sizes are equal, so nothing is scaled.
    StretchDIBits(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), mBits.data(), GetInfo(), DIB_RGB_COLORS,
                  SRCCOPY);
}

BOOL CDIB::MapColorsToPalette(const CPalette* palette) {
    if (!palette || !palette->GetSafeHandle() || !IsEightBit())
        return FALSE;
    BYTE map[256];
    // The whole map is built from the old colours before the table is replaced below. Reversing
    // the two would match the new colours against themselves.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = mInfo->colors[i];
        map[i] = static_cast<BYTE>(palette->GetNearestPaletteIndex(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
    }
    // Row padding is remapped along with the pixels. It is never shown, and the map has an entry
    // for every byte value.
    for (uint8_t& pixel : mBits)
        pixel = map[pixel];
    PALETTEENTRY entries[256] = {};
    const int count = std::clamp(palette->GetEntryCount(), 0, 256);
    palette->GetPaletteEntries(0, static_cast<UINT>(count), entries);
    // Entries past a shorter palette are black: no pixel uses them any more.
    for (int i = 0; i < 256; ++i) {
        mInfo->colors[i].rgbRed = entries[i].peRed;
        mInfo->colors[i].rgbGreen = entries[i].peGreen;
        mInfo->colors[i].rgbBlue = entries[i].peBlue;
    }
    // Makes ColorCount report the full table, even if the picture came with fewer colours.
    mInfo->header.biClrUsed = 256;
    return TRUE;
}

uint8_t* CDIB::GetPixelAddress(int x, int y) {
    return const_cast<uint8_t*>(static_cast<const CDIB*>(this)->GetPixelAddress(x, y));
}

const uint8_t* CDIB::GetPixelAddress(int x, int y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight() || !IsEightBit())
        return nullptr;
    // Rows are stored bottom-up. In a picture 5 wide and 16 high, with rows of 8 bytes, (0, 0) is
    // at 15 * 8 = 120 and (3, 15) at 3.
    return mBits.data() + static_cast<size_t>(GetHeight() - y - 1) * static_cast<size_t>(StorageWidth()) + static_cast<size_t>(x);
}

void CDIB::CopyBits(CDIB* destination, int x, int y, int width, int height, int sourceX, int sourceY, int key) const {
    if (!destination || width <= 0 || height <= 0 || !IsEightBit() || !destination->IsEightBit())
        return;
    // Clip the block to the source, then to the destination, moving both corners together.
    auto clip = [&](int& a, int& b, int& size, int limitA, int limitB) {
        // The shift moves the more negative corner to 0, and the size loses the same amount. With
        // x = -3, sourceX = 2, a width of 10 and both pictures 16 wide, the shift is 3: x = 0,
        // sourceX = 5, and min(7, 16, 11) leaves 7 columns. A block wholly outside ends with a
        // size of 0 or less.
        const int shift = std::max({0, -a, -b});
        a += shift;
        b += shift;
        size -= shift;
        size = std::min({size, limitA - a, limitB - b});
    };
    clip(x, sourceX, width, destination->GetWidth(), GetWidth());
    clip(y, sourceY, height, destination->GetHeight(), GetHeight());
    if (width <= 0 || height <= 0)
        return;
    // The test is made on the full value, so -1 means no key although its low byte is 255. To
    // leave out pixels of value 255, pass 255.
    const bool keyed = key != -1;
    const uint8_t keyByte = static_cast<uint8_t>(key & 0xFF);
    for (int row = height - 1; row >= 0; --row) { // the block's bottom row first
        // After the clipping, both addresses lie inside their pictures and can't be null.
        const uint8_t* from = GetPixelAddress(sourceX, sourceY + row);
        uint8_t* to = destination->GetPixelAddress(x, y + row);
        for (int i = 0; i < width; ++i)
            if (!keyed || from[i] != keyByte)
                to[i] = from[i];
    }
}

BOOL CDIBPalette::CreateFromDIB(const CDIB& dib) {
    const int count = dib.ColorCount();
    if (count <= 0)
        return FALSE;
    // LOGPALETTE ends in an array of variable length, so it is laid over a byte block sized for
    // `count` entries.
    std::vector<uint8_t> block(LogPaletteSize(count));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* entries = logPalette->palPalEntry;
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& c = dib.GetColorTable()[i];
        entries[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    // An object that already holds a palette gives it up before taking the new one. This comes
    // after the colour count test, so a picture without colours leaves the old palette in place.
    DeleteObject();
    return CreatePalette(logPalette);
}

void ShowPictureMessage(UINT id, const std::string& arg) {
    const std::string text = CSetstoneApp::LoadText(id, arg);
    MessageBox(nullptr, text.c_str(), "Setstone", MB_OK | MB_ICONEXCLAMATION);
}
