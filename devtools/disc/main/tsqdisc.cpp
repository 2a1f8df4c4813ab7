// tsqdisc: builds the stand-in disc from the readable sources.
//
//   tsqdisc --source DISC_FOLDER --output DISC_OUT [--program PROGRAM_OUT] [--cache CACHE]
//           [--folders NAME,NAME...]
// The folders are read in the order given (default: shared, menu, program, setup, help, morris,
// gomoku, mancala).

#include "devtools/disc/DiscBuilder.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Leak checking (the asan build) leaves alone what the system's font and drawing libraries keep
// for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libfreetype.so\nleak:libpixman-1.so\n";
}

int main(int argc, char** argv) {
    disc::TBuildOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tsqdisc: %s needs a value\n", arg.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--source")
            options.sourceFolder = value;
        else if (arg == "--output")
            options.outputFolder = value;
        else if (arg == "--program")
            options.programFolder = value;
        else if (arg == "--cache")
            options.cacheFolder = value;
        else if (arg == "--folders") {
            options.folders.clear();
            for (size_t start = 0; start <= value.size();) {
                const size_t comma = std::min(value.find(',', start), value.size());
                options.folders.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else {
            std::fprintf(stderr, "tsqdisc: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.sourceFolder.empty() || options.outputFolder.empty()) {
        std::fprintf(stderr, "usage: tsqdisc --source DISC_FOLDER --output DISC_OUT [--program PROGRAM_OUT] [--cache CACHE] "
                             "[--folders NAME,NAME...]\n");
        return 2;
    }
    if (options.cacheFolder.empty())
        options.cacheFolder = options.outputFolder + "-cache";
    try {
        const uint32_t start = timeGetTime();
        const disc::TBuildReport report = disc::BuildDisc(options);
        const double seconds = double(timeGetTime() - start) / 1000.0;
        std::printf("tsqdisc: %zu resources, %zu disc files, %zu speech lines in %.1f s\n", report.resources, report.files,
                    report.speechLines, seconds);
        return 0;
    } catch (const CException& e) {
        std::fprintf(stderr, "tsqdisc: %s\n", e.what());
        return 1;
    }
}
