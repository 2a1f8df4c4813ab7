// elfpack: writes an "ELF " resource library file.
//
//   elfpack [--version MAJOR.MINOR] [--little-endian] OUTPUT TYPE ID FILE [TYPE ID FILE]...
//   elfpack [--version MAJOR.MINOR] [--little-endian] OUTPUT --list LISTFILE
//
// TYPE is one to four characters, padded with spaces ("IMG" is 'IMG '). A list file holds one
// "TYPE ID FILE" per line (see ParseElfPackList); its files are relative to the list's folder.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/ElfWriter.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

namespace {

// Builds a resource library from the command line. Leading options set up the writer, then the
// resources come from a list file or from triples rewritten as list text, so both routes go
// through ParseElfPackList and end as the same kind of items. The output is written last, so a
// usage error or an exception while parsing or adding ends the run before WriteFile. The exit
// status is 2 for a usage error, 1 for a caught exception and 0 on success.
int Usage(const char* why) {
    std::fprintf(stderr, "elfpack: %s\n", why);
    std::fprintf(stderr, "usage: elfpack [--version MAJOR.MINOR] [--little-endian] OUTPUT TYPE ID FILE...\n"
                         "       elfpack [--version MAJOR.MINOR] [--little-endian] OUTPUT --list LISTFILE\n");
    return 2;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TElfWriter writer;
    size_t i = 0;
    try {
        // rfind from position 0 tests for a prefix only. The loop ends at the first argument that
        // is not an option, so options count only before OUTPUT.
        for (; i < args.size() && args[i].rfind("--", 0) == 0 && args[i] != "--list"; ++i) {
            if (args[i] == "--little-endian") {
                writer.SetBigEndian(false);
            } else if (args[i] == "--version" && i + 1 < args.size()) {
                unsigned major = 0, minor = 0;
                char tail = 0;
                // The trailing %c catches leftovers: "1.2" converts two fields and passes, "1.2x"
                // converts three and "1." only one, so both are refused.
                if (std::sscanf(args[i + 1].c_str(), "%u.%u%c", &major, &minor, &tail) != 2 || major > 255 || minor > 255)
                    return Usage("--version takes MAJOR.MINOR, each 0 to 255");
                writer.SetVersion(uint8_t(major), uint8_t(minor));
                // Steps over the value; the loop's own increment steps over the option.
                ++i;
            } else if (args[i] == "--version") {
                return Usage("--version needs a value");
            } else {
                return Usage(("unknown option " + args[i]).c_str());
            }
        }
        if (i >= args.size())
            return Usage("no output file given");
        const std::string output = args[i++];

        std::vector<TElfPackItem> items;
        if (i < args.size() && args[i] == "--list") {
            if (i + 2 != args.size())
                return Usage("--list takes one list file and nothing after it");
            const std::string listPath = args[i + 1];
            const std::vector<uint8_t> bytes = platform::ReadHostFile(listPath);
            items = ParseElfPackList(std::string(bytes.begin(), bytes.end()), FolderOf(listPath));
        } else {
            if (i == args.size())
                return Usage("no resources given (TYPE ID FILE, or --list LISTFILE)");
            // i is already past OUTPUT, so only the resource arguments are counted.
            if ((args.size() - i) % 3 != 0)
                return Usage("resources come in threes: TYPE ID FILE");
            std::string list;
            // The arguments IMG 5 a.img become the list line 'IMG' 5 a.img.
            for (; i < args.size(); i += 3)
                list += "'" + args[i] + "' " + args[i + 1] + " " + args[i + 2] + "\n";
            items = ParseElfPackList(list, "");
        }
        AddElfPackItems(writer, items);
        writer.WriteFile(output);
        std::printf("elfpack: %zu resources written to %s\n", writer.Count(), output.c_str());
        return 0;
    } catch (const CFileException& e) {
        std::fprintf(stderr, "elfpack: cannot read or write %s (%s)\n", e.m_strFileName.c_str(), e.what());
    } catch (const CException& e) {
        std::fprintf(stderr, "elfpack: %s\n", e.what());
    }
    // Reached only after a handler has printed its message, since every path through the try block
    // returns.
    return 1;
}
