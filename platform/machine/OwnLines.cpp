/*
 * Walks the text once from front to back, wraps each line with its number and one shared damage
 * list, and leaves all judgement of it to the caller's parser.
 */
#include "platform/machine/OwnLines.h"

namespace platform {

std::vector<DamagedLine> ReadOwnLines(std::string_view text, const OwnLineParser& parse) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::vector<DamagedLine> damage;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A text ending in LF leaves pos at its size, so no empty last line follows.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        OwnLine own(std::string(line), ++number, damage);
        parse(own);
        if (own.ReadingEnded())
            break;
    }
    return damage;
}

} // namespace platform
