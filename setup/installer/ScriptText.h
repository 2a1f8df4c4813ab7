#pragma once
// The text helpers of the installation script: all work in place on zero-terminated texts.

#include <cstddef>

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
