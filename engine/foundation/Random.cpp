/*
 * Produces random numbers from three generators kept in one thread-local state. Integer draws go
 * through DrawBelow, which reads a word table that RefreshTable renews when it runs out; RandomBit
 * shifts its own register, and seeding sets both. UniformDeviate sets itself up on its first call
 * and feeds GaussianDeviate.
 */
#include "engine/foundation/Random.h"

#include "engine/foundation/RangeException.h"
#include "platform/base/Clock.h"

#include <cmath>
#include <string>

namespace {

constexpr uint32_t kMask31 = 0x7FFFFFFF;

// Each thread has its own generators (the computer players' worker draws from a copy of the main
// thread's).
thread_local TRandomState tState;

constexpr int32_t kShuffleSize = TRandomState::kShuffleSize;

// Subtracts from each word the one 24 places back in the sequence, modulo 2^31. The second loop
// needs the words the first has renewed, so their order is fixed. Word 55 is handed out at once;
// reading continues downward from 54.
int32_t RefreshTable() {
    for (int i = 1; i <= 24; ++i)
        tState.table[i] = int32_t((uint32_t(tState.table[i]) - uint32_t(tState.table[i + 31])) & kMask31);
    for (int i = 25; i <= 55; ++i)
        tState.table[i] = int32_t((uint32_t(tState.table[i]) - uint32_t(tState.table[i - 24])) & kMask31);
    tState.readPosition = 54;
    return tState.table[55];
}

uint32_t SeedTable(uint32_t seed) {
    uint32_t s = seed & kMask31;
    tState.table[55] = int32_t(s);
    uint32_t j = s;
    uint32_t k = 1;
    int i = 21;
    do {
        tState.table[i] = int32_t(k);
        uint32_t t = (s - k) & kMask31;
        j = (j >> 1) + ((j & 1) << 30);
        uint32_t nextK = (t - j) & kMask31;
        s = k;
        k = nextK;
        // 21 and 55 share no factor, so the slots 21, 42, 8 and so on cover 1 to 54 once each
        // before 0 ends the loop.
        i = (i + 21) % 55;
    } while (i != 0);
    for (int pass = 0; pass < 5; ++pass)
        RefreshTable();
    return j ? j : 1;
}

uint32_t DrawBelow(uint32_t n) {
    // For n = 10 the limit is 2147483640; the eight values above would favour remainders 0 to 7
    // and are redrawn. n must not be 0.
    const uint32_t limit = 0x80000000u - (0x80000000u % n);
    uint32_t value;
    do {
        int32_t word = tState.table[tState.readPosition];
        // Word 0 holds -1 and the masked words are never negative, so a negative word means the
        // table is used up.
        if (word < 0)
            word = RefreshTable();
        else
            --tState.readPosition;
        value = uint32_t(word);
    } while (value >= limit);
    return value % n;
}

// Computes seed * 16807 modulo 2^31 - 1 without overflowing 32 bits: 127773 gives 0 - 2836, then
// 2147480811. A seed of 0 would stay 0.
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

TRandomState SaveRandomState() { return tState; }

void RestoreRandomState(const TRandomState& state) { tState = state; }

void RandomSeedFromClock() { tState.bitState = SeedTable(GetTickCount()); }

void RandomSeedWith(uint32_t value) { tState.bitState = SeedTable(value); }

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
    // State 0x20000 becomes 0x40027, whose low 18 bits are 0x27.
    if (tState.bitState & 0x20000u) {
        tState.bitState = ((tState.bitState ^ 0x13u) << 1) | 1u;
        return 1;
    }
    tState.bitState <<= 1;
    // A zero state would yield 0 forever.
    if (tState.bitState == 0)
        tState.bitState = 1;
    return 0;
}

uint32_t RandomBitState() { return tState.bitState; }

double UniformDeviate() {
    if (tState.seed <= 0 || tState.lastOutput == 0) {
        tState.seed = -tState.seed < 1 ? 1 : -tState.seed;
        // The first eight outputs are dropped; the other 32 fill the shuffle table from the top
        // down.
        for (int j = kShuffleSize + 7; j >= 0; --j) {
            tState.seed = MinimalStandardStep(tState.seed);
            if (j < kShuffleSize)
                tState.shuffle[j] = tState.seed;
        }
        tState.lastOutput = tState.shuffle[0];
    }
    tState.seed = MinimalStandardStep(tState.seed);
    // Dividing by 2^26 turns a 31-bit output into an index from 0 to 31.
    int j = tState.lastOutput / 67108864;
    tState.lastOutput = tState.shuffle[j];
    tState.shuffle[j] = tState.seed;
    double result = tState.lastOutput * 4.656612875245797e-10;
    return result > 0.99999988 ? 0.99999988 : result;
}

void ResetUniformDeviate() {
    tState.seed = -1;
    // Zero makes the next UniformDeviate refill the whole shuffle table, so its old contents can
    // stay.
    tState.lastOutput = 0;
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
        // Scaled to run from 0 at u = 0 to 1 at u = 1. With sigma 1, u = 0.8 gives about 0.696,
        // returned as 0.392.
        r = (peak - GaussianDensity(u, sigma)) / (peak - edge);
    } while (r < 0.5);
    return 2.0 * r - 1.0;
}

int32_t RoundedGaussian(double sigma, double scale) { return int32_t(GaussianDeviate(sigma) * scale + 0.5); }
