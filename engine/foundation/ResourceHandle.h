#pragma once
// A lockable handle on one resource's bytes. The first lock (a TLockGuard taking the count from 0
// to 1) brings the bytes into memory and pins them; the last unlock unpins them but keeps them;
// Unload frees them and a later lock reads them again. Data() is valid only while locked.
// A handle keeps a plain pointer to the library that made it: the library must outlive it.

#include <cstdint>

#include "engine/foundation/RefCounted.h"

class TResourceHandle : public TLockable {
public:
    // Loads when needed and pins the bytes. A failed read throws and leaves the handle unloaded.
    void Lock() override = 0;
    void Unlock() override = 0;
    // The first byte, null when not loaded.
    virtual void* Data() const = 0;
    virtual const void* ConstData() const { return Data(); }
    // True when the numbers in these bytes are stored in the other byte order.
    virtual bool NeedsByteSwap() const { return false; }
    virtual uint32_t Size() const = 0;
    virtual bool IsLoaded() const = 0;
    // Reads the bytes into memory without locking.
    virtual void Load() = 0;
    // Frees the bytes; the number of bytes freed (0 when nothing was loaded).
    virtual uint32_t Unload() = 0;
};
