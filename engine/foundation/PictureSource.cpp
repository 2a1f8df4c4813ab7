/*
 * Decodes run-length coded pictures straight into 8-bit bitmaps and converts palette resources to
 * RGBQUAD tables. Building a picture source locks its resource, parses the header into a decoder
 * and checks it, so a bad size or offset shows up before the first draw. Each draw then locks
 * picture and resource, lends the decoder the resource address, cuts the rectangles, decodes, and
 * takes the address back before the locks end. Coded rows differ in length, so a partial draw goes
 * through an index of row starts that stays with the decoder. Palettes are parsed anew from the
 * locked bytes at each call.
 */
#include "engine/foundation/PictureSource.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PixelOps.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"

namespace {

[[noreturn]] void Damaged(const char* what) { throw CResourceException(std::string("damaged picture: ") + what); }

} // namespace

// --- TRleDecoder ------------------------------------------------------------------------------

void TRleDecoder::Validate(uint32_t resourceSize) {
    if (mWidth <= 0 || mHeight <= 0)
        Damaged("size of 0 or less");
    // Only 8-bit pictures are decoded; another depth keeps its size and draws nothing, whatever
    // its row length (a 4-plane PCX has fewer bytes per row than pixels).
    if (mBitsPerPixel == 8 && (mBytesPerRow <= 0 || mBytesPerRow < mWidth))
        Damaged("bytes per row below the width");
    // This test also keeps the subtraction below from wrapping. An offset equal to the size passes
    // and leaves 0 bytes of pixel data; such an 8-bit picture throws at its first decoded row
    // instead.
    if (mDataOffset > resourceSize)
        Damaged("pixel data start past the resource");
    mDataSize = resourceSize - mDataOffset;
}

// A null address clears mData, which is how the drawing methods tell that the resource is not
// locked.
void TRleDecoder::SetBase(const uint8_t* resourceData) { mData = resourceData ? resourceData + mDataOffset : nullptr; }

// Two paths read the same code: a fast one for a whole row, and one that cuts each run to the
// wanted columns or, with out null, only measures the row. With 4 bytes per row, the codes 05 C3
// 07 give the pixels 5 7 7 7 and move the position by 3.
uint32_t TRleDecoder::DecodeRow(uint32_t position, uint8_t* out, int32_t left, int32_t right) const {
    if (out && left == 0 && right >= mBytesPerRow) {
        // The whole row: literals stored directly, runs filled.
        const uint8_t* p = mData + position;
        const uint8_t* const end = mData + mDataSize;
        int32_t column = 0;
        while (column < mBytesPerRow) {
            if (p >= end)
                Damaged("pixel data end inside a row");
            const uint8_t code = *p++;
            if (code < 0xC0) {
                out[column++] = code;
                continue;
            }
            if (p >= end)
                Damaged("pixel data end inside a run");
            // The cut keeps the fill inside the row. A count of 0 (code 0xC0) writes nothing but
            // still uses up its value byte, so the loop moves on through the data and ends.
            const int32_t count = std::min(int32_t(code & 0x3F), mBytesPerRow - column);
            std::memset(out + column, *p++, size_t(count));
            column += count;
        }
        return uint32_t(p - mData);
    }
    int32_t column = 0;
    while (column < mBytesPerRow) {
        if (position >= mDataSize)
            Damaged("pixel data end inside a row");
        const uint8_t code = mData[position++];
        int32_t count = 1;
        uint8_t value = code;
        if (code >= 0xC0) {
            if (position >= mDataSize)
                Damaged("pixel data end inside a run");
            count = code & 0x3F;
            value = mData[position++];
        }
        // A run never crosses the row end.
        count = std::min(count, mBytesPerRow - column);
        if (out) {
            // The run covers [column, column + count) and the wanted part is [left, right). With
            // left 10 and right 20, a run over columns 8 to 14 gives from 10 and to 15, so 5 bytes
            // go to the start of out.
            const int32_t from = std::max(column, left);
            const int32_t to = std::min(column + count, right);
            if (from < to)
                std::memset(out + (from - left), value, size_t(to - from));
        }
        column += count;
        // Rows after a clipped part are reached through the row index.
        if (column >= right)
            break;
    }
    // This is the start of the next row only when right reaches the bytes per row; after an early
    // stop it lies inside the row. DecodeAll and BuildRowIndex depend on the full walk.
    return position;
}

void TRleDecoder::DecodeAll(uint8_t* destination, ptrdiff_t step) {
    if (!mData)
        Damaged("resource not locked");
    uint32_t position = 0;
    for (int32_t row = 0; row < mHeight; ++row) {
        // Each row takes up bytes-per-row bytes of the destination, not just the width, so the
        // caller must have checked that the step has room for them.
        position = DecodeRow(position, destination, 0, mBytesPerRow);
        destination += step;
    }
}

void TRleDecoder::BuildRowIndex() {
    if (!mRowIndex.empty())
        return;
    if (!mData)
        Damaged("resource not locked");
    // Filled in a local vector and moved in at the end: if damaged data throws halfway, mRowIndex
    // stays empty and the next call starts over instead of using a partial index.
    std::vector<uint32_t> index(static_cast<size_t>(mHeight));
    uint32_t position = 0;
    for (int32_t row = 0; row < mHeight; ++row) {
        index[size_t(row)] = position;
        position = DecodeRow(position, nullptr, 0, mBytesPerRow);
    }
    mRowIndex = std::move(index);
}

void TRleDecoder::DrawClipped(uint8_t* destinationTop, const TRect& s, const TRect& d, ptrdiff_t step) {
    if (mBitsPerPixel != 8 || !destinationTop)
        return;
    if (!mData)
        Damaged("resource not locked");
    // A whole picture at the top-left needs no index, since every row follows from the one before.
    // The step is compared without its sign because a bottom-up bitmap has a negative one.
    if (s == TRect(0, 0, mWidth, mHeight) && d.left == 0 && d.top == 0 && d.Width() >= mWidth && d.Height() >= mHeight &&
        mBytesPerRow <= (step < 0 ? -step : step)) {
        DecodeAll(destinationTop, step);
        return;
    }
    // The copied part is what both rectangles hold, cut to the picture; d moves with every cut.
    TPoint from{s.left, s.top};
    TPoint to{d.left, d.top};
    TExtent size{std::min(s.Width(), d.Width()), std::min(s.Height(), d.Height())};
    // The arguments are swapped on purpose: the helper tests its second point against the bounds,
    // and here that must be the source point. With s.left = -4, from.x becomes 0, to.x grows by 4
    // and the width shrinks by 4.
    ClipCopyRect(to, from, size, {0, 0, mWidth, mHeight});
    if (size.x <= 0 || size.y <= 0)
        return;
    // Comes after the empty check, so a draw that shows nothing doesn't pay for a walk through all
    // the pixel data.
    BuildRowIndex();
    uint8_t* out = destinationTop + step * to.y + to.x;
    for (int32_t y = from.y; y < from.y + size.y; ++y) {
        DecodeRow(mRowIndex[size_t(y)], out, from.x, from.x + size.x);
        out += step;
    }
}

TImgDecoder::TImgDecoder(const uint8_t* header, uint32_t resourceSize, bool swap) {
    if (resourceSize < kImgHeaderSize)
        Damaged("'IMG ' header cut short");
    platform::ByteReader r(header, kImgHeaderSize, "'IMG ' picture");
    const platform::ByteOrder order = platform::ByteOrderFor(swap);
    r.Seek(10);
    // The stored offset counts from byte 32: a value of 36 puts the pixel data at 68, right behind
    // the header.
    mDataOffset = 32u + r.U16(order);
    r.Seek(36);
    // The fields from here on are read in sequence, so their order is the layout: height comes
    // before width, and the skipped byte brings the bytes per row to offset 46.
    mHeight = r.S16(order);
    mWidth = r.S16(order);
    mOriginX = r.S16(order);
    mOriginY = r.S16(order);
    mBitsPerPixel = r.U8(); // a byte: never swapped
    r.Skip(1);
    mBytesPerRow = r.S16(order);
    mExtraWord = r.U32(order);
    Validate(resourceSize);
}

TPcxDecoder::TPcxDecoder(const uint8_t* header, uint32_t resourceSize) {
    if (resourceSize < kPcxHeaderSize)
        Damaged("'PCX ' header cut short");
    platform::ByteReader r(header, kPcxHeaderSize, "'PCX ' picture");
    r.Seek(3);
    const int32_t bits = r.U8();
    const int32_t xmin = r.S16LE();
    const int32_t ymin = r.S16LE();
    const int32_t xmax = r.S16LE();
    const int32_t ymax = r.S16LE();
    r.Seek(65);
    const int32_t planes = r.U8();
    // The header gives the bytes of one plane; a coded row holds all planes one after the other.
    const int32_t bytesPerRow = int32_t(r.U16LE()) * planes;
    // The corners are inclusive: xmin 0 and xmax 319 make a width of 320.
    const int32_t width = xmax - xmin + 1;
    const int32_t height = ymax - ymin + 1;
    // Tested while still 32 bits wide. The difference of two 16-bit corners can reach 65536, which
    // would no longer fit after the narrowing below.
    if (width <= 0 || width > INT16_MAX || height <= 0 || height > INT16_MAX)
        Damaged("'PCX ' size out of range");
    mWidth = int16_t(width);
    mHeight = int16_t(height);
    mBitsPerPixel = int16_t(bits * planes);
    mBytesPerRow = bytesPerRow;
    mOriginX = xmin;
    mOriginY = ymin;
    mDataOffset = kPcxHeaderSize;
    Validate(resourceSize);
}

// --- Picture sources --------------------------------------------------------------------------

void TDecodedPictureSource::TakeDecoder(std::unique_ptr<TRleDecoder> decoder) {
    // The size, origin and depth are copied out so that callers can ask for them without the
    // resource being locked. The decoder has no data address yet; DrawRect supplies it for each
    // draw.
    mDecoder = std::move(decoder);
    mOrigin = mDecoder->Origin();
    mWidth = mDecoder->Width();
    mHeight = mDecoder->Height();
    mBitsPerPixel = mDecoder->BitsPerPixel();
}

void TDecodedPictureSource::DrawRect(TPicture& picture, const TRect& source, const TRect& destination) {
    CDib* dib = picture.Dib();
    if (!dib || !dib->Bits() || dib->Depth() != 8)
        return;
    // The destination is cut to the bitmap and the source cut alike.
    TPoint from{source.left, source.top};
    TPoint to{destination.left, destination.top};
    TExtent size{std::min(source.Width(), destination.Width()), std::min(source.Height(), destination.Height())};
    // Cutting to the bitmap happens here because the decoder knows only the picture's size and the
    // rectangles, not the bitmap's bounds.
    ClipCopyRect(from, to, size, {0, 0, dib->Width(), dib->Height()});
    if (size.x <= 0 || size.y <= 0)
        return;
    const TRect s{from.x, from.y, from.x + size.x, from.y + size.y};
    const TRect d{to.x, to.y, to.x + size.x, to.y + size.y};
    TLockGuard pictureLock(picture);
    TLockGuard handleLock(mHandle.get());
    // The address is fetched after locking and holds only while the lock does, so it is set afresh
    // for each draw.
    mDecoder->SetBase(static_cast<const uint8_t*>(mHandle->ConstData()));
    (void)DrawMode(picture);
    // Damaged pixel data throws in the middle of a draw. The base is cleared on that way out too,
    // so the decoder doesn't keep an address beyond the lock; rows already decoded stay in the
    // bitmap.
    try {
        mDecoder->DrawClipped(picture.PixelAddress(), s, d, RowStep(*dib));
    } catch (...) {
        mDecoder->SetBase(nullptr);
        throw;
    }
    mDecoder->SetBase(nullptr);
}

void TDecodedPictureSource::DrawAt(TPicture& picture, TPoint point) {
    // A 20 by 10 picture drawn at (5, 7) gets the destination {5, 7, 25, 17} and, moved back by
    // the point, the source {0, 0, 20, 10}.
    const TRect destination{point.x, point.y, point.x + mWidth, point.y + mHeight};
    DrawRect(picture, destination.OffsetBack(point), destination);
}

TImgPictureSource::TImgPictureSource(uint32_t type, int32_t id) : TImgPictureSource(OpenResource(type, id)) {}

// The base class owns the handle before ReadHeader runs, so a throw for a damaged header still
// frees it.
TImgPictureSource::TImgPictureSource(TResourceHandle* handle) : TDecodedPictureSource(handle) { ReadHeader(); }

void TImgPictureSource::ReadHeader() {
    TLockGuard lock(mHandle.get());
    const auto* bytes = static_cast<const uint8_t*>(mHandle->ConstData());
    const uint32_t size = mHandle->Size();
    if (!bytes || size < kImgHeaderSize)
        Damaged("'IMG ' header cut short");
    auto decoder = std::make_unique<TImgDecoder>(bytes, size, mHandle->NeedsByteSwap());
    // Read before the move below, which hands the decoder over as its base type.
    mExtraWord = decoder->ExtraWord();
    TakeDecoder(std::move(decoder));
}

TPcxPictureSource::TPcxPictureSource(uint32_t type, int32_t id) : TPcxPictureSource(OpenResource(type, id)) {}

TPcxPictureSource::TPcxPictureSource(TResourceHandle* handle) : TDecodedPictureSource(handle) { ReadHeader(); }

void TPcxPictureSource::ReadHeader() {
    TLockGuard lock(mHandle.get());
    const auto* bytes = static_cast<const uint8_t*>(mHandle->ConstData());
    const uint32_t size = mHandle->Size();
    if (!bytes || size < kPcxHeaderSize)
        Damaged("'PCX ' header cut short");
    TakeDecoder(std::make_unique<TPcxDecoder>(bytes, size));
}

// --- Palettes ---------------------------------------------------------------------------------

void SetPaletteEntries(TPaletteRecord& record, const RGBQUAD* entries, int32_t n) {
    // A negative n counts as 0. Entries from n on keep what the record held before.
    n = std::clamp(n, 0, 256);
    record.count = int16_t(n);
    std::copy(entries, entries + n, record.entries);
}

TPaletteSource::TPaletteSource(uint32_t type, int32_t id) : TPaletteSource(OpenResource(type, id), id) {}

TPaletteSource::TPaletteSource(TResourceHandle* handle, int32_t id) : mHandle(handle), mId(id) {}

namespace {

// The locked palette's bytes, after checking that its header is there.
platform::ByteReader PaletteBytes(TResourceHandle& handle) {
    // The caller must hold the lock for as long as it uses the reader, which works on the resource
    // bytes themselves.
    const auto* bytes = static_cast<const uint8_t*>(handle.ConstData());
    if (!bytes || handle.Size() < kPalHeaderSize)
        throw CResourceException("damaged palette: header cut short");
    return platform::ByteReader(bytes, handle.Size(), "'PAL ' palette");
}

} // namespace

int32_t TPaletteSource::Count() {
    if (!mHandle)
        return 0;
    TLockGuard lock(mHandle.get());
    platform::ByteReader r = PaletteBytes(*mHandle);
    r.Seek(4);
    const int32_t count = r.U16(platform::ByteOrderFor(mHandle->NeedsByteSwap()));
    // Read relies on this limit: its table has 256 places and is filled by this count.
    if (count > 256)
        throw CResourceException("damaged palette: more than 256 entries");
    return count;
}

int32_t TPaletteSource::Kind() {
    if (!mHandle)
        return 0;
    TLockGuard lock(mHandle.get());
    platform::ByteReader r = PaletteBytes(*mHandle);
    r.Seek(6);
    return r.S16(platform::ByteOrderFor(mHandle->NeedsByteSwap()));
}

void TPaletteSource::Read(TPaletteRecord& record) {
    // Count and Kind take and release their own locks, so the lock below is held just for the
    // entries. A missing handle gives 0 here and an empty palette at the end.
    const int32_t n = Count();
    RGBQUAD table[256] = {};
    if (n > 0) {
        const int32_t kind = Kind();
        TLockGuard lock(mHandle.get());
        platform::ByteReader r = PaletteBytes(*mHandle);
        r.Seek(kPalHeaderSize);
        const size_t width = (kind == 2 || kind == 4) ? 4 : 3;
        // With another kind the table stays zeroed but the count is still stored: 16 entries of an
        // unknown kind become 16 black ones.
        if (kind >= 1 && kind <= 4) {
            // Checked for all entries at once: 256 entries of kind 2 need 1024 bytes after the
            // header. The record is written only at the end, so a throw leaves it as it was.
            if (!r.Has(size_t(n) * width))
                throw CResourceException("damaged palette: entries past the resource");
            const bool rgb = kind <= 2;
            for (int32_t i = 0; i < n; ++i) {
                const std::span<const uint8_t> e = r.Bytes(width);
                table[i].rgbRed = rgb ? e[0] : e[2];
                table[i].rgbGreen = e[1];
                table[i].rgbBlue = rgb ? e[2] : e[0];
                table[i].rgbReserved = 0;
            }
        }
    }
    SetPaletteEntries(record, table, n);
}

TPaletteRecord& LoadPalette(TPaletteRecord& record, int32_t id) {
    // The source lives only for this call; the colours are copied into record, so nothing refers
    // to the resource afterwards.
    std::unique_ptr<TPaletteSource> source(FindPaletteSource(id));
    source->Read(record);
    return record;
}

namespace {

// The picture makers read the header at once, so a damaged header throws here.
TPictureSource* MakePcx(uint32_t type, int32_t id) { return new TPcxPictureSource(type, id); }
TPictureSource* MakeImg(uint32_t type, int32_t id) { return new TImgPictureSource(type, id); }
// Unlike the picture makers, this one doesn't look at the contents; a damaged palette throws at
// the first Count, Kind or Read.
TPaletteSource* MakePal(uint32_t type, int32_t id) { return new TPaletteSource(type, id); }

} // namespace

void RegisterPictureLoaders() {
    gPictureLoaders.Register(kPcxType, MakePcx);
    gPictureLoaders.Register(kImgType, MakeImg);
    gPaletteLoaders.Register(kPalType, MakePal);
}
