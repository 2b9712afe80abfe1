// Packed copies of a well, queued by the resolution and replayed by the scene.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"

// One cell packed into 11 bytes; the two-field bytes hold the first field in the
// high four bits. animFrame is not carried.
struct SnapshotCell {
    std::uint8_t position = 0;        // row x 16 + column
    std::uint8_t occupiedCounter = 0; // occupied, counter
    std::uint8_t colourKind = 0;      // colour, kind
    std::uint8_t markPower = 0;       // clearMark, inPowerGem
    std::uint8_t powerCorner = 0;     // powerBottom, powerRight
    std::uint8_t powerSize = 0;       // powerHeight, powerWidth
    std::uint8_t spriteRow = 0;
    std::uint8_t spriteCol = 0;
    std::uint8_t texture = 0; // texture in the high four bits
    std::uint8_t wave = 0;
    std::uint8_t fallRows = 0;

    bool operator==(const SnapshotCell&) const = default;
};
static_assert(sizeof(SnapshotCell) == 11);

// The 90 cells of a well in row-major order.
struct BoardSnapshot {
    std::array<SnapshotCell, BoardCells> cells{};

    bool operator==(const BoardSnapshot&) const = default;
};
static_assert(sizeof(BoardSnapshot) == 990);

inline constexpr int SnapshotSlots = 24;

// A ring of 24 snapshots, one per well.
struct SnapshotQueue {
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 0;
    std::uint8_t count = 0;
    std::array<BoardSnapshot, SnapshotSlots> slots{};

    bool operator==(const SnapshotQueue&) const = default;
};

// Stores the well in the next slot: -1, or 0 when the queue is full.
int PushSnapshot(SnapshotQueue& queue, const Board& board);

// Writes the oldest snapshot into the well (animFrame 0): -1, or 0 when the
// queue is empty and the well is left as it is.
int PopSnapshot(SnapshotQueue& queue, Board& board);
