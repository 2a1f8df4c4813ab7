/*
 * Stores a game as a version word, the module's own data, a flag and, if the flag is set, the
 * advisor's counts. WriteLayout and ReadLayout fix that order for all the public functions, which
 * differ in whether they open a file and whether the counts are a vector or belong to a live
 * TAdvisor. The module data carries no length here, so its reader must consume exactly what its
 * writer wrote, or the flag is read from the wrong place.
 */
#include "framework/SavedGame.h"

#include "framework/Advisor.h"

#include <cstdint>
#include <functional>

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"

// The number of entries goes first, so an empty list is written as a single 0.
void WriteAdvisorCounts(TGameStreamWriter& writer, const std::vector<TAdvisorCount>& counts) {
    writer.WriteLong(static_cast<int32_t>(counts.size()));
    for (const TAdvisorCount& entry : counts) {
        writer.WriteLong(entry.eventId);
        writer.WriteWord(entry.count);
    }
}

std::vector<TAdvisorCount> ReadAdvisorCounts(TGameStreamReader& reader) {
    const int32_t n = reader.ReadCount(kAdvisorCountBytes, INT32_MAX, "advisor count");
    std::vector<TAdvisorCount> counts;
    counts.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        TAdvisorCount entry;
        // The fields are read in separate statements because their order must match
        // WriteAdvisorCounts.
        entry.eventId = reader.ReadLong();
        entry.count = reader.ReadWord();
        counts.push_back(entry);
    }
    return counts;
}

namespace {

using TCountsWriter = std::function<void(TGameStreamWriter&)>;
using TCountsReader = std::function<void(TGameStreamReader&)>;

// The layout around the counts; no counts writer writes the flag 0.
void WriteLayout(TGameStreamWriter& writer, const TModuleDataWriter& moduleData, const TCountsWriter& counts) {
    writer.WriteWord(kSavedGameVersion);
    // A missing module writer leaves no mark in the stream, so such a save must be read without a
    // module reader too.
    if (moduleData)
        moduleData(writer);
    writer.WriteShort(counts ? 1 : 0);
    if (counts)
        counts(writer);
}

// The counts' reader, asked for once the module data is read; none: the counts are not read.
using TCountsReaderSource = std::function<TCountsReader()>;

void ReadLayout(TGameStreamReader& reader, const TModuleDataReader& moduleData, const TCountsReaderSource& countsSource) {
    const uint16_t version = reader.ReadWord();
    // Checked before the module's reader runs, so a refused version leaves the module untouched.
    if (version != kSavedGameVersion)
        throw CNotSupportedException("saved game version " + std::to_string(version) + " in " + reader.SourceName());
    if (moduleData)
        moduleData(reader);
    const int16_t flag = reader.ReadShort();
    // The source is asked even when the flag is 0. If it gives no reader while the flag is set,
    // the counts stay unread, which upsets nothing here because they come last.
    const TCountsReader counts = countsSource();
    if (counts && flag != 0)
        counts(reader);
}

} // namespace

void WriteSavedGame(TGameStreamWriter& writer, const TModuleDataWriter& moduleData,
                    const std::vector<TAdvisorCount>* advisorCounts) {
    TCountsWriter counts;
    // The lambda holds only the pointer, but it runs before this function returns, so the vector
    // need not live longer than the call.
    if (advisorCounts)
        counts = [advisorCounts](TGameStreamWriter& w) { WriteAdvisorCounts(w, *advisorCounts); };
    WriteLayout(writer, moduleData, counts);
}

std::optional<std::vector<TAdvisorCount>> ReadSavedGame(TGameStreamReader& reader, const TModuleDataReader& moduleData,
                                                        bool advisorExists) {
    // Stays without a value when the flag is 0 or there is no advisor; a stored list of no entries
    // gives an empty vector instead.
    std::optional<std::vector<TAdvisorCount>> read;
    ReadLayout(reader, moduleData, [&read, advisorExists]() -> TCountsReader {
        if (!advisorExists)
            return {};
        return [&read](TGameStreamReader& r) { read = ReadAdvisorCounts(r); };
    });
    return read;
}

void WriteSavedGameFile(const std::string& path, const TModuleDataWriter& moduleData,
                        const std::vector<TAdvisorCount>* advisorCounts) {
    platform::SafeSave(path, [&](CFile& file) {
        // The writer is local to the callback, so it is destroyed before SafeSave goes on with the
        // file.
        TGameFileWriter writer(file);
        WriteSavedGame(writer, moduleData, advisorCounts);
    });
}

std::optional<std::vector<TAdvisorCount>> ReadSavedGameFile(const std::string& path, const TModuleDataReader& moduleData,
                                                            bool advisorExists) {
    // Other openers may read the file meanwhile but not write to it. The reader is declared after
    // the file it uses, so it is destroyed first.
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    TGameFileReader reader(file);
    return ReadSavedGame(reader, moduleData, advisorExists);
}

void SaveGameFile(const std::string& path, const TModuleDataWriter& moduleData, TAdvisor* advisor) {
    TCountsWriter counts;
    // Without an advisor the function object stays empty, and WriteLayout then writes the flag 0.
    if (advisor)
        counts = [advisor](TGameStreamWriter& w) { advisor->SaveCounts(w); };
    platform::SafeSave(path, [&](CFile& file) {
        TGameFileWriter writer(file);
        WriteLayout(writer, moduleData, counts);
    });
}

void LoadGameFile(const std::string& path, const TModuleDataReader& moduleData, const TAdvisorSource& advisor) {
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    TGameFileReader reader(file);
    LoadGameStream(reader, moduleData, advisor);
}

void LoadGameStream(TGameStreamReader& reader, const TModuleDataReader& moduleData, const TAdvisorSource& advisor) {
    ReadLayout(reader, moduleData, [&advisor]() -> TCountsReader {
        // An empty source and a source that returns null both mean that no counts are read. The
        // lookup happens after the module data is loaded, so it finds the advisor that exists by
        // then.
        TAdvisor* reading = advisor ? advisor() : nullptr;
        if (!reading)
            return {};
        return [reading](TGameStreamReader& r) { reading->LoadCounts(r); };
    });
}
