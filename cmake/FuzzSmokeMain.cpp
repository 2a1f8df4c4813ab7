// A stand-in for libFuzzer's driver in builds without it: runs the target over each seed file named
// on the command line, then over deterministic mutations of each (truncations, changed bytes,
// inserted and removed runs). A crash, sanitizer report or escaped exception fails the run.
//   FuzzTarget [--seed=N] [--mutations=N] SEED_FILE...

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Feeds a fuzz target with inputs derived from seed files, all in one process. main reads a file
// with ReadSeed, then passes the whole file, its prefixes and copies altered by Mutate to the
// target through Run. Next draws the random choices from gState, which main mixes with --seed
// before the first mutation, so the same binary, arguments and files replay the same inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

uint64_t gState = 0x9E3779B97F4A7C15u;

// Xorshift generator: the state must not be zero, because zero maps to itself.
uint32_t Next() {
    gState ^= gState << 13;
    gState ^= gState >> 7;
    gState ^= gState << 17;
    return static_cast<uint32_t>(gState >> 16);
}

std::vector<uint8_t> ReadSeed(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "fuzz smoke: cannot read seed %s\n", path);
        std::exit(2);
    }
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

void Run(const std::vector<uint8_t>& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

// Takes the bytes by value, so the caller's seed stays untouched while the edits build on each
// other.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes) {
    static const uint8_t kInteresting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x20, 0x3F, 0x40};
    int edits = 1 + Next() % 4;
    for (int e = 0; e < edits; ++e) {
        // Position 0 for an empty input avoids a modulo by zero; only the insert case can make
        // such an input grow.
        size_t at = bytes.empty() ? 0 : Next() % bytes.size();
        switch (Next() % 5) {
        case 0:
            if (!bytes.empty())
                bytes[at] ^= static_cast<uint8_t>(1u << (Next() % 8));
            break;
        case 1:
            if (!bytes.empty())
                bytes[at] = kInteresting[Next() % sizeof kInteresting];
            break;
        case 2: bytes.insert(bytes.begin() + at, 1 + Next() % 16, static_cast<uint8_t>(Next())); break;
        case 3:
            if (!bytes.empty())
                bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 1 + Next() % 16));
            break;
        default: bytes.resize(at); break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    // The weak symbol's address is null when the target defines no initializer. It runs before the
    // options are read because it may change argc and argv.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    unsigned long seed = 1;
    long mutations = 2000;
    std::vector<const char*> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = std::strtoul(argv[i] + 7, nullptr, 10);
        else if (std::strncmp(argv[i], "--mutations=", 12) == 0)
            mutations = std::strtol(argv[i] + 12, nullptr, 10);
        else
            seeds.push_back(argv[i]);
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz smoke: no seed files given\n");
        return 2;
    }
    gState ^= seed * 0x2545F4914F6CDD1Du;
    std::printf("fuzz smoke: seed %lu, %ld mutations of each of %zu seeds\n", seed, mutations, seeds.size());
    for (const char* path : seeds) {
        const std::vector<uint8_t> original = ReadSeed(path);
        Run(original);
        // Large seeds are cut in steps to bound the work: 1000 bytes give a step of 16 and 63
        // prefixes, starting with the empty one.
        for (size_t cut = 0; cut < original.size(); cut += 1 + original.size() / 64)
            Run(std::vector<uint8_t>(original.begin(), original.begin() + cut));
        // The generator is not reset between files, so a file's mutations also depend on the files
        // before it.
        for (long m = 0; m < mutations; ++m)
            Run(Mutate(original));
    }
    std::printf("fuzz smoke: no finding\n");
    return 0;
}
