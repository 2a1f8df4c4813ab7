/*
 * Stores trace names in linked lists of owned copies, thirteen of them global. A build empties
 * them all, appends the trace verbs and then calls one game's filler, so the last game's names do
 * not linger. Lookup walks from the head, so append order decides between names that share a
 * value.
 */
#include "entities/EnumNameList.h"

#include <cstring>
#include <initializer_list>
#include <new>

CEnumNameList gTraceVerbNames;
CEnumNameList gEventNames;
CEnumNameList gEventShortNames;
CEnumNameList gResponseNames;
CEnumNameList gResponseCodes;
CEnumNameList gVINNames;
CEnumNameList gMoveKindNames;
CEnumNameList gGameStateNames;
CEnumNameList gBoardLocationNames;
CEnumNameList gEventClassNames;
CEnumNameList gPlayerModeNames;
CEnumNameList gMessagePhaseNames;
CEnumNameList gOnOffOnlyNames;

int32_t gEnumNameTablesBuilt = 0;

CEnumNameList::~CEnumNameList() { Clear(); }

int32_t CEnumNameList::Append(int32_t value, const char* name) {
    // The name must not be null; the extra byte holds its terminating zero.
    const size_t length = std::strlen(name);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) {
        return 0;
    }
    std::memcpy(copy, name, length + 1);
    TPair* pair = new (std::nothrow) TPair{value, copy, nullptr};
    if (pair == nullptr) {
        // No pair owns the copy yet, so it is freed here; the list has not been touched.
        delete[] copy;
        return 0;
    }
    if (mTail != nullptr) {
        mTail->next = pair;
    } else {
        mHead = pair;
    }
    mTail = pair;
    ++mCount;
    return 1;
}

void CEnumNameList::Clear() {
    // Iterative, so a long list cannot exhaust the stack.
    for (TPair* pair = mHead; pair != nullptr;) {
        // Read before the pair is deleted, since its link goes with it.
        TPair* next = pair->next;
        delete[] pair->name;
        delete pair;
        pair = next;
    }
    // A stale tail would make the next Append write into freed memory.
    mHead = mTail = nullptr;
    mCount = 0;
}

const char* CEnumNameList::Lookup(int32_t value) const {
    for (const TPair* pair = mHead; pair != nullptr; pair = pair->next) {
        if (pair->value == value) {
            return pair->name;
        }
    }
    // This is constant text, not owned by the list, so callers get a printable string and must not
    // free it.
    return kEnumNotFound;
}

void ClearEnumNameTables() {
    for (CEnumNameList* list :
         {&gTraceVerbNames, &gEventNames, &gEventShortNames, &gResponseNames, &gResponseCodes, &gVINNames, &gMoveKindNames,
          &gGameStateNames, &gBoardLocationNames, &gEventClassNames, &gPlayerModeNames, &gMessagePhaseNames, &gOnOffOnlyNames}) {
        list->Clear();
    }
    gEnumNameTablesBuilt = 0;
}

void BuildEnumNameTables(int32_t game) {
    // Emptied on every call, not only after a complete build: an unknown game number appends the
    // trace verbs without setting the built flag, and they must not pile up.
    ClearEnumNameTables();
    AppendTraceVerbNames();
    switch (game) {
    case kEnumGame9mm: Build9mmNameTables(); break;
    case kEnumGameMancala: BuildMancalaNameTables(); break;
    case kEnumGameGomoku: BuildGomokuNameTables(); break;
    // The built flag stays 0 here, as only a game's filler sets it.
    default: break;
    }
}
