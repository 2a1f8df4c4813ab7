/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with a Unicode value as
 * the step between. One direction looks each byte up and encodes it; the other decodes a sequence
 * and searches the same table backwards. Both give up on the whole text at the first character
 * that has no counterpart, so a caller gets a full conversion or nullopt.
 */
#include "platform/base/CodePage.h"

#include <cstdint>

namespace platform {
namespace {

// 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else { // the code page holds nothing past the Basic Multilingual Plane
        // The euro sign, 0x20AC, gives 0xE2 from its top four bits, 0x82 from the middle six and
        // 0xAC from the last six.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character starting at `at`, which moves past it; nullopt for a malformed sequence.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
    // The caller must make sure that at is below text.size(). On failure at stays where it was,
    // since it moves only once the whole sequence has passed.
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0; // the smallest value of this length: anything below is an overlong form
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < static_cast<size_t>(length))
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Bytes 0xC0 0x80 decode to 0, below the least value 0x80 for two bytes, so this longer
    // spelling of NUL is refused.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += static_cast<size_t>(length);
    return c;
}

} // namespace

char32_t UnicodeOfAnsi(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

std::optional<unsigned char> AnsiOfUnicode(char32_t character) {
    // U+0080 to U+009F are left out: U+0081, say, goes on to the search, matches nothing and gets
    // nullopt.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (unsigned char i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

bool IsUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();)
        if (!NextUtf8(text, at))
            return false;
    return true;
}

std::optional<std::string> Utf8FromAnsi(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char byte : ansi) {
        const char32_t c = UnicodeOfAnsi(static_cast<unsigned char>(byte));
        // Zero is a real answer only for byte 0; from any other byte it marks a gap in the code
        // page.
        if (c == 0 && byte != 0)
            return std::nullopt;
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> AnsiFromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = NextUtf8(utf8, at);
        if (!c)
            return std::nullopt;
        const std::optional<unsigned char> byte = AnsiOfUnicode(*c);
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

} // namespace platform
