// libFuzzer target for TSQMan.SAV: each input is a saved game in memory, read as the Mancala screen
// reads it (the stream header and version, the module data, the board's words, the move history,
// the advisor's counts). A history that loads must replay to the end without a refused move and
// must write back exactly the bytes it was read from. Any crash, sanitizer report, exception other
// than the program's own, a loaded history that does not replay or does not write back is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "framework/GameStream.h"
#include "framework/SavedGame.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaHistory.h"
#include "games/mancala/MancalaPosition.h"
#include "platform/base/Exceptions.h"

namespace {

void ReadModule(TGameStreamReader& reader, std::span<const uint8_t> input) {
    const TMancalaModuleHeader header = ReadMancalaModuleHeader(reader);
    if (header.hasBoard == 0)
        return;
    reader.ReadLong();  // player 1 is the computer
    reader.ReadShort(); // in progress
    reader.ReadShort(); // the computer's turn
    const uint16_t player = reader.ReadWord();
    if (player != 1 && player != 2)
        reader.Refuse("current player");
    const size_t historyAt = input.size() - size_t(reader.BytesLeft());

    TMancalaPosition position;
    position.SetStonesPerPit(header.record.gameOption);
    position.NewGame();
    TMancalaHistory history(nullptr);
    history.Attach(nullptr, &position, &position);
    history.Load(reader);

    const auto& list = history.UndoList();
    if (!TMancalaHistory::ReplayMatches(std::vector<TMancalaHistoryEntry>(list.begin(), list.end()), header.record.gameOption))
        std::abort();
    std::vector<uint8_t> written;
    TGameBytesWriter writer(written);
    history.Save(writer);
    // The writer starts with the stream's header; the history follows it.
    const size_t length = written.size() - 4;
    if (historyAt + length > input.size() || !std::equal(written.begin() + 4, written.end(), input.begin() + long(historyAt)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    try {
        TGameBytesReader reader(input, "TSQMan.SAV");
        ReadSavedGame(
            reader, [&](TGameStreamReader& r) { ReadModule(r, input); }, true);
    } catch (const CException&) {
        // Refused input: the program's own exceptions.
    }
    return 0;
}
