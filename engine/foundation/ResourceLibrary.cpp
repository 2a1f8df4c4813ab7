/*
 * Keeps one process-wide ordered list of resource libraries and answers each request by walking it
 * from the front. The list owns one reference per entry, taken over on adding and released on
 * removal. Lookups ask HasResource first and then pass the request to the library that said yes; a
 * request no library can meet ends in ThrowMissing, while HasResource just answers false.
 */
#include "engine/foundation/ResourceLibrary.h"

#include <cstdio>
#include <string>

#include "engine/foundation/LinkedList.h"
#include "platform/base/Exceptions.h"

namespace {

// The search order. Made on first use and kept to the end of the run, so that libraries removed
// during static destruction still find it.
TLinkedList<TResourceLibrary*>& Libraries() {
    static auto* list = new TLinkedList<TResourceLibrary*>;
    return *list;
}

[[noreturn]] void ThrowMissing(uint32_t type, int32_t id) {
    char text[24];
    throw CResourceException(std::string("no library holds ") + DescribeIdentity(type, id, text));
}

} // namespace

// Takes the type's high byte first and shows unprintable bytes as '?'. 'IMG ' with id 5 gives
// "'IMG ' 5", quotes included. The longest text, with an 11-character id, needs 19 bytes with its
// terminator, so 24 are enough.
const char* DescribeIdentity(uint32_t type, int32_t id, char (&text)[24]) {
    char code[5];
    for (int i = 0; i < 4; ++i) {
        const char c = char(type >> (24 - 8 * i));
        code[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    code[4] = '\0';
    std::snprintf(text, sizeof text, "'%s' %ld", code, long(id));
    return text;
}

// Duplicates are not filtered: a library added twice has two entries and needs a reference for
// each.
void AddLibrary(TResourceLibrary* library) {
    if (library)
        Libraries().Append(library);
}

TResourceLibrary* GetLibrary(int32_t index) {
    const auto& list = Libraries();
    if (index < 0 || index >= list.Count())
        return nullptr;
    return list.NodeAt(index)->value;
}

int32_t LibraryCount() { return Libraries().Count(); }

void RemoveLibrary(TResourceLibrary* library) {
    auto& list = Libraries();
    auto* node = list.Head();
    for (int32_t i = 0; i < list.Count(); ++i, node = node->next) {
        if (node->value == library) {
            // The entry goes before the reference, so a destructor run by Release no longer finds
            // the library in the list. The node is gone after this, hence the return.
            list.RemoveAt(node);
            library->Release();
            return;
        }
    }
}

void RemoveAllLibraries() {
    auto& list = Libraries();
    // The end of the list is read afresh each round, and the entry is unlinked before its release,
    // so a destructor that changes the list does no harm to the walk.
    while (!list.IsEmpty()) {
        TResourceLibrary* last = list.Last()->value;
        list.RemoveLast();
        last->Release();
    }
}

bool HasResource(uint32_t type, int32_t id) {
    for (TResourceLibrary* library : Libraries())
        if (library->HasResource(type, id))
            return true;
    return false;
}

TResourceHandle* OpenResource(uint32_t type, int32_t id) {
    for (TResourceLibrary* library : Libraries()) {
        if (!library->HasResource(type, id))
            continue;
        // A null handle moves the search on to the next library; an exception from the library
        // ends it.
        if (TResourceHandle* handle = library->OpenResource(type, id))
            return handle;
    }
    ThrowMissing(type, id);
}

uint32_t ResourceSize(uint32_t type, int32_t id) {
    // The first holder's answer is final, whether it is a size or an exception.
    for (TResourceLibrary* library : Libraries())
        if (library->HasResource(type, id))
            return library->ResourceSize(type, id);
    ThrowMissing(type, id);
}

void ReadResource(uint32_t type, int32_t id, void* buffer, uint32_t capacity) {
    for (TResourceLibrary* library : Libraries()) {
        if (library->HasResource(type, id)) {
            library->ReadResource(type, id, buffer, capacity);
            return;
        }
    }
    ThrowMissing(type, id);
}
