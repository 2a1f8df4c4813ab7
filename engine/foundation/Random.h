#pragma once
// The engine's three sources of chance, each with state of the calling thread (every thread has
// its own; a worker that must draw what the main thread would have drawn starts from a copy of
// the main thread's state, see SaveRandomState):
// - a subtractive generator (55-word table) behind RandomBelow/RandomBetween, seeded from the
//   clock during static construction and again by RandomSeedWith;
// - an 18-bit shift register behind RandomBit, whose state every seeding of the first resets;
// - a minimal-standard generator with a shuffle table behind UniformDeviate and the shaped
//   deviates; it starts from the same fixed seed in every run, so the computer players repeat.

#include <cstdint>

// The whole state of the three generators of one thread.
struct TRandomState {
    static constexpr int kShuffleSize = 32;
    int32_t table[56] = {-1}; // words 1..55 of the subtractive generator; word 0 stays -1
    int readPosition = 0;
    uint32_t bitState = 0;
    int32_t seed = -1; // the minimal-standard generator and its shuffle table
    int32_t lastOutput = 0;
    int32_t shuffle[kShuffleSize] = {};
};
// The calling thread's state, and putting one in its place (a copy taken on another thread: the
// draws that follow are the ones that thread would have made next).
TRandomState SaveRandomState();
void RestoreRandomState(const TRandomState& state);

// Seeds the subtractive generator from GetTickCount() and resets the bit register.
void RandomSeedFromClock();
// Seeds the subtractive generator with `value` and resets the bit register.
void RandomSeedWith(uint32_t value);

// A uniform integer in 0 .. n-1 (biased draws rejected). Throws XRangeException when n < 1.
int32_t RandomBelow(int32_t n);
// lo + RandomBelow(hi - lo): a value in lo .. hi-1. Throws XRangeException unless hi > lo.
int32_t RandomBetween(int32_t lo, int32_t hi);
// 0 or 1 from the shift register over x^18 + x^5 + x^2 + x + 1.
int RandomBit();
// The bit register's current state (only bits 0..17 matter).
uint32_t RandomBitState();

// A double in (0, 1), never above 0.99999988.
double UniformDeviate();
// exp(-x^2 / (2 sigma^2)) * 0.398942280402 / sigma. sigma must not be 0.
double GaussianDensity(double x, double sigma);
// A shaped deviate in [0, 1): a small sigma pushes it towards 1, a large one spreads it.
double GaussianDeviate(double sigma);
// GaussianDeviate(sigma) * scale rounded to the nearest integer (truncating scale*r + 0.5).
int32_t RoundedGaussian(double sigma, double scale);

// Puts the minimal-standard generator back to its state at program start, so a test can check
// the stream every run begins with.
void ResetUniformDeviate();
