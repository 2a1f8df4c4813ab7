#pragma once
// The saved-game file around a game's own data: the stream header, the version word, the module
// data the game writes and reads itself, the advisor flag and the advisor's event counts.
//
//   header        2 + 2      1, 2 (GameStream.h)
//   version       uint16     100
//   module data   variable   the game's own
//   advisor flag  int16      1 when an advisor existed at save time, else 0
//   counts        (flag 1)   int32 n, then n x {int32 event id, uint16 count}
//
// Contract
// - WriteSavedGameFile writes through a temporary file renamed over the target, so a failed save
//   leaves the previous file (or none) and never a partial one; the failure passes on.
// - Reading: a version other than 100 is CNotSupportedException (the caller keeps the file); a
//   damaged file is what its stream says (GameStream.h): CFileException endOfFile for a file that
//   ends early or whose advisor count is larger than the bytes left could hold, CArchiveException
//   for bytes that are not a saved game (badClass) or a negative count (badIndex). Callers set a
//   damaged file aside (DamagedSave.h).
// - The module data callbacks may throw; what they throw passes on.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/GameStream.h"

class TAdvisor;

inline constexpr uint16_t kSavedGameVersion = 100;
// Bytes of one advisor count in the file.
inline constexpr uint32_t kAdvisorCountBytes = 6;

struct TAdvisorCount {
    int32_t eventId = 0;
    uint16_t count = 0;
    friend bool operator==(const TAdvisorCount&, const TAdvisorCount&) = default;
};

using TModuleDataWriter = std::function<void(TGameStreamWriter&)>;
using TModuleDataReader = std::function<void(TGameStreamReader&)>;

// n, then the entries as given.
void WriteAdvisorCounts(TGameStreamWriter& writer, const std::vector<TAdvisorCount>& counts);
// n and the n entries; n below 0 or above BytesLeft() / 6 is refused (as the stream's ReadCount)
// before anything is set aside.
std::vector<TAdvisorCount> ReadAdvisorCounts(TGameStreamReader& reader);

// The whole layout into a stream; counts null writes the flag 0 and nothing after it.
void WriteSavedGame(TGameStreamWriter& writer, const TModuleDataWriter& moduleData,
                    const std::vector<TAdvisorCount>* advisorCounts);
// The whole layout from a stream. The flag is always read; the counts only when an advisor exists
// and the flag is not 0 (the answer), otherwise nothing after the flag is read.
std::optional<std::vector<TAdvisorCount>> ReadSavedGame(TGameStreamReader& reader, const TModuleDataReader& moduleData,
                                                        bool advisorExists);

// The file at a Windows path, written whole or not at all (see the contract).
void WriteSavedGameFile(const std::string& path, const TModuleDataWriter& moduleData,
                        const std::vector<TAdvisorCount>* advisorCounts);
// Opens the file for reading and reads it as ReadSavedGame does; a missing file is the file's
// CFileException (callers test for it first).
std::optional<std::vector<TAdvisorCount>> ReadSavedGameFile(const std::string& path, const TModuleDataReader& moduleData,
                                                            bool advisorExists);

// A game module's save and load with its advisor (none in a two-player game). Saving: the flag is
// 1 and the advisor writes its counts (TAdvisor::SaveCounts) when there is one, else 0. Loading:
// the flag is always read; the advisor that exists once the module data is read (the module data
// may make it) is asked for, and it reads the counts (TAdvisor::LoadCounts) when there is one and
// the flag is not 0; otherwise nothing after the flag is read. Errors as above.
using TAdvisorSource = std::function<TAdvisor*()>;
void SaveGameFile(const std::string& path, const TModuleDataWriter& moduleData, TAdvisor* advisor);
void LoadGameFile(const std::string& path, const TModuleDataReader& moduleData, const TAdvisorSource& advisor);
// LoadGameFile's reading once the file is open: the same layout from any stream.
void LoadGameStream(TGameStreamReader& reader, const TModuleDataReader& moduleData, const TAdvisorSource& advisor);
