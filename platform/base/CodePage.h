#pragma once
// The machine's ANSI code page (Windows-1252) and the host's UTF-8. The programs hold their text
// in the code page; what crosses to the host or comes from it (file and folder names, typed text)
// is converted here, both ways.
//
// Contract
// - Bytes 0x00-0x7F are ASCII and 0xA0-0xFF the same Latin-1 characters; 0x80-0x9F hold the
//   code page's own punctuation and letters (0x80 the euro sign, 0x92 the right quote, ...),
//   except the five bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which stand for no character.
// - A conversion that meets what the other side cannot hold (one of those five bytes; a character
//   outside the code page; bytes that are not well-formed UTF-8: overlong forms, surrogates,
//   values past U+10FFFF, cut sequences) answers std::nullopt, and the caller refuses the text
//   with its own message. Nothing is ever replaced or dropped silently.
// - Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character a byte of the code page stands for; 0 for the five bytes that stand for
// none.
char32_t UnicodeOfAnsi(unsigned char byte);
// The code page's byte for a Unicode character (NUL for U+0000); nullopt when it has none.
std::optional<unsigned char> AnsiOfUnicode(char32_t character);

// Whether the bytes are well-formed UTF-8 (ASCII is).
bool IsUtf8(std::string_view text);
// Windows-1252 text as UTF-8.
std::optional<std::string> Utf8FromAnsi(std::string_view ansi);
// UTF-8 text as Windows-1252.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8);

} // namespace platform
