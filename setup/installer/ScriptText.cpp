/*
 * Edits and parses zero-terminated script texts: trimming, token replacement, hex pairs and field
 * cutting. TrimQuotes is built on TrimWhitespace, and the two std::string functions at the end run
 * them on a copy. Only ReplaceAll can lengthen a text, so it checks the buffer's size before
 * writing back.
 */
#include "setup/installer/ScriptText.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
// Without the cast, a character above 127 would be negative where char is signed, which isspace
// does not allow.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

char* TrimWhitespace(char* text) {
    if (!text)
        return text;
    size_t start = 0;
    while (text[start] && IsSpace(text[start]))
        ++start;
    size_t length = std::strlen(text + start);
    // The ranges can overlap, which memcpy does not allow; the extra byte carries the terminator
    // along.
    std::memmove(text, text + start, length + 1);
    while (length > 0 && IsSpace(text[length - 1]))
        text[--length] = '\0';
    return text;
}

char* TrimQuotes(char* text) {
    if (!text)
        return text;
    TrimWhitespace(text);
    // Blanking the quote lets the last trim remove it together with any white space behind it.
    if (text[0] == '"')
        text[0] = ' ';
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '"')
        text[length - 1] = '\0';
    return TrimWhitespace(text);
}

bool ReplaceAll(char* text, size_t capacity, const char* token, const char* value) {
    const size_t tokenLength = std::strlen(token);
    // strstr finds an empty token without moving on, so the loop below would never end.
    if (tokenLength == 0)
        return true;
    std::string result;
    const char* rest = text;
    bool changed = false;
    while (const char* found = std::strstr(rest, token)) {
        result.append(rest, found);
        result += value;
        rest = found + tokenLength;
        changed = true;
    }
    if (!changed)
        return true;
    result += rest;
    if (result.size() + 1 > capacity)
        return false;
    std::memcpy(text, result.c_str(), result.size() + 1);
    return true;
}

int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return 0;
}

size_t ParseHexBytes(unsigned char* out, size_t capacity, const char* text) {
    size_t count = 0;
    // -1 means no digit waits for its partner. For "4 1" the 4 waits over the blank, then the 1
    // gives 4 * 16 + 1 = 65.
    int high = -1;
    for (const char* p = text; *p && *p != ';'; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            continue;
        if (high < 0) {
            high = HexDigitValue(*p);
        } else {
            if (count < capacity)
                out[count++] = static_cast<unsigned char>(high * 16 + HexDigitValue(*p));
            high = -1;
        }
    }
    return count;
}

std::vector<std::string> CutFields(const char* value, size_t count, std::string* rest) {
    std::vector<std::string> fields;
    const std::string text = value ? value : "";
    size_t pos = 0;
    if (rest)
        rest->clear();
    // With a count of 2, "a,,b;c,d" gives the fields "a" and "b", and rest becomes "c,d".
    while (fields.size() < count) {
        pos = text.find_first_not_of(",;", pos);
        if (pos == std::string::npos)
            break;
        size_t end = text.find_first_of(",;", pos);
        fields.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) {
            pos = text.size();
            break;
        }
        pos = end + 1;
        if (fields.size() == count && rest) {
            size_t stop = text.find(';', pos);
            *rest = text.substr(pos, stop == std::string::npos ? std::string::npos : stop - pos);
        }
    }
    fields.resize(count);
    return fields;
}

std::string Trimmed(const std::string& text) {
    // The trim writes in place, so it needs a buffer of its own; the returned string is made
    // before that buffer goes.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return TrimWhitespace(buffer.data());
}

std::string QuotesTrimmed(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return TrimQuotes(buffer.data());
}
