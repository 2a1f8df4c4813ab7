#include "engine/foundation/ResourceLibrary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Exceptions.h"

namespace {

std::vector<TResourceLibrary*>& Libraries() {
    static std::vector<TResourceLibrary*> list;
    return list;
}

[[noreturn]] void ThrowMissing(uint32_t type, int32_t id) {
    char text[24];
    throw CResourceException(std::string("no library holds ") + DescribeIdentity(type, id, text));
}

} // namespace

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

void AddLibrary(TResourceLibrary* library) {
    if (library)
        Libraries().push_back(library);
}

TResourceLibrary* GetLibrary(int32_t index) {
    const auto& list = Libraries();
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return list[size_t(index)];
}

int32_t LibraryCount() { return int32_t(Libraries().size()); }

void RemoveLibrary(TResourceLibrary* library) {
    auto& list = Libraries();
    const auto it = std::find(list.begin(), list.end(), library);
    if (it == list.end())
        return;
    list.erase(it);
    library->Release();
}

void RemoveAllLibraries() {
    auto& list = Libraries();
    while (!list.empty()) {
        TResourceLibrary* last = list.back();
        list.pop_back();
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
        if (TResourceHandle* handle = library->OpenResource(type, id))
            return handle;
    }
    ThrowMissing(type, id);
}

uint32_t ResourceSize(uint32_t type, int32_t id) {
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
