#include "engine/foundation/Random.h"

#include "engine/foundation/RangeException.h"
#include "platform/base/Clock.h"

#include <cmath>
#include <string>

namespace {

constexpr uint32_t kMask31 = 0x7FFFFFFF;

// Words 1..55 of the subtractive generator; word 0 holds -1 for good and marks the end of a pass.
int32_t gTable[56] = {-1};
int gReadPosition = 0;

uint32_t gBitState = 0;

// Minimal-standard generator with its shuffle table.
constexpr int32_t kShuffleSize = 32;
int32_t gSeed = -1;
int32_t gLastOutput = 0;
int32_t gShuffle[kShuffleSize];

int32_t RefreshTable() {
    for (int i = 1; i <= 24; ++i)
        gTable[i] = int32_t((uint32_t(gTable[i]) - uint32_t(gTable[i + 31])) & kMask31);
    for (int i = 25; i <= 55; ++i)
        gTable[i] = int32_t((uint32_t(gTable[i]) - uint32_t(gTable[i - 24])) & kMask31);
    gReadPosition = 54;
    return gTable[55];
}

uint32_t SeedTable(uint32_t seed) {
    uint32_t s = seed & kMask31;
    gTable[55] = int32_t(s);
    uint32_t j = s;
    uint32_t k = 1;
    int i = 21;
    do {
        gTable[i] = int32_t(k);
        uint32_t t = (s - k) & kMask31;
        j = (j >> 1) + ((j & 1) << 30);
        uint32_t nextK = (t - j) & kMask31;
        s = k;
        k = nextK;
        i = (i + 21) % 55;
    } while (i != 0);
    for (int pass = 0; pass < 5; ++pass)
        RefreshTable();
    return j ? j : 1;
}

uint32_t DrawBelow(uint32_t n) {
    const uint32_t limit = 0x80000000u - (0x80000000u % n);
    uint32_t value;
    do {
        int32_t word = gTable[gReadPosition];
        if (word < 0)
            word = RefreshTable();
        else
            --gReadPosition;
        value = uint32_t(word);
    } while (value >= limit);
    return value % n;
}

int32_t MinimalStandardStep(int32_t seed) {
    constexpr int32_t kMultiplier = 16807, kModulus = 2147483647, kQuotient = 127773, kRemainder = 2836;
    int32_t k = seed / kQuotient;
    seed = kMultiplier * (seed - k * kQuotient) - kRemainder * k;
    if (seed < 0)
        seed += kModulus;
    return seed;
}

// Seeds the subtractive generator before the application starts.
struct TClockSeeding {
    TClockSeeding() { RandomSeedFromClock(); }
} gClockSeeding;

} // namespace

void RandomSeedFromClock() { gBitState = SeedTable(GetTickCount()); }

void RandomSeedWith(uint32_t value) { gBitState = SeedTable(value); }

int32_t RandomBelow(int32_t n) {
    if (n < 1)
        throw XRangeException("RandomBelow: the range must hold at least one value, got n = " + std::to_string(n));
    return int32_t(DrawBelow(uint32_t(n)));
}

int32_t RandomBetween(int32_t lo, int32_t hi) {
    if (hi <= lo)
        throw XRangeException("RandomBetween: hi must exceed lo, got lo = " + std::to_string(lo) +
                              ", hi = " + std::to_string(hi));
    // The width is taken without sign so that a range wider than 2^31 - 1 cannot overflow.
    uint32_t width = uint32_t(hi) - uint32_t(lo);
    if (width > 0x7FFFFFFFu)
        throw XRangeException("RandomBetween: range wider than 2^31 - 1");
    return int32_t(uint32_t(lo) + DrawBelow(width));
}

int RandomBit() {
    if (gBitState & 0x20000u) {
        gBitState = ((gBitState ^ 0x13u) << 1) | 1u;
        return 1;
    }
    gBitState <<= 1;
    if (gBitState == 0)
        gBitState = 1;
    return 0;
}

uint32_t RandomBitState() { return gBitState; }

double UniformDeviate() {
    if (gSeed <= 0 || gLastOutput == 0) {
        gSeed = -gSeed < 1 ? 1 : -gSeed;
        for (int j = kShuffleSize + 7; j >= 0; --j) {
            gSeed = MinimalStandardStep(gSeed);
            if (j < kShuffleSize)
                gShuffle[j] = gSeed;
        }
        gLastOutput = gShuffle[0];
    }
    gSeed = MinimalStandardStep(gSeed);
    int j = gLastOutput / 67108864;
    gLastOutput = gShuffle[j];
    gShuffle[j] = gSeed;
    double result = gLastOutput * 4.656612875245797e-10;
    return result > 0.99999988 ? 0.99999988 : result;
}

void ResetUniformDeviate() {
    gSeed = -1;
    gLastOutput = 0;
}

double GaussianDensity(double x, double sigma) {
    constexpr double kE = 2.718281828459045;
    return std::pow(kE, -(x * x) / (2.0 * sigma * sigma)) * 0.398942280402 / sigma;
}

double GaussianDeviate(double sigma) {
    const double peak = GaussianDensity(0.0, sigma);
    const double edge = GaussianDensity(1.0, sigma);
    double r;
    do {
        double u = UniformDeviate();
        r = (peak - GaussianDensity(u, sigma)) / (peak - edge);
    } while (r < 0.5);
    return 2.0 * r - 1.0;
}

int32_t RoundedGaussian(double sigma, double scale) { return int32_t(GaussianDeviate(sigma) * scale + 0.5); }
