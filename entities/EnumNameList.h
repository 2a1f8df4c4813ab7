#pragma once
// Value-to-name lists for trace texts: event, response, VIN, move, state and location names of the
// game being played. Each game screen refills them when it opens; a value without a name reads
// "Enum Not Found". The pairs themselves are generated (EnumNameTables.cpp, tools/gen_enum_names.py).

#include <cstdint>

inline constexpr const char* kEnumNotFound = "Enum Not Found";

// A singly linked list of {value, owned copy of the name} pairs in append order. Values may repeat
// (a full name and its initial share one value); Lookup answers the first pair appended.
class CEnumNameList {
public:
    CEnumNameList() = default;
    virtual ~CEnumNameList();
    CEnumNameList(const CEnumNameList&) = delete; // owns its pairs and their names
    CEnumNameList& operator=(const CEnumNameList&) = delete;

    // Appends a pair with a copy of the name: 1, or 0 when memory runs out (nothing appended).
    int32_t Append(int32_t value, const char* name);
    // Frees every pair; the list is empty afterwards.
    void Clear();
    // The name of the first pair with that value, or kEnumNotFound. The text stays valid until the
    // list is cleared.
    const char* Lookup(int32_t value) const;
    int32_t Count() const { return mCount; }
    // Calls visit(value, name) for every pair, in append order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const TPair* pair = mHead; pair; pair = pair->next)
            visit(pair->value, static_cast<const char*>(pair->name));
    }

private:
    struct TPair {
        int32_t value;
        char* name;
        TPair* next;
    };
    int32_t mCount = 0;
    TPair* mHead = nullptr;
    TPair* mTail = nullptr;
};

// The thirteen program-wide lists. Most are only filled; the traces read the event short names,
// the response names and codes, the move kinds and the game states.
extern CEnumNameList gTraceVerbNames;     // 1-32
extern CEnumNameList gEventNames;         // event ids, full names
extern CEnumNameList gEventShortNames;    // event ids, names without the leading k
extern CEnumNameList gResponseNames;      // response ids
extern CEnumNameList gResponseCodes;      // response ids, short codes
extern CEnumNameList gVINNames;           // VIN ids
extern CEnumNameList gMoveKindNames;      // move kind codes
extern CEnumNameList gGameStateNames;     // game state codes
extern CEnumNameList gBoardLocationNames; // location numbers
extern CEnumNameList gEventClassNames;    // 0-3
extern CEnumNameList gPlayerModeNames;    // 0-2
extern CEnumNameList gMessagePhaseNames;  // 0-2
extern CEnumNameList gOnOffOnlyNames;     // 0-2

// 1 while the lists hold a game's names.
extern int32_t gEnumNameTablesBuilt;

// Game numbers as the game modules pass them.
enum : int32_t { kEnumGame9mm = 0, kEnumGameMancala = 1, kEnumGameGomoku = 2 };

// Fills the lists for one game (0 Nine Men's Morris, 1 Mancala, 2 Gomoku), emptying them first so
// that each list holds one copy of its pairs however often screens open. Any other game number
// leaves only the trace verbs.
void BuildEnumNameTables(int32_t game);
// Empties all thirteen lists and clears the built flag.
void ClearEnumNameTables();

// The generated fillers (EnumNameTables.cpp); each game's filler sets the built flag.
void AppendTraceVerbNames();
void Build9mmNameTables();
void BuildMancalaNameTables();
void BuildGomokuNameTables();
