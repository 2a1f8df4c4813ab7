#pragma once
// Decoded pictures and the picture cache.
// - TPicture: one 8-bit CDib behind the lockable interface. Its pixels are always in memory;
//   PixelAddress answers only while the picture is locked.
// - TPictureCacheEntry: one per picture id in gPictureCache. Knows size and origin from the
//   resource header without decoding; decodes on its first lock; purgeable (priority 1) while no
//   TPictureRef refers to it and it is not locked.
// - TPictureRef: the counted reference through which the stage holds a picture id. Copies add a
//   reference of their own, so every copy releases exactly once.
// Picture id 0 means no picture: its entry never decodes and the purger never touches it.
// Main thread only (the purger runs inside allocations on the same thread).

#include <cstdint>
#include <map>
#include <memory>

#include "engine/foundation/Dib.h"
#include "engine/foundation/Geometry.h"
#include "engine/foundation/Purger.h"
#include "engine/foundation/RefCounted.h"
#include "engine/foundation/RefPtr.h"
#include "platform/base/Seam.h"

class TPictureSource;
class TGraphicsPort;

// The application palette that pictures, DIBs, graphics ports and window drawing scopes use, as
// the engine application publishes it (EngineHost.h; not owned); null until then. It may hold no
// GDI palette yet, so users check its handle. Returns the previous palette.
CPalette* SetDrawPalette(CPalette* palette);
CPalette* DrawPalette();
using ScopedDrawPalette = platform::ScopedSeam<&SetDrawPalette>;

class TPicture : public TLockable {
public:
    // Decodes the source into a new DIB of its size. The source is only read: the caller's
    // reference stays with the caller, who drops it once the picture is made.
    explicit TPicture(TPictureSource& source);
    // From the picture loaders; CResourceException when no library holds the id.
    explicit TPicture(int32_t id);
    // Around a DIB made elsewhere, taken over.
    explicit TPicture(std::unique_ptr<CDib> dib);
    ~TPicture() override;

    void Lock() override {}
    void Unlock() override {}
    // Placeholders kept for subclasses: the first two tell the user they do nothing.
    virtual int32_t ReservedA();
    virtual int32_t ReservedB(int32_t argument);
    virtual int32_t ReservedC(int32_t) { return 1; }
    virtual int32_t ReservedD(int32_t) { return 1; }
    // The first pixel of the top row while locked; null otherwise.
    virtual uint8_t* PixelAddress() const;
    virtual int32_t DataSize() const;
    // True when the pixel at (x, y), y = 0 the top row, is 0. Points outside count as transparent.
    virtual bool IsTransparentAt(TPoint point) const;
    virtual bool IsUnlocked() const { return LockCount() <= 0; }
    virtual int32_t MemorySize() const { return DataSize(); }
    virtual void ReservedE() {}

    CDib* Dib() const { return mDib.get(); }
    int32_t Width() const { return mDib ? mDib->Width() : 0; }
    int32_t Height() const { return mDib ? mDib->Height() : 0; }

private:
    void Decode(TPictureSource& source);
    std::unique_ptr<CDib> mDib;
};

// A plain 8-bit CDib sharing the picture header, with palette-index colours.
std::unique_ptr<CDib> MakePictureDib(TExtent size);
// A drawing DIB of the chosen back end (the layers' off-screen bitmaps).
std::unique_ptr<CDib> MakePictureDibFor(TExtent size);

// The off-screen bitmap of a stage layer: an 8-bit picture of the pane's size with the application
// palette. A drawable one is a drawing DIB of the chosen back end (fast to blit to the screen),
// otherwise a plain DIB. CMemoryException when the DIB cannot be made.
class TLayerBitmap : public TPicture {
public:
    TLayerBitmap(TExtent size, bool drawable);
    bool IsDrawable() const { return mDrawable; }
    TRect Area() const { return {0, 0, Width(), Height()}; }

private:
    bool mDrawable;
};

class TPictureCacheEntry : public TPurgeable {
public:
    explicit TPictureCacheEntry(int32_t id);
    // Leaves the cache, deletes source and picture, leaves the purge list.
    ~TPictureCacheEntry() override;

    // Reads size and origin from the source and enters the cache; on failure the caller deletes.
    void Register();

    bool CanPurge(uint32_t requestBytes) const override;
    int32_t PurgeSize() const override;
    // Deletes the entry, but only while nothing refers to it.
    void Purge() override;
    // Decodes when not loaded, then stamps the use.
    void Touch() override;
    // Drops the decoded picture and keeps the entry; true when it was loaded.
    virtual bool UnloadPicture();

    void AddRef();
    void Release();

    int32_t Id() const { return mId; }
    TPicture* Picture() const { return mPicture.get(); }
    TExtent Size() const { return mSize; }
    TPoint Origin() const { return mOrigin; }
    int32_t References() const { return mReferences; }
    // point + origin to point + origin + size.
    TRect BoundsAt(TPoint point) const;

private:
    void FindSource();

    int32_t mId;
    TRefPtr<TPictureSource> mSource; // dropped once the picture is decoded
    std::unique_ptr<TPicture> mPicture;
    TExtent mSize;
    TPoint mOrigin;
    int32_t mReferences = 0;
};

// Picture id to entry, ids ordered as unsigned numbers.
struct TPictureIdLess {
    bool operator()(int32_t a, int32_t b) const { return uint32_t(a) < uint32_t(b); }
};
using TPictureCache = std::map<int32_t, TPictureCacheEntry*, TPictureIdLess>;
TPictureCache& PictureCache();

class TPictureRef {
public:
    // The cached entry of the id, made and registered when missing (CResourceException for an id
    // no library holds; nothing is left in the cache then).
    explicit TPictureRef(int32_t id);
    TPictureRef(const TPictureRef& other) = default;
    // Assigning a reference to the same entry leaves its use stamp alone.
    TPictureRef& operator=(const TPictureRef& other);
    virtual ~TPictureRef() = default;

    // Decodes now; failures are swallowed.
    void Preload();
    TPictureCacheEntry* Entry() const { return mEntry.Get(); }
    int32_t Id() const { return mEntry->Id(); }

private:
    TRefPtr<TPictureCacheEntry> mEntry; // never empty: there is no move
};

// Draws the picture at point + origin with pixel value 0 transparent. Nothing for id 0.
void DrawPicture(TPictureCacheEntry& entry, TGraphicsPort& port, TPoint point, const TRect* clip);
// True when point (relative to the picture's placement point) hits an opaque pixel.
bool HitTestPicture(TPictureCacheEntry& entry, TPoint point);
bool IsPictureCached(int32_t id);
void PreloadPicture(int32_t id);
// Deletes every entry without references.
void PurgeUnusedPictures();
// Drops every decoded picture; entries stay and decode again on their next lock.
void UnloadAllPictures();
