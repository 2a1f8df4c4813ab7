/*
 * Lets handles share a heap block by use count; dropping the last use deletes it.
 */
#include "engine/foundation/RefCounted.h"

#include "engine/foundation/HeapBuffer.h"

TMemoryHandle::~TMemoryHandle() {
    if (mBlock && --mBlock->useCount == 0)
        delete mBlock;
}

void* TMemoryHandle::Data() const { return mBlock ? mBlock->data : nullptr; }

uint32_t TMemoryHandle::Size() const { return mBlock ? mBlock->size : 0; }
