// The counts of one clear step, the chain table of the own landing and the
// chain report frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "engine/host.h"

struct EngineState;

// A step of 78 power-gem cells can remove at most 19 power gems.
inline constexpr int MaxPowerGemsInStep = 19;
inline constexpr int ChainSteps = 10;
inline constexpr int ChainAreas = 10;
inline constexpr int ChainColumns = 3 + ChainAreas;

// Elements 1 (gems removed), 2 (power gems removed, p) and 3 to 2 + p (their
// areas). Room for every power gem of a step; the report carries the first 10.
struct ClearCount {
    std::array<std::uint8_t, 2 + MaxPowerGemsInStep> elements{};

    std::uint8_t& Element(int n) { return elements.at(static_cast<std::size_t>(n - 1)); }
    std::uint8_t Element(int n) const { return elements.at(static_cast<std::size_t>(n - 1)); }

    bool operator==(const ClearCount&) const = default;
};

// Row s (1 to 10) of the own landing: column 1 s, 2 gems removed, 3 power gems
// removed (p), 4 to 3 + p their areas.
struct ChainTable {
    std::array<std::array<std::int16_t, ChainColumns>, ChainSteps> rows{};

    std::int16_t& At(int step, int column) {
        return rows.at(static_cast<std::size_t>(step - 1)).at(static_cast<std::size_t>(column - 1));
    }
    std::int16_t At(int step, int column) const {
        return rows.at(static_cast<std::size_t>(step - 1)).at(static_cast<std::size_t>(column - 1));
    }

    bool operator==(const ChainTable&) const = default;
};

// Byte offsets of the chain report beyond the common fields.
namespace ChainReportAt {
inline constexpr std::size_t powerCount = 16;
inline constexpr std::size_t areas = 17;
} // namespace ChainReportAt

// Fills elements 1, 2 and 3 to 2 + p of clearCount from the marked cells.
void CountCleared(const Board& board, ClearCount& clearCount);

// Records the marked cells of `board` as the next chain step of the own landing
// (a diamond step lists no power gems). Nothing is recorded beyond 10 steps.
void RecordChainStep(EngineState& engine, const Board& board, bool diamondStep);

// Queues the report of chain step `step` (0 = nothing cleared) and sets
// awaitingReply. The report of the step equal to chainCount is the last one.
void SendChainReport(EngineState& engine, int step, std::uint8_t ownSeat, FrameSink& sink);
