/*
 * Reads a resource script into a ResourceSet and answers look-ups in the set the program has made
 * current. ParseResourceScript runs a ScriptParser over the text: Parse looks at each opening line
 * and hands over to the parser of that block, which reads up to its END, or to AddFile for a
 * one-line entry naming a file. SetProgramResources then puts a set in the slot that the Find
 * functions and LoadString read. Until that is done they find nothing, except for dialog templates
 * registered by the layer, which are kept apart from the slot.
 */
#include "platform/base/Resources.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {
namespace {

// Names of data and bitmaps are compared without regard to case.
std::string UpperCase(std::string text) {
    // The unsigned char parameter matters: toupper is undefined for the negative values a plain
    // char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The block parsers share one reading position, so each must consume its own END before it
// returns; otherwise Parse would take what is left for new resources. Mistakes leave through Fail
// as an exception, so a half-read set is not handed out. An object serves for one Parse, as
// nothing moves the position back.
class ScriptParser {
public:
    // The text and the file list are only viewed and must outlive the parser; the name is copied.
    ScriptParser(std::string_view text, const std::string& name, std::span<const ResourceFile> files)
            : mText(text), mName(name), mFiles(files) {}

    ResourceSet Parse() {
        ResourceSet set;
        std::string line;
        while (NextLine(&line)) {
            // NextLine does not return blank lines, so there is at least one word and words[0] can
            // be read unchecked. The block parsers rely on this too.
            std::vector<std::string> words = Words(line);
            // The word count is part of the choice: ICON with two words opens a block of rows,
            // ICON with three names a file.
            if (words[0] == "STRINGTABLE" && words.size() == 1)
                ParseStrings(set);
            else if (words.size() == 3 && IsFileKind(words[0]))
                AddFile(set, words);
            else if (words[0] == "ICON" && words.size() == 2)
                ParseIcon(set, Id(words[1]));
            else if (words[0] == "VERSIONINFO" && words.size() == 1)
                ParseVersion(set);
            else if (words[0] == "RCDATA" && words.size() == 2)
                ParseData(set, words[1]);
            else if (words[0] == "DIALOG" && words.size() == 2)
                ParseDialog(set, Id(words[1]));
            else if (words[0] == "MENU" && words.size() == 2)
                ParseMenu(set, Id(words[1]));
            else if (words[0] == "ACCELERATORS" && words.size() == 2)
                ParseAccelerators(set, Id(words[1]));
            else
                Fail("expected STRINGTABLE, ICON <id>, VERSIONINFO, RCDATA <name>, DIALOG <id>, MENU <id>, "
                     "ACCELERATORS <id> or one of ICON, BITMAP, CURSOR, WAVE, RCDATA with an id or name and a "
                     "quoted file");
        }
        return set;
    }

private:
    // The line named is the last one read. For a missing END that is the last line of the script,
    // not the one that opened the block.
    [[noreturn]] void Fail(const std::string& why) const {
        throw CResourceException(mName + " line " + std::to_string(mLine) + ": " + why);
    }

    // The next line that is not blank or a comment, without surrounding blanks.
    bool NextLine(std::string* out) {
        while (mPos < mText.size()) {
            size_t end = mText.find('\n', mPos);
            // The last line may lack its newline. The position then ends one past the text, which
            // stops the loop.
            if (end == std::string_view::npos)
                end = mText.size();
            std::string line(mText.substr(mPos, end - mPos));
            mPos = end + 1;
            // Counted before blank and comment lines are skipped, so that messages give the line
            // number an editor shows.
            ++mLine;
            // Trimming '\r' lets scripts with CR LF line ends through. A '#' starts a comment only
            // as the first character of a line; further on it is ordinary text, so it can serve as
            // an icon's pixel character.
            size_t b = line.find_first_not_of(" \t\r");
            if (b == std::string::npos || line[b] == '#')
                continue;
            size_t e = line.find_last_not_of(" \t\r");
            *out = line.substr(b, e - b + 1);
            return true;
        }
        return false;
    }

    // Blank-separated words; a quoted text is one word, kept with its quotes.
    std::vector<std::string> Words(const std::string& line) const {
        std::vector<std::string> words;
        size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
                continue;
            }
            size_t start = i;
            if (line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // A backslash takes the next character with it, so \" does not end the text.
                    // At the end of a line this can carry i past the size, which is why the test
                    // below uses >=.
                    if (line[i] == '\\')
                        ++i;
                    ++i;
                }
                if (i >= line.size())
                    Fail("a text without its closing quote");
                // The word ends at its closing quote even when no blank follows.
                ++i;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                    ++i;
            }
            words.push_back(line.substr(start, i - start));
        }
        return words;
    }

    static bool IsNumber(const std::string& word) {
        // The test for empty is needed because all_of is true of an empty range.
        return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    UINT Id(const std::string& word) const {
        // At most five digits keeps stoul far from overflow; 65536 to 99999 are left for the check
        // below. Leading zeros count as digits, so 00012 is 12 and 000012 is refused.
        if (word.size() > 5 || !IsNumber(word))
            Fail("an id is a number of 0 to 65535");
        unsigned long id = std::stoul(word);
        if (id > 0xFFFF)
            Fail("an id is a number of 0 to 65535");
        return static_cast<UINT>(id);
    }

    // Takes a word as Words cut it, and answers the text without quotes and with its escapes
    // resolved.
    std::string Text(const std::string& word) const {
        if (word.size() < 2 || word.front() != '"' || word.back() != '"')
            Fail("expected a quoted text");
        std::string text;
        // Stops before the closing quote.
        for (size_t i = 1; i + 1 < word.size(); ++i) {
            char c = word[i];
            if (c != '\\') {
                text += c;
                continue;
            }
            // There is a character after the backslash, because Words stepped over the two as a
            // pair and found the closing quote beyond them.
            char next = word[++i];
            switch (next) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            default: Fail(std::string("unknown escape \\") + next + " (write a backslash as \\\\)");
            }
        }
        return text;
    }

    // Reads a word such as 1,2,0,15 into four numbers. No blanks may stand in it, or Words would
    // have split it.
    void Version(const std::string& word, uint16_t out[4]) const {
        size_t pos = 0;
        for (int i = 0; i < 4; ++i) {
            size_t start = pos;
            uint32_t value = 0;
            // Reading stops as soon as the value passes 65535, so it reaches 655359 at most and
            // cannot overflow. The check below then refuses it.
            while (pos < word.size() && word[pos] >= '0' && word[pos] <= '9' && value <= 0xFFFF)
                value = value * 10 + static_cast<uint32_t>(word[pos++] - '0');
            // The last part also steps over the comma, for the first three numbers only. Whatever
            // follows the fourth is caught after the loop.
            if (pos == start || value > 0xFFFF || (i < 3 && (pos >= word.size() || word[pos++] != ',')))
                Fail("a version is four numbers of 0 to 65535 joined by ','");
            out[i] = static_cast<uint16_t>(value);
        }
        if (pos != word.size())
            Fail("a version is four numbers of 0 to 65535 joined by ','");
    }

    void ParseStrings(ResourceSet& set) {
        std::string line;
        while (NextLine(&line)) {
            // Compared with the whole line, so a text that merely contains END does not close the
            // block.
            if (line == "END")
                return;
            std::vector<std::string> words = Words(line);
            if (words.size() != 2)
                Fail("a string is an id and a quoted text");
            UINT id = Id(words[0]);
            // emplace keeps an entry that is already there and reports false, which is how a
            // repeated id is found. The other blocks use the same test.
            if (!set.strings.emplace(id, Text(words[1])).second)
                Fail("string " + words[0] + " is given twice");
        }
        Fail("STRINGTABLE without END");
    }

    void ParseData(ResourceSet& set, std::string name) {
        // Stored in capitals because FindNamed capitalises the name it is asked for.
        name = UpperCase(name);
        std::vector<uint8_t> bytes;
        std::string line;
        while (NextLine(&line)) {
            if (line == "END") {
                if (!set.data.emplace(name, std::move(bytes)).second)
                    Fail("data " + name + " is given twice");
                return;
            }
            std::vector<std::string> words = Words(line);
            if (words.size() != 1)
                Fail("a data line is one quoted text");
            const std::string text = Text(words[0]);
            // Lines are joined with nothing between and no zero at the end: "ab" and then "cd"
            // give four bytes. A line break in the data must be written as \n. A block without
            // lines gives an entry of no bytes.
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        Fail("RCDATA without END");
    }

    static bool IsFileKind(const std::string& word) {
        return word == "ICON" || word == "BITMAP" || word == "CURSOR" || word == "WAVE" || word == "RCDATA";
    }

    static bool StartsWith(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
        // The length is tested first, so a file shorter than the mark answers false and is not
        // read past its end.
        return bytes.size() >= at + text.size() &&
               std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // KIND <id or name> "<file>": the named file's bytes, checked to be of their kind.
    void AddFile(ResourceSet& set, const std::vector<std::string>& words) {
        const std::string& kind = words[0];
        const std::string file = Text(words[2]);
        // File names must match exactly, case included, unlike the names of data and bitmaps.
        auto found = std::find_if(mFiles.begin(), mFiles.end(), [&](const ResourceFile& f) { return f.name == file; });
        if (found == mFiles.end())
            Fail("the file \"" + file + "\" was not compiled in with the script");
        const std::span<const uint8_t> bytes = found->bytes;
        // The set owns its bytes, so the file list may go once parsing is done.
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        // Stores the bytes under a numeric id. It moves `copy` away, so it can be called once per
        // entry; each branch below does so at most once.
        auto add = [&](std::map<UINT, std::vector<uint8_t>>& into, bool ofItsKind, const char* what) {
            if (!ofItsKind)
                Fail(file + " is not " + what);
            if (!into.emplace(Id(words[1]), std::move(copy)).second)
                Fail(kind + " " + words[1] + " is given twice");
        };
        // A BITMAP word made only of digits is an id, anything else a name, and the two go to
        // separate maps. 70000 is therefore refused as an id out of range, not taken as a name.
        if (kind == "BITMAP" && !IsNumber(words[1])) {
            if (!StartsWith(bytes, 0, "BM"))
                Fail(file + " is not a BMP file");
            if (!set.namedBitmaps.emplace(UpperCase(words[1]), std::move(copy)).second)
                Fail("BITMAP " + words[1] + " is given twice");
        } else if (kind == "BITMAP") {
            add(set.bitmaps, StartsWith(bytes, 0, "BM"), "a BMP file");
        } else if (kind == "WAVE") {
            // Bytes 4 to 7 of a RIFF file hold its length, so the form name is looked for at 8.
            add(set.waves, StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE"), "a RIFF WAVE file");
        } else if (kind == "CURSOR") {
            // The length is given because the mark starts with a zero byte, at which a plain C
            // string would end.
            const bool cur = StartsWith(bytes, 0, std::string_view("\0\0\2\0", 4));
            // Still cursors and animated ones are both accepted, by their opening bytes alone.
            // Icons, in contrast, are decoded at once and kept as pixels.
            add(set.cursors, cur || (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "ACON")), "a cursor file");
        } else if (kind == "ICON") {
            const UINT id = Id(words[1]);
            IconImage icon;
            int hotX = 0, hotY = 0;
            bool decoded = false;
            try {
                // The mark is tested first because DecodeIconFile would accept a cursor as well.
                decoded = StartsWith(bytes, 0, std::string_view("\0\0\1\0", 4)) &&
                          DecodeIconFile(ByteReader(bytes, file), &icon, &hotX, &hotY);
            } catch (const CFileException&) {
                decoded = false; // cut short
            }
            if (!decoded)
                Fail(file + " is not an icon file this program can show");
            if (!set.icons.emplace(id, std::move(icon)).second)
                Fail("icon " + words[1] + " is given twice");
        } else {
            // RCDATA takes any content, and an all-digit word is still a name here. The entry
            // shares its map with RCDATA blocks, so a name used by both is found as a duplicate.
            const std::string name = UpperCase(words[1]);
            if (!set.data.emplace(name, std::move(copy)).second)
                Fail("data " + name + " is given twice");
        }
    }

    void ParseIcon(ResourceSet& set, UINT id) {
        // A COLOR line must come before the rows that use it. Pixels are stored as colours, not
        // characters, so giving a character again changes only the rows after it.
        std::map<char, uint32_t> colours;
        IconImage icon;
        std::string line;
        while (NextLine(&line)) {
            if (line == "END") {
                if (icon.height == 0)
                    Fail("an icon without rows");
                if (!set.icons.emplace(id, std::move(icon)).second)
                    Fail("icon " + std::to_string(id) + " is given twice");
                return;
            }
            std::vector<std::string> words = Words(line);
            if (words[0] == "COLOR" && words.size() == 3 && words[1].size() == 1) {
                // "none" leaves this 0, a fully transparent pixel.
                uint32_t argb = 0;
                if (words[2] != "none") {
                    if (words[2].size() != 6 || !std::all_of(words[2].begin(), words[2].end(),
                                                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                        Fail("a colour is six hex digits or none");
                    // Six digits give red, green and blue, made opaque: FF8000 becomes 0xFFFF8000.
                    argb = 0xFF000000u | static_cast<uint32_t>(std::stoul(words[2], nullptr, 16));
                }
                colours[words[1][0]] = argb;
            } else if (words[0] == "ROW" && words.size() == 2) {
                const std::string& row = words[1];
                // The first row sets the width for the whole icon.
                if (icon.height == 0)
                    icon.width = static_cast<int>(row.size());
                // The height is tested before the row is added, so the 256th row is accepted and
                // the 257th refused.
                if (static_cast<int>(row.size()) != icon.width || icon.width > 256 || icon.height >= 256)
                    Fail("icon rows are all as long as the first, at most 256 by 256");
                for (char c : row) {
                    auto it = colours.find(c);
                    if (it == colours.end())
                        Fail(std::string("no COLOR for '") + c + "'");
                    icon.argb.push_back(it->second);
                }
                ++icon.height;
            } else {
                Fail("an icon holds COLOR <char> <RRGGBB|none> and ROW <pixels> lines");
            }
        }
        Fail("ICON without END");
    }

    // A whole number (decimal, or hex after 0x) within [low, high].
    long long Number(const std::string& word, long long low, long long high, const char* what) const {
        // More than two characters are required, so a bare 0x is not taken for a hex number. A
        // minus sign is accepted for decimal only.
        bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        size_t start = hex ? 2 : (word.size() > 1 && word[0] == '-' ? 1 : 0);
        // Limiting the digits, 8 in hex and 10 in decimal, keeps the value within long long, so
        // stoll cannot throw. The caller's range is checked afterwards.
        bool digits = start < word.size() && word.size() - start <= (hex ? 8u : 10u);
        for (size_t i = start; digits && i < word.size(); ++i)
            digits = hex ? std::isxdigit(static_cast<unsigned char>(word[i])) != 0 : (word[i] >= '0' && word[i] <= '9');
        if (!digits)
            Fail(std::string("expected a number for ") + what);
        long long value = std::stoll(word, nullptr, hex ? 16 : 10);
        if (value < low || value > high)
            Fail(std::string(what) + " out of range");
        return value;
    }

    // Reads the four words from `first` on; the caller has already checked that they exist.
    // Positions may be negative, sizes may not.
    void Rect(const std::vector<std::string>& words, size_t first, int* x, int* y, int* cx, int* cy) const {
        *x = static_cast<int>(Number(words[first], -32768, 32767, "x"));
        *y = static_cast<int>(Number(words[first + 1], -32768, 32767, "y"));
        *cx = static_cast<int>(Number(words[first + 2], 0, 32767, "a width"));
        *cy = static_cast<int>(Number(words[first + 3], 0, 32767, "a height"));
    }

    // Lines may come in any order. A repeated setting replaces the earlier one, while CONTROL
    // lines add up in script order.
    void ParseDialog(ResourceSet& set, UINT id) {
        DialogTemplate dialog;
        // Holds until a STYLE line is met, which replaces the whole value and does not add to it.
        dialog.style = 0x80000000u | 0x00C00000u | 0x00080000u; // WS_POPUP | WS_CAPTION | WS_SYSMENU
        // RECT is the one line a dialog must have; the others may be left out.
        bool hasRect = false;
        std::string line;
        while (NextLine(&line)) {
            std::vector<std::string> words = Words(line);
            if (line == "END") {
                if (!hasRect)
                    Fail("a dialog without RECT");
                if (!set.dialogs.emplace(id, std::move(dialog)).second)
                    Fail("dialog " + std::to_string(id) + " is given twice");
                return;
            }
            if (words[0] == "RECT" && words.size() == 5) {
                Rect(words, 1, &dialog.x, &dialog.y, &dialog.cx, &dialog.cy);
                hasRect = true;
            } else if (words[0] == "STYLE" && words.size() == 2) {
                // The range runs to 0xFFFFFFFF because styles use the top bit, as the default
                // above does. Number answers long long so that this fits.
                dialog.style = static_cast<DWORD>(Number(words[1], 0, 0xFFFFFFFFLL, "a style"));
            } else if (words[0] == "CAPTION" && words.size() == 2) {
                dialog.caption = Text(words[1]);
            } else if (words[0] == "FONT" && words.size() == 3) {
                dialog.pointSize = static_cast<int>(Number(words[1], 1, 72, "a point size"));
                dialog.faceName = Text(words[2]);
            } else if (words[0] == "MENU" && words.size() == 2) {
                // Not looked up in the set here, so the menu may stand later in the script.
                dialog.menu = Id(words[1]);
            } else if (words[0] == "CONTROL" && words.size() == 9) {
                DialogControl control;
                // The class name is a plain word without quotes and is not checked here.
                control.className = words[1];
                control.id = static_cast<int>(Number(words[2], -1, 0xFFFF, "a control id"));
                control.text = Text(words[3]);
                control.style = static_cast<DWORD>(Number(words[4], 0, 0xFFFFFFFFLL, "a style"));
                Rect(words, 5, &control.x, &control.y, &control.cx, &control.cy);
                dialog.controls.push_back(std::move(control));
            } else {
                Fail("a dialog holds RECT x y cx cy, STYLE, CAPTION \"text\", FONT size \"face\", MENU id and "
                     "CONTROL class id \"text\" style x y cx cy lines");
            }
        }
        Fail("DIALOG without END");
    }

    // Items up to the END that closes the menu or popup.
    std::vector<MenuItemTemplate> ParseMenuItems(int depth) {
        // Nested popups are read by recursion: the inner call uses up the popup's END, and the
        // outer one goes on with the line after it.
        std::vector<MenuItemTemplate> items;
        std::string line;
        while (NextLine(&line)) {
            if (line == "END")
                return items;
            std::vector<std::string> words = Words(line);
            MenuItemTemplate item;
            // 0 means that no options may follow, as for a separator; the option loop tests for
            // it.
            size_t flagsFrom = 0;
            if (words[0] == "MENUITEM" && words.size() == 2 && words[1] == "SEPARATOR") {
                item.flags = kMenuItemSeparator;
            } else if (words[0] == "MENUITEM" && words.size() >= 3) {
                item.text = Text(words[1]);
                item.id = Id(words[2]);
                flagsFrom = 3;
            } else if (words[0] == "POPUP" && words.size() >= 2) {
                item.text = Text(words[1]);
                item.flags = kMenuItemPopup;
                flagsFrom = 2;
            } else {
                Fail("a menu holds MENUITEM \"text\" id [GRAYED] [DISABLED] [CHECKED], MENUITEM SEPARATOR and "
                     "POPUP \"text\" [GRAYED] [DISABLED] ... END");
            }
            for (size_t i = flagsFrom; flagsFrom && i < words.size(); ++i) {
                if (words[i] == "GRAYED")
                    item.flags |= kMenuItemGrayed;
                else if (words[i] == "DISABLED")
                    item.flags |= kMenuItemDisabled;
                else if (words[i] == "CHECKED" && !(item.flags & kMenuItemPopup))
                    item.flags |= kMenuItemChecked;
                else
                    Fail("unknown menu item option " + words[i]);
            }
            if (item.flags & kMenuItemPopup) {
                // The menu's own items have depth 0, so popups may nest eight deep and a ninth is
                // refused. This also bounds the recursion.
                if (depth >= 8)
                    Fail("popups nested deeper than 8");
                item.items = ParseMenuItems(depth + 1);
            }
            items.push_back(std::move(item));
        }
        Fail("MENU or POPUP without END");
    }

    void ParseMenu(ResourceSet& set, UINT id) {
        // The id is tested for a duplicate only after the whole menu has been read, so that error
        // names the line of the closing END.
        std::vector<MenuItemTemplate> items = ParseMenuItems(0);
        if (!set.menus.emplace(id, std::move(items)).second)
            Fail("menu " + std::to_string(id) + " is given twice");
    }

    void ParseAccelerators(ResourceSet& set, UINT id) {
        std::vector<AcceleratorEntry> table;
        std::string line;
        while (NextLine(&line)) {
            if (line == "END") {
                if (!set.accelerators.emplace(id, std::move(table)).second)
                    Fail("accelerator table " + std::to_string(id) + " is given twice");
                return;
            }
            std::vector<std::string> words = Words(line);
            if (words.size() != 2)
                Fail("an accelerator is a command id and a key such as Ctrl+Shift+F5");
            AcceleratorEntry entry;
            // The cast loses nothing, as Id has limited the value to 65535.
            entry.command = static_cast<uint16_t>(Id(words[0]));
            if (!ParseAcceleratorKey(words[1], &entry.modifiers, &entry.key))
                Fail("unknown accelerator key " + words[1]);
            for (const AcceleratorEntry& other : table) {
                // The parsed keys are compared, not their spelling: Ctrl+Shift+A and shift+ctrl+a
                // clash. One command may have several keys.
                if (other.key == entry.key && other.modifiers == entry.modifiers)
                    Fail("accelerator key " + words[1] + " is given twice");
            }
            table.push_back(entry);
        }
        Fail("ACCELERATORS without END");
    }

    void ParseVersion(ResourceSet& set) {
        // A set has one version block, so a flag takes the place of an id.
        if (set.hasVersion)
            Fail("a second VERSIONINFO");
        // ProgramVersion goes by this flag, so even an empty block counts as a version.
        set.hasVersion = true;
        std::string line;
        while (NextLine(&line)) {
            if (line == "END")
                return;
            // Values are kept in script order under the name as written; only the text after it
            // passes through Text.
            std::vector<std::string> words = Words(line);
            if (words[0] == "FILEVERSION" && words.size() == 2)
                Version(words[1], set.version.fileVersion);
            else if (words[0] == "PRODUCTVERSION" && words.size() == 2)
                Version(words[1], set.version.productVersion);
            else if (words[0] == "VALUE" && words.size() == 3)
                set.version.values.emplace_back(words[1], Text(words[2]));
            else
                Fail("a version block holds FILEVERSION, PRODUCTVERSION and VALUE lines");
        }
        Fail("VERSIONINFO without END");
    }

    std::string_view mText;
    std::string mName;
    std::span<const ResourceFile> mFiles;
    // The first byte not yet read.
    size_t mPos = 0;
    // The number of the last line read, 0 before the first.
    int mLine = 0;
};

// The one place where the current set is kept, returned by reference so that the setter can change
// it. Only the pointer is held: the set must stay alive while it is current.
const ResourceSet*& Slot() {
    static const ResourceSet* resources = nullptr;
    return resources;
}

} // namespace

// The modifiers and key are written only on success, so a false answer leaves the caller's values
// alone.
bool ParseAcceleratorKey(std::string_view text, uint8_t* modifiers, uint16_t* key) {
    // Windows virtual-key codes by name, in capitals because the text is capitalised before the
    // search.
    static const std::map<std::string, uint16_t> kNamed = {{"ESC", 0x1B},  {"ENTER", 0x0D},  {"TAB", 0x09},      {"SPACE", 0x20},
                                                           {"BACK", 0x08}, {"INSERT", 0x2D}, {"DELETE", 0x2E},   {"HOME", 0x24},
                                                           {"END", 0x23},  {"PAGEUP", 0x21}, {"PAGEDOWN", 0x22}, {"LEFT", 0x25},
                                                           {"UP", 0x26},   {"RIGHT", 0x27},  {"DOWN", 0x28}};
    uint8_t mods = 0;
    std::string rest(text);
    for (;;) {
        const size_t plus = rest.find('+');
        // A plus at the very end is left in the rest, where it matches no key: Ctrl+ and Ctrl++
        // are both refused.
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string word = UpperCase(rest.substr(0, plus));
        const uint8_t bit = word == "CTRL" ? kAccelControl : word == "ALT" ? kAccelAlt : word == "SHIFT" ? kAccelShift : 0;
        // Refuses unknown and repeated modifiers, so Ctrl+Ctrl+A fails. A leading plus gives an
        // empty word and fails the same way.
        if (!bit || (mods & bit))
            return false;
        mods |= bit;
        rest = rest.substr(plus + 1);
    }
    rest = UpperCase(rest);
    uint16_t vk = 0;
    // The key codes of letters and digits equal their ASCII characters, so `a`, once capitalised,
    // gives 0x41.
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
        vk = static_cast<uint16_t>(rest[0]);
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' &&
               std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // At most two digits get here, so stoi cannot overflow. F5 gives 0x70 + 5 - 1 = 0x74; F0
        // and F13 are refused.
        const int n = std::stoi(rest.substr(1));
        if (n < 1 || n > 12)
            return false;
        vk = static_cast<uint16_t>(0x70 + n - 1);
    } else if (auto it = kNamed.find(rest); it != kNamed.end()) {
        vk = it->second;
    } else {
        return false;
    }
    *modifiers = mods;
    *key = vk;
    return true;
}

// Stops with an exception at the first mistake, naming `name` and the line.
ResourceSet ParseResourceScript(std::string_view text, const std::string& name, std::span<const ResourceFile> files) {
    return ScriptParser(text, name, files).Parse();
}

// Answers the set that was current, so that a caller can put it back later. Null is allowed and
// leaves the program without resources.
const ResourceSet* SetProgramResources(const ResourceSet* resources) {
    const ResourceSet* previous = Slot();
    Slot() = resources;
    return previous;
}

const ResourceSet* ProgramResources() { return Slot(); }

// `text` may be null when only the presence of the string matters. It is left alone when the
// string is not found.
bool FindResourceString(UINT id, std::string* text) {
    const ResourceSet* set = Slot();
    if (!set)
        return false;
    auto it = set->strings.find(id);
    if (it == set->strings.end())
        return false;
    if (text)
        *text = it->second;
    return true;
}

// The answer points into the current set and is not a copy, so it lasts no longer than that set.
// The same holds for the other look-ups that answer pointers.
const IconImage* FindIcon(UINT id) {
    const ResourceSet* set = Slot();
    if (!set)
        return nullptr;
    auto it = set->icons.find(id);
    return it == set->icons.end() ? nullptr : &it->second;
}

namespace {

// The member pointer picks which of the set's maps to search, so bitmaps, cursors and waves share
// one look-up.
const std::vector<uint8_t>* FindFile(std::map<UINT, std::vector<uint8_t>> ResourceSet::*kind, UINT id) {
    const ResourceSet* set = Slot();
    if (!set)
        return nullptr;
    auto it = (set->*kind).find(id);
    return it == (set->*kind).end() ? nullptr : &it->second;
}

} // namespace

const std::vector<uint8_t>* FindBitmapResource(UINT id) { return FindFile(&ResourceSet::bitmaps, id); }
const std::vector<uint8_t>* FindCursorResource(UINT id) { return FindFile(&ResourceSet::cursors, id); }
const std::vector<uint8_t>* FindWaveResource(UINT id) { return FindFile(&ResourceSet::waves, id); }

namespace {

const std::vector<uint8_t>* FindNamed(std::map<std::string, std::vector<uint8_t>> ResourceSet::*kind, const std::string& name) {
    const ResourceSet* set = Slot();
    if (!set)
        return nullptr;
    // Capitalised as the parser did when storing, so "logo" finds LOGO.
    auto it = (set->*kind).find(UpperCase(name));
    return it == (set->*kind).end() ? nullptr : &it->second;
}

} // namespace

// Searches the named bitmaps only. The parser files a bitmap given by number under its id, so
// asking for it here as "12" would not find it.
const std::vector<uint8_t>* FindBitmapResource(std::string name) { return FindNamed(&ResourceSet::namedBitmaps, name); }

const std::vector<uint8_t>* FindResourceData(std::string name) { return FindNamed(&ResourceSet::data, name); }

// Null both without a current set and with a set that has no version block.
const VersionBlock* ProgramVersion() {
    const ResourceSet* set = Slot();
    return set && set->hasVersion ? &set->version : nullptr;
}

namespace {
// Kept apart from the program's set, so these templates stay when the set is changed. The map is
// built on first use, so registering works even while other static objects are being set up.
std::map<UINT, DialogTemplate>& LayerDialogTemplates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}
} // namespace

// Registering an id again overwrites the entry in place; pointers already given out stay valid and
// show the new template.
void RegisterLayerDialogTemplate(UINT id, const DialogTemplate& dialogTemplate) { LayerDialogTemplates()[id] = dialogTemplate; }

const DialogTemplate* FindDialogTemplate(UINT id) {
    // The program's own dialog is looked for first, so a program can replace one of the layer's by
    // using its id.
    if (const ResourceSet* set = Slot()) {
        auto it = set->dialogs.find(id);
        if (it != set->dialogs.end())
            return &it->second;
    }
    auto it = LayerDialogTemplates().find(id);
    return it == LayerDialogTemplates().end() ? nullptr : &it->second;
}

// Unlike dialogs, menus have no second place to look: without a current set there are none.
const std::vector<MenuItemTemplate>* FindMenuTemplate(UINT id) {
    const ResourceSet* set = Slot();
    if (!set)
        return nullptr;
    auto it = set->menus.find(id);
    return it == set->menus.end() ? nullptr : &it->second;
}

const std::vector<AcceleratorEntry>* FindAcceleratorTable(UINT id) {
    const ResourceSet* set = Slot();
    if (!set)
        return nullptr;
    auto it = set->accelerators.find(id);
    return it == set->accelerators.end() ? nullptr : &it->second;
}

} // namespace platform

// Answers the number of characters copied, without the closing zero. An empty string and a missing
// one both give 0.
int LoadString(void* /*instance*/, UINT id, char* buffer, int bufferSize) {
    std::string text;
    // Must come first: the code below writes at least one byte and subtracts 1 from the size.
    if (!buffer || bufferSize <= 0)
        return 0;
    if (!platform::FindResourceString(id, &text)) {
        // A missing string still leaves a valid empty text in the buffer.
        buffer[0] = '\0';
        return 0;
    }
    // Keeps one byte for the closing zero and cuts a longer text: with a buffer of 5, "Welcome"
    // becomes "Welc" and 4 is answered.
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
