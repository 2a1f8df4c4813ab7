#pragma once
// Event and response names for the readable tables: the names the code itself uses, taken from the
// entities' name tables of the three games (entities/EnumNameList.h), so a table names exactly
// what the code names.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace disc {

class TEnumNames {
public:
    // Every event and response name of the three games. The entities' name lists are left empty.
    void LoadGameNames();
    void Add(const std::string& name, int32_t value) { mValues[name] = value; }
    std::optional<int32_t> Find(const std::string& name) const;
    size_t Count() const { return mValues.size(); }

private:
    std::map<std::string, int32_t> mValues;
};

} // namespace disc
