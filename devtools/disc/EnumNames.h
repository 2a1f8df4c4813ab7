#pragma once
// Event and response names for the readable tables: read from the entities' generated enumeration
// header (entities/EnumIds.h), so the tables use exactly the names the code uses.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace disc {

class TEnumNames {
public:
    // Reads every "kName = value," line of the header text.
    void Load(const std::string& headerText);
    void LoadFile(const std::string& hostPath);
    void Add(const std::string& name, int32_t value) { mValues[name] = value; }
    std::optional<int32_t> Find(const std::string& name) const;
    size_t Count() const { return mValues.size(); }

private:
    std::map<std::string, int32_t> mValues;
};

} // namespace disc
