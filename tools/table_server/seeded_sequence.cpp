/*
 * Xorshift32 with shifts 13, 17 and 5; a nonzero state never becomes zero. Each pair-sequence byte
 * holds the kind in its high nibble and a colour from 1 to 4 in its low nibble. Even slots may be
 * a diamond with colour 0; otherwise one in five draws is a crash gem.
 */
#include "tools/table_server/seeded_sequence.h"

std::uint32_t SeededRandom::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::array<std::uint8_t, PairSequenceSize> SeededPairSequence(std::uint32_t seed) {
    SeededRandom r(seed);
    std::array<std::uint8_t, PairSequenceSize> seq{};
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const int colour = 1 + r.Below(4);
        const bool gemA = i % 2 == 0;
        if (gemA && r.Below(40) == 0)
            seq[i] = static_cast<std::uint8_t>(KindDiamond << 4);
        else if (r.Below(5) == 0)
            seq[i] = static_cast<std::uint8_t>((KindCrash << 4) | colour);
        else
            seq[i] = static_cast<std::uint8_t>((KindNormal << 4) | colour);
    }
    return seq;
}
