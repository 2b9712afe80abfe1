// The engine state of one client: both wells and everything the rules keep
// between calls. Flat on purpose; each group names the rules that own it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board.h"
#include "engine/chain_report.h"
#include "engine/counter_gems.h"
#include "engine/neighbour_state.h"
#include "engine/other_events.h"
#include "engine/pair_moves.h"
#include "engine/snapshots.h"

// gameResult.
enum : std::int16_t {
    ResultNone = 0,
    ResultWon = 1,
    ResultLost = 2,
};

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

    // The falling pair and its move record.
    std::int16_t pairState = PairStateNone;
    std::int16_t gemACanFall = 0;
    std::int16_t gemBCanFall = 0;
    MoveRecord moveRecord;
    std::int16_t pendingMoves = 0;

    // Rotation.
    std::uint8_t rotationRequest = 0;
    std::uint8_t rotationCooldown = 0;
    std::uint8_t rotationCount = 0;
    std::uint8_t rotationRow = 0;
    std::uint8_t rotationCol = 0;

    // Counter gems.
    CrystalQueue ownCrystalQueue;
    CrystalQueue otherCrystalQueue;
    HeldDropOrders ownHeldDrops;
    DropColumns ownDropColumns{};
    DropColumns otherDropColumns{};
    DropMarks ownDropMarks{};
    DropMarks otherDropMarks{};
    std::int16_t ownDropState = DropIdle;
    std::int16_t otherDropState = DropIdle;
    std::int16_t ownCountdown = 0;
    std::int16_t otherCountdown = 0;

    // Opponent events.
    OtherEventQueue otherEventQueue;
    OtherEvent currentEvent;

    // Game timers.
    std::uint8_t keyGate = 0;
    std::array<std::int16_t, 5> keyHoldTicks{};
    std::uint8_t lockTick = 0;
    std::uint8_t sendTick = 0;
    std::int16_t turnStep = 0;
    std::uint8_t enterLatch = 0; // 2 = Enter was up at the last poll
    // Set at each deal; kept by the own well step.
    std::int16_t ownChainClock = 0;
    std::uint8_t splitPause = 0;
    std::uint8_t stepStarted = 0;

    // Round.
    std::uint8_t roundState = 0;
    std::uint8_t roundOver = 0; // 2 from the game start, 1 once a well topped out
    std::int16_t gameResult = 0;
    std::uint8_t resetPending = 0; // 1 = the rendered frame must finish the round
    std::uint8_t endSequence = 0;
    std::uint8_t endFlushState = 0;

    // Neighbours' fields that the engine reads or writes.
    SceneFields scene;
    ScreenFields screen;
    LinkFields link;

    bool operator==(const EngineState&) const = default;
};

inline constexpr int PlayerOwn = 1;
inline constexpr int PlayerOther = 2;

// The snapshot queue of `player`: 1 the own well, 2 the opponent's mirror.
inline SnapshotQueue& SnapshotsOf(EngineState& engine, int player) {
    return player == PlayerOwn ? engine.ownSnapshots : engine.otherSnapshots;
}
