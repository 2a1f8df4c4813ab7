/*
 * Decodes pictures into 8-bit DIBs and shares them through a cache keyed by picture id. A
 * TPictureRef finds or registers the entry for its id; registering reads only size and origin, and
 * the pixels are decoded when the entry is first locked, as drawing and hit testing do. References
 * and locks keep an entry from the purger. Once the last reference goes, the entry stays cached
 * until it is purged or PurgeUnusedPictures deletes it. The cache map holds plain pointers, so
 * each entry takes itself out when destroyed.
 */
#include "engine/foundation/Picture.h"

#include <utility>
#include <vector>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/PictureSource.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/user/MessageBox.h"

namespace {
CPalette* gDrawPalette = nullptr;
} // namespace

CPalette* SetDrawPalette(CPalette* palette) { return std::exchange(gDrawPalette, palette); }
CPalette* DrawPalette() { return gDrawPalette; }

// --- TPicture ---------------------------------------------------------------------------------

TPicture::TPicture(TPictureSource& source) { Decode(source); }

TPicture::TPicture(int32_t id) {
    // The registry hands over a new reader; adopting it frees it on return, also when decoding
    // throws.
    const auto source = TRefPtr<TPictureSource>::Adopt(FindPictureSource(id));
    Decode(*source);
}

TPicture::TPicture(std::unique_ptr<CDib> dib) : mDib(std::move(dib)) {}

TPicture::~TPicture() = default;

void TPicture::Decode(TPictureSource& source) {
    // The DIB has to exist before DrawAt, because the source draws into this picture. If that
    // fails, the half-drawn DIB is dropped.
    mDib = MakePictureDib(source.Size());
    try {
        source.DrawAt(*this, kZeroPoint);
    } catch (...) {
        mDib.reset();
        throw;
    }
}

int32_t TPicture::ReservedA() {
    MessageBox(nullptr, "Not implemented yet!", "", MB_OK);
    return 0;
}

int32_t TPicture::ReservedB(int32_t) { return MessageBox(nullptr, "Not implemented yet!", "", MB_OK); }

uint8_t* TPicture::PixelAddress() const {
    if (LockCount() <= 0 || !mDib || !mDib->Bits())
        return nullptr;
    return mDib->RowAddress(0);
}

int32_t TPicture::DataSize() const { return mDib ? mDib->ImageSize() : 0; }

bool TPicture::IsTransparentAt(TPoint point) const {
    // The lookup below takes one byte per pixel, so any other depth is answered as transparent.
    // The DIB is read directly, so no lock is needed.
    if (!mDib || !mDib->Bits() || mDib->Depth() != 8 || point.x < 0 || point.y < 0 || point.x >= mDib->Width() ||
        point.y >= mDib->Height())
        return true;
    return mDib->RowAddress(point.y)[point.x] == 0;
}

namespace {

TDibHeader* PictureHeader() {
    // Never deleted through its count; the static's destruction at exit frees it.
    static TReleasingDibHeader header;
    return &header;
}

} // namespace

std::unique_ptr<CDib> MakePictureDib(TExtent size) {
    auto dib = std::make_unique<CDib>();
    dib->InitFromSize(size, 8, kDibSharedHeader | kDibIdentity, DrawPalette(), PictureHeader());
    return dib;
}

std::unique_ptr<CDib> MakePictureDibFor(TExtent size) { return CreateDrawDib(size, 8, kDibIdentity, DrawPalette()); }

namespace {
// Runs before the TPicture base is built, so a failure here stops the construction and a layer
// never wraps a missing DIB or one without bits.
std::unique_ptr<CDib> MakeLayerDib(TExtent size, bool drawable) {
    if (size.x <= 0 || size.y <= 0)
        throw CMemoryException("a layer bitmap needs a size");
    std::unique_ptr<CDib> dib = drawable ? MakePictureDibFor(size) : MakePictureDib(size);
    if (!dib || !dib->Bits())
        throw CMemoryException("no memory for a layer bitmap");
    return dib;
}
} // namespace

TLayerBitmap::TLayerBitmap(TExtent size, bool drawable) : TPicture(MakeLayerDib(size, drawable)), mDrawable(drawable) {}

// --- The cache --------------------------------------------------------------------------------

TPictureCache& PictureCache() {
    // Lives for the whole run; entries still in it at exit are not deleted.
    static auto* cache = new TPictureCache;
    return *cache;
}

// Made as loaded so that SetPriority(1) at registration enters the purge list: an entry that was
// never drawn is reclaimed like any other once nothing refers to it.
TPictureCacheEntry::TPictureCacheEntry(int32_t id) : TPurgeable(false), mId(id) {}

TPictureCacheEntry::~TPictureCacheEntry() {
    auto& cache = PictureCache();
    const auto it = cache.find(mId);
    // The pointer is compared as well as the id, so an entry that never got registered cannot
    // remove another entry's slot.
    if (it != cache.end() && it->second == this)
        cache.erase(it);
}

void TPictureCacheEntry::FindSource() {
    if (!mSource)
        mSource = TRefPtr<TPictureSource>::Adopt(FindPictureSource(mId));
}

// The map slot is filled last, so a failed source lookup leaves nothing in the cache. Id 0 skips
// the lookup and the priority, which keeps it off the purge list. The source is kept for the first
// decode.
void TPictureCacheEntry::Register() {
    if (mId != 0) {
        FindSource();
        mSize = mSource->Size();
        mOrigin = mSource->Origin();
        SetPriority(1);
    }
    PictureCache()[mId] = this;
}

// The picture has a lock count of its own, apart from the entry's, and a lock on either one blocks
// the purge.
bool TPictureCacheEntry::CanPurge(uint32_t requestBytes) const {
    return TPurgeable::CanPurge(requestBytes) && (!mPicture || mPicture->IsUnlocked());
}

// Never 0, even with nothing decoded, because purging deletes the entry as well as its pixels.
int32_t TPictureCacheEntry::PurgeSize() const { return 56 + (mPicture ? mPicture->MemorySize() : 0); }

void TPictureCacheEntry::Purge() {
    // References point straight at the entry, so deleting it under one would leave that reference
    // dangling. After a purge that went through, the caller must not touch the entry again.
    if (mReferences != 0)
        return;
    TPurgeable::Purge();
    delete this;
}

void TPictureCacheEntry::Touch() {
    if (mId != 0 && !mPicture) {
        // After UnloadPicture the earlier source is long gone, so this looks up a new reader and
        // the picture decodes again.
        FindSource();
        mPicture = std::make_unique<TPicture>(*mSource);
        // Decoded: the source is needed no more. On failure it stays here for the next try.
        mSource.Reset();
    }
    TPurgeable::Touch();
}

bool TPictureCacheEntry::UnloadPicture() {
    if (mId == 0 || !mPicture)
        return false;
    // Pointers obtained from Picture() are invalid from here on, and neither locks nor references
    // are checked.
    mPicture.reset();
    return true;
}

// However many references exist, they share one hold. The first goes hold, release, hold; a later
// one goes release, hold, so the net hold stays at one.
void TPictureCacheEntry::AddRef() {
    ++mReferences;
    if (mId == 0)
        return;
    if (mReferences == 1)
        PurgeHold();
    // Stamps the last use without changing the hold.
    TPurgeable::PurgeRelease();
    TPurgeable::PurgeHold();
}

// Surplus calls are ignored, so the count never drops below 0. The last release only lifts the
// hold; the entry and its decoded picture stay cached for the next user.
void TPictureCacheEntry::Release() {
    if (mReferences <= 0)
        return;
    --mReferences;
    if (mReferences == 0 && mId != 0)
        PurgeRelease();
}

// For point (10, 20), origin (-3, -5) and size 16 x 8 the result is 7, 15, 23, 23.
TRect TPictureCacheEntry::BoundsAt(TPoint point) const {
    const TPoint p = point.Add(mOrigin);
    return {p.x, p.y, p.x + mSize.x, p.y + mSize.y};
}

// --- TPictureRef ------------------------------------------------------------------------------

TPictureRef::TPictureRef(int32_t id) {
    auto& cache = PictureCache();
    const auto it = cache.find(id);
    TPictureCacheEntry* entry = it != cache.end() ? it->second : nullptr;
    if (!entry) {
        entry = new TPictureCacheEntry(id);
        try {
            entry->Register();
        } catch (...) {
            delete entry;
            throw;
        }
    }
    // A new entry starts with a count of 0, so this share is what first holds it against purging.
    mEntry = TRefPtr<TPictureCacheEntry>::Share(entry);
}

TPictureRef& TPictureRef::operator=(const TPictureRef& other) {
    if (mEntry != other.mEntry)
        mEntry = other.mEntry;
    return *this;
}

void TPictureRef::Preload() {
    try {
        // The lock is taken only to make the entry decode. It ends at once, and the picture stays
        // with the entry.
        TLockGuard lock(mEntry.Get());
    } catch (...) {}
}

// --- Drawing and hit tests --------------------------------------------------------------------

void DrawPicture(TPictureCacheEntry& entry, TGraphicsPort& port, TPoint point, const TRect* clip) {
    if (entry.Id() == 0)
        return;
    // Lock before asking for the picture: locking decodes it, and the lock keeps it from being
    // purged during the blit.
    TLockGuard lock(entry);
    if (TPicture* picture = entry.Picture())
        port.Blit(point.Add(entry.Origin()), *picture, kZeroPoint, {picture->Width(), picture->Height()}, clip, 1);
}

bool HitTestPicture(TPictureCacheEntry& entry, TPoint point) {
    if (entry.Id() == 0)
        return false;
    // The bounds are known without decoding, so a miss costs no decode.
    if (!entry.BoundsAt(kZeroPoint).Contains(point))
        return false;
    TLockGuard lock(entry);
    TPicture* picture = entry.Picture();
    // Turns the point into a pixel position: with origin (-5, -5), point (0, 0) tests pixel (5,
    // 5).
    return picture && !picture->IsTransparentAt(point.Subtract(entry.Origin()));
}

bool IsPictureCached(int32_t id) { return PictureCache().count(id) != 0; }

void PreloadPicture(int32_t id) {
    if (id == 0)
        return;
    // The temporary reference ends with this statement, leaving the entry cached but purgeable.
    // Only decoding failures are swallowed; an id that no library holds still throws from the
    // constructor.
    TPictureRef(id).Preload();
}

void PurgeUnusedPictures() {
    // Collected first because deleting an entry erases its map slot, which would break the loop
    // over the map. An unreferenced entry for id 0 goes too.
    std::vector<TPictureCacheEntry*> unused;
    for (const auto& [id, entry] : PictureCache())
        if (entry->References() == 0)
            unused.push_back(entry);
    for (TPictureCacheEntry* entry : unused)
        delete entry;
}

// Entries in use are unloaded as well, so call this only when nobody is still working with a
// TPicture taken from the cache.
void UnloadAllPictures() {
    std::vector<TPictureCacheEntry*> entries;
    for (const auto& [id, entry] : PictureCache())
        entries.push_back(entry);
    for (TPictureCacheEntry* entry : entries)
        entry->UnloadPicture();
}
