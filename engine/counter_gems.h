// Counter gems: the lists waiting to drop, the drop bookkeeping and the four
// rules that drop, count down and expire them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "engine/host.h"
#include "engine/wire_frame.h"

struct EngineState;
struct OtherEvent;

inline constexpr int CrystalQueueRoom = 100;
// A list of 100 would put its last entry on the event tag of the mirror.
inline constexpr int CrystalOrderLimit = 99;

// Counter gems waiting to drop on a well: entries colour x 16 + column.
struct CrystalQueue {
    std::uint8_t count = 0;
    std::array<std::uint8_t, CrystalQueueRoom> entries{};

    // Entry k, 1 to 100.
    std::uint8_t& Entry(int k) { return entries.at(static_cast<std::size_t>(k - 1)); }
    std::uint8_t Entry(int k) const { return entries.at(static_cast<std::size_t>(k - 1)); }

    bool operator==(const CrystalQueue&) const = default;
};

// By column 0 to 6 (0 unused): 1 once the drop has put a gem into the column.
using DropColumns = std::array<std::uint8_t, BoardCols + 1>;
// By row 0 to 15 and column 0 to 6: 1 at the lowest dropping gem of a column.
using DropMarks = std::array<std::array<std::uint8_t, BoardCols + 1>, BoardRows + 1>;

// ownDropState, otherDropState.
enum : std::int16_t {
    DropIdle = 0,
    DropPending = 1,
    DropFalling = 2,
    DropAppearing = 3,
};

inline constexpr int HeldDropRoom = 16;

// Own drop orders that wait for the drop before them, oldest first.
struct HeldDropOrders {
    std::uint8_t count = 0;
    std::array<CrystalQueue, HeldDropRoom> orders{};

    bool operator==(const HeldDropOrders&) const = default;
};

// Removes, from the end, the entries of every column beyond its empty cells.
void TrimCrystalQueue(const Board& board, CrystalQueue& list);

// Puts one gem into row 1 of each column that has an entry and gives every
// dropping stack its fall; DropFalling while a stack still falls, else
// DropAppearing (with the landing sound).
std::int16_t DropCounterGems(Board& board, CrystalQueue& list, DropColumns& columns,
                             DropMarks& marks, SoundPort& sound);

// Counts every counter gem down; 1 when one reached 0 in this call.
std::uint8_t CountDownCounters(Board& board);

// Turns every counter gem at 0 into a normal gem of its colour.
void ExpireCounters(Board& board);

// The drop count of an order as both wells read it: 0 to 99.
std::uint8_t DropOrderCount(std::uint8_t sent);

// The server's counter-gem order for this client (CmdAttack, SubCounterDrop).
// It becomes the pending list when no drop is pending, or replaces the
// pending list while the own pair is still in the air; once the landing is
// committed, or while a drop falls or appears, it waits its turn.
void TakeOwnDropOrder(EngineState& engine, const WireFrame& frame);

// Ends the own drop (DropAppearing to DropIdle, count hidden) and applies the
// oldest order that waited for it.
void FinishOwnDrop(EngineState& engine);

// The opponent well step's TagCounterDrop event.
void TakeOtherDropOrder(EngineState& engine, const OtherEvent& event);
