// libFuzzer target for the Nine Men's Morris saved game: the input is read as a whole
// TSQ9mm.SAV (header, version, the module's fields, the board's fields and the move history, the
// advisor's counts) through the module's own header reader and the move history's loader, which
// replays what it read on a scratch position before it takes it. Any crash, sanitizer report or
// exception other than the program's own is a finding.

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/GameStream.h"
#include "framework/LevelRecord.h"
#include "framework/SavedGame.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmHistory.h"
#include "platform/base/Exceptions.h"

namespace {

void ReadModule(TGameStreamReader& r) {
    const T9mmModuleHeader header = Read9mmModuleHeader(r, TLevelRecord{}, 10);
    if (header.hasBoard != 1)
        return;
    // The board's own fields, as the board reads them.
    r.ReadLong();
    r.ReadShort();
    r.ReadShort();
    const uint16_t player = r.ReadWord();
    if (player != 1 && player != 2)
        r.Refuse("current player");
    T9mmPosition position;
    position.Configure(T9mmRulesConfig(k9mmMenPerSide, header.record.gameOption));
    T9mmHistory history;
    history.Attach(nullptr, &position, &header.record);
    history.Load(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        TGameBytesReader reader(std::span<const uint8_t>(data, size), "fuzz");
        ReadSavedGame(reader, ReadModule, false);
    } catch (const CException&) {
        // The program's own errors: damaged or unsupported content.
    }
    return 0;
}
