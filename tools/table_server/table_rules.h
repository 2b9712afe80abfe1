// What the test table answers to each frame of its two players: the relay of
// moves, next pairs and top-outs, the answers to chain reports, the incoming
// counts and the counter-gem orders. Knows nothing of the clients; the caller
// carries the frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/wire_frame.h"
#include "tools/table_server/seeded_sequence.h"

// When the table orders a player's counter gems.
enum class OrderRule {
    Last, // in answer to the player's last report of a landing
    Each, // in answer to any report of a landing, at random, in parts
    Air,  // as Each, and also while the player's pair is in the air
};

std::optional<OrderRule> ParseOrderRule(std::string_view name);

struct TableFrame {
    int to = 0; // player 0 or 1
    WireFrame frame;
};

class TableRules {
public:
    TableRules(std::array<std::uint8_t, 2> seats, std::uint32_t seed, OrderRule rule,
               int maxCounterGems);

    // The frames answering one frame of player `from`, in sending order.
    std::vector<TableFrame> OnClientFrame(int from, const WireFrame& frame);
    // The frames of an order of `gems` for player `to` (to both players).
    std::vector<TableFrame> Order(int to, const std::vector<std::uint8_t>& gems);
    // Whether the last moves of player `p` show its pair falling freely, so
    // an order now reaches its well and its mirror at the same point.
    bool PairInTheAir(int p) const { return inTheAir[Index(p)]; }

    int reports = 0;
    int counterOrders = 0;
    int incomingCounts = 0; // announcements of a count above 0
    int incomingEnds = 0;   // announcements that a count has ended
    std::array<bool, 2> toppedOut{};

private:
    static std::size_t Index(int p) { return static_cast<std::size_t>(p); }
    void AnswerReport(int from, const WireFrame& frame, std::vector<TableFrame>& out);
    void OrderOwed(int to, std::vector<TableFrame>& out);

    std::array<std::uint8_t, 2> seats;
    SeededRandom random;
    OrderRule rule;
    int maxCounterGems;
    std::array<int, 2> owed{};       // counter gems owed to each player
    std::array<bool, 2> announced{}; // an incoming count of the player is shown
    std::array<bool, 2> inTheAir{};
};
