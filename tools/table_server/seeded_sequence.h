// The table's dice: a small deterministic generator and the pair sequence
// it deals, the same on every platform.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"

// xorshift32.
class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t Next();
    // 0 .. n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state;
};

// A pair sequence: normal gems, crash gems one in five, a diamond now and then.
std::array<std::uint8_t, PairSequenceSize> SeededPairSequence(std::uint32_t seed);
