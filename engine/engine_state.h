// The engine state of one client: both wells and everything the rules keep
// between calls. Flat on purpose; each group names the rules that own it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"
#include "engine/chain_report.h"
#include "engine/snapshots.h"

struct EngineState {
    // Wells and gem records.
    Board ownBoard;
    Board otherBoard;
    PairSequence pairSequence;
    std::int16_t pairIndex = 0;
    PairGem fallingGemA;
    PairGem fallingGemB;
    PairGem nextGemA;
    PairGem nextGemB;
    PairGem otherNextGemA;
    PairGem otherNextGemB;
    PairGem pivotMarker;
    float ownFallOffset = 0.0f;
    float otherFallOffset = 0.0f;

    // Landing resolution and snapshots.
    SnapshotQueue ownSnapshots;
    SnapshotQueue otherSnapshots;
    std::array<std::int16_t, 2> snapshotBase{};
    std::uint8_t otherItemRowClear = 0;

    // Chain table and chain reports (own well only).
    ClearCount clearCount;
    ChainTable chainTable;
    std::uint8_t chainCount = 0;
    std::int16_t awaitingReply = 0;
};

inline constexpr int PlayerOwn = 1;
inline constexpr int PlayerOther = 2;

// The snapshot queue of `player`: 1 the own well, 2 the opponent's mirror.
inline SnapshotQueue& SnapshotsOf(EngineState& engine, int player) {
    return player == PlayerOwn ? engine.ownSnapshots : engine.otherSnapshots;
}
