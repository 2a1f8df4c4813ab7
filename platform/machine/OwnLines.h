#pragma once
// The one reader of the machine's own line files (the drive table, the attribute store, the
// registry's two files): it cuts the text into numbered lines and collects what each file's line
// parser finds damaged, ready for ReportDamagedFile (DamageReport.h).
//
// Contract
// - A byte-order mark (EF BB BF) at the very start is dropped. Lines end at LF; a CR before it is
//   dropped, as is the CR of a last line that no LF ends; that last line counts too. Lines are
//   numbered from 1 and given to the parser in order, without their line ends.
// - The parser notes a line damaged, with the reason, as often as it finds something wrong with it;
//   it may end the reading after a line (the rest of the file is then not read).
// - Answers the damaged lines in the order they were noted. Nothing is reported here.

#include "platform/machine/DamageReport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One line of a line file, as its parser gets it.
class OwnLine {
public:
    OwnLine(std::string text, int number, std::vector<DamagedLine>& damage)
            : mText(std::move(text)), mNumber(number), mDamage(damage) {}
    OwnLine(const OwnLine&) = delete; // refers to the reading's list of damage
    OwnLine& operator=(const OwnLine&) = delete;

    const std::string& Text() const { return mText; }
    int Number() const { return mNumber; }
    // The line is reported with its number and the reason; it loses whatever the parser skips.
    void Damaged(std::string why) { mDamage.push_back(DamagedLine{mNumber, std::move(why)}); }
    // No line after this one is read.
    void EndReading() { mEnd = true; }
    bool ReadingEnded() const { return mEnd; }

private:
    std::string mText;
    int mNumber;
    std::vector<DamagedLine>& mDamage;
    bool mEnd = false;
};

using OwnLineParser = std::function<void(OwnLine& line)>;

std::vector<DamagedLine> ReadOwnLines(std::string_view text, const OwnLineParser& parse);
inline std::vector<DamagedLine> ReadOwnLines(const std::vector<uint8_t>& bytes, const OwnLineParser& parse) {
    return ReadOwnLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), parse);
}

} // namespace platform
