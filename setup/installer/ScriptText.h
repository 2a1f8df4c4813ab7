#pragma once
// The text helpers of the installation script: all work in place on zero-terminated texts.

#include <cstddef>
#include <string>
#include <vector>

// Skips leading white space (blank, tab, line feed, vertical tab, form feed, carriage return) by
// moving the rest to the start, and cuts trailing white space. Null is returned as it is.
char* TrimWhitespace(char* text);
// TrimWhitespace; one double quote at the start becomes a blank and one at the end goes; then
// TrimWhitespace again. Inner quotes stay.
char* TrimQuotes(char* text);
// Replaces every occurrence of the token by the value, going on right after each inserted value
// (so a value holding its own token is inserted once). `capacity` is the size of the buffer that
// holds the text, terminator included. False, with the text unchanged, when the result would not
// fit; true otherwise.
bool ReplaceAll(char* text, size_t capacity, const char* token, const char* value);
// '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else 0.
int HexDigitValue(char digit);
// Reads hex digit pairs from the text up to its end or a ';', skipping every other character
// (which does not break a pair); a last lone digit is dropped. Writes at most `capacity` bytes and
// returns how many were written; digits beyond that are ignored.
size_t ParseHexBytes(unsigned char* out, size_t capacity, const char* text);

// Cuts `count` fields off the value as the C library's strtok does over the delimiters ",;":
// consecutive delimiters count as one, a leading delimiter is skipped, a missing field is empty.
// The fields come back untrimmed. `rest`, when given, receives the text after the delimiter that
// ended the last field taken, up to the next ';' (empty when the value ended with that field).
std::vector<std::string> CutFields(const char* value, size_t count, std::string* rest = nullptr);
// TrimWhitespace and TrimQuotes over a std::string.
std::string Trimmed(const std::string& text);
std::string QuotesTrimmed(const std::string& text);
