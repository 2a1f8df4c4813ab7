#pragma once
// Resource libraries and the ordered list of them that every caller asks. A resource is named by
// its identity (four-character type, 32-bit id); the first library in the list that holds the
// identity answers. Main thread only.
//
// Ownership: a library is reference counted (count 1 when made). AddLibrary takes over the
// caller's reference; RemoveLibrary and RemoveAllLibraries drop the list's reference, and the
// holder that drops the last one deletes the library. Handles must be deleted before their library.

#include <cstdint>

#include "engine/foundation/RefCounted.h"
#include "engine/foundation/ResourceHandle.h"

struct ResourceIdentity {
    uint32_t type = 0; // four-character code, e.g. 'IMG '
    int32_t id = 0;
    friend bool operator==(const ResourceIdentity&, const ResourceIdentity&) = default;
};

class TResourceLibrary : public TRefCounted {
public:
    // A new unloaded handle owned by the caller. CResourceException for an identity not held.
    virtual TResourceHandle* OpenResource(uint32_t type, int32_t id) = 0;
    // Size in bytes. CResourceException for an identity not held.
    virtual uint32_t ResourceSize(uint32_t type, int32_t id) = 0;
    // Copies the whole resource into a buffer of `capacity` bytes. CResourceException for an
    // identity not held or a buffer smaller than the resource (nothing is written then).
    virtual void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) = 0;
    // True when the numbers in this library's resources are stored in the other byte order.
    virtual bool NeedsByteSwap() const { return false; }
    virtual bool HasResource(uint32_t type, int32_t id) = 0;
};

// Appends at the end of the search order; takes over the caller's reference.
void AddLibrary(TResourceLibrary* library);
// The library at that position, or null outside 0..count-1.
TResourceLibrary* GetLibrary(int32_t index);
int32_t LibraryCount();
// Removes the first entry holding this library and drops one reference; nothing when absent.
void RemoveLibrary(TResourceLibrary* library);
// Removes every entry, last first, dropping one reference each.
void RemoveAllLibraries();

// True when some library holds the identity. Never throws for a missing identity.
bool HasResource(uint32_t type, int32_t id);
// A handle from the first library that holds the identity; CResourceException when none does.
TResourceHandle* OpenResource(uint32_t type, int32_t id);
uint32_t ResourceSize(uint32_t type, int32_t id);
// The first library that holds the identity copies it; no other is tried.
void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity);

// "IMG  5" style text for messages and traces.
const char* DescribeIdentity(uint32_t type, int32_t id, char (&text)[24]);
