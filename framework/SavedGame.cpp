#include "framework/SavedGame.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"

void WriteAdvisorCounts(TGameStreamWriter& writer, const std::vector<TAdvisorCount>& counts) {
    writer.WriteLong(static_cast<int32_t>(counts.size()));
    for (const TAdvisorCount& entry : counts) {
        writer.WriteLong(entry.eventId);
        writer.WriteWord(entry.count);
    }
}

std::vector<TAdvisorCount> ReadAdvisorCounts(TGameStreamReader& reader) {
    const int32_t n = reader.ReadLong();
    if (n < 0 || uint64_t(n) > reader.BytesLeft() / kAdvisorCountBytes)
        throw CFileException(CFileException::endOfFile, -1, reader.SourceName(),
                             "advisor count " + std::to_string(n) + " does not fit the file");
    std::vector<TAdvisorCount> counts;
    counts.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        TAdvisorCount entry;
        entry.eventId = reader.ReadLong();
        entry.count = reader.ReadWord();
        counts.push_back(entry);
    }
    return counts;
}

void WriteSavedGame(TGameStreamWriter& writer, const TModuleDataWriter& moduleData,
                    const std::vector<TAdvisorCount>* advisorCounts) {
    writer.WriteWord(kSavedGameVersion);
    if (moduleData)
        moduleData(writer);
    writer.WriteShort(advisorCounts ? 1 : 0);
    if (advisorCounts)
        WriteAdvisorCounts(writer, *advisorCounts);
}

std::optional<std::vector<TAdvisorCount>> ReadSavedGame(TGameStreamReader& reader, const TModuleDataReader& moduleData,
                                                        bool advisorExists) {
    const uint16_t version = reader.ReadWord();
    if (version != kSavedGameVersion)
        throw CNotSupportedException("saved game version " + std::to_string(version) + " in " + reader.SourceName());
    if (moduleData)
        moduleData(reader);
    const int16_t flag = reader.ReadShort();
    if (!advisorExists || flag == 0)
        return std::nullopt;
    return ReadAdvisorCounts(reader);
}

void WriteSavedGameFile(const std::string& path, const TModuleDataWriter& moduleData,
                        const std::vector<TAdvisorCount>* advisorCounts) {
    platform::SafeSave(path, [&](CFile& file) {
        TGameFileWriter writer(file);
        WriteSavedGame(writer, moduleData, advisorCounts);
    });
}

std::optional<std::vector<TAdvisorCount>> ReadSavedGameFile(const std::string& path, const TModuleDataReader& moduleData,
                                                            bool advisorExists) {
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    TGameFileReader reader(file);
    return ReadSavedGame(reader, moduleData, advisorExists);
}
