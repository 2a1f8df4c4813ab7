#pragma once
// What the machine does with a damaged file of its own (the registry, the drive table, the
// attribute store): the bad line is reported with the file and its number and loses only itself,
// and the damaged bytes are kept beside the file ("<file>.damaged", then "-2", "-3"...) before the
// file is written again, so nothing the machine could not read is ever lost by overwriting it.
//
// Contract
// - Each damage is reported once per process (the same bytes of the same file are not reported
//   again); a report goes to the damage sink, or to standard error when none is installed.
// - KeepDamagedCopy writes the copy with O_EXCL (never through a link) and answers its host path;
//   the same bytes already kept beside the file are not copied again. Empty when it cannot.
// - Any thread; the reports are serialised.

#include "platform/base/Seam.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One line of a damaged file: what is wrong with line `line` (1-based; 0: the file as a whole).
struct DamagedLine {
    int line = 0;
    std::string why;
};

// Reports the damage of the file (host path) and keeps its bytes beside it; answers the copy's
// host path (empty when there was nothing to report or the copy failed).
std::string ReportDamagedFile(const std::string& hostFile, const std::vector<uint8_t>& bytes,
                              const std::vector<DamagedLine>& damage);
// Reports a file the machine cannot read at all (it is left as it is and not written).
void ReportUnreadableFile(const std::string& hostFile, const std::string& why);
// Reads one of the machine's own files whole; one that cannot be read is reported and the
// CFileException passes on.
std::vector<uint8_t> ReadOwnFile(const std::string& hostFile);

using DamageSink = std::function<void(const std::string& report)>;
DamageSink SetDamageSink(DamageSink sink);
using ScopedDamageSink = ScopedSeam<&SetDamageSink>;

} // namespace platform
