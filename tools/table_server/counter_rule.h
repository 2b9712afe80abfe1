// The server's answer to chain reports: cleared gems are owed to the
// opponent, and a player's debt is ordered as counter gems only in answer to
// that player's last report of a landing, one list to both clients.
#pragma once

#include <array>
#include <cstdint>

#include "engine/frames.h"
#include "tools/table_server/seeded_sequence.h"

struct CounterAnswer {
    WireFrame frame;
    bool toBoth = false; // a drop order goes to both clients
};

class CounterRule {
public:
    CounterRule(std::uint32_t seed, int maxCounterGems);
    void Reset();
    // A report of player `from` (0 or 1) whose seat is `seat`.
    CounterAnswer Answer(int from, std::uint8_t seat, const ChainReportFrame& report);

    int reports = 0;
    int counterOrders = 0;

private:
    SeededRandom random;
    int maxCounterGems;
    std::array<int, 2> owed{};
};
