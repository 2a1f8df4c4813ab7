/*
 * Gathers the event and response names of three games into one map from name to value, which Find
 * reads. A name met again takes the later value.
 */
#include "devtools/disc/EnumNames.h"

#include "entities/EnumNameList.h"

namespace disc {

void TEnumNames::LoadGameNames() {
    for (const int32_t game : {kEnumGame9mm, kEnumGameMancala, kEnumGameGomoku}) {
        BuildEnumNameTables(game);
        for (const CEnumNameList* list : {&gEventNames, &gResponseNames})
            list->ForEach([this](int32_t value, const char* name) { mValues[name] = value; });
    }
    // The map's keys are string copies, so clearing the tables leaves them whole.
    ClearEnumNameTables();
}

std::optional<int32_t> TEnumNames::Find(const std::string& name) const {
    const auto it = mValues.find(name);
    if (it == mValues.end())
        return std::nullopt;
    return it->second;
}

} // namespace disc
