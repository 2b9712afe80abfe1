// The own falling pair: its state, its moves and the record of its steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/board.h"
#include "engine/host.h"

struct EngineState;

// pairState.
enum : std::int16_t {
    PairStateNone = 0,
    PairStateSettle = 1,
    PairStateFalling = 2,
    PairStateLanded = 3,
};

// PairMove.action.
enum : std::uint8_t {
    MoveFallRest = 0,
    MoveRotateA = 1,
    MoveRotateB = 2,
    MoveLeft = 3,
    MoveRight = 4,
    MoveFastDrop = 5,
    MoveLanded = 6,
    MoveFall = 7,
    MoveFallSplit = 8,
};

// One step of the own pair: gem bytes kind x 16 + colour, positions
// row x 16 + column, both as before the step.
struct PairMove {
    std::uint8_t gemA = 0;
    std::uint8_t posA = 0;
    std::uint8_t gemB = 0;
    std::uint8_t posB = 0;
    std::uint8_t action = 0;

    bool operator==(const PairMove&) const = default;
};

inline constexpr std::size_t MoveRecordSize = 101;
inline constexpr int MoveRecordRoom = 20;
// Byte 116 of a frame is the event tag, so a frame carries 19 entries.
inline constexpr int MoveRecordLimit = 19;

// The own steps not yet sent: a count and up to 20 entries.
struct MoveRecord {
    std::uint8_t count = 0;
    std::array<PairMove, MoveRecordRoom> moves{};

    bool operator==(const MoveRecord&) const = default;
};

// The 101 bytes of the record: count, then entry k at bytes 5k - 4 .. 5k.
std::array<std::uint8_t, MoveRecordSize> MoveRecordBytes(const MoveRecord& record);

// The entry bytes of a gem: kind x 16 + colour, and row x 16 + column.
std::uint8_t PairGemByte(const PairGem& gem);
std::uint8_t PairPosByte(const PairGem& gem);

// The send decision of the move timer: queues the record as CmdMoves when a
// counted step waits and the record is not empty, then erases the record and
// sets pendingMoves and sendTick to 0.
void SendMoveRecord(EngineState& engine, FrameSink& frames);

// Appends one entry. When the record already holds 19 entries, the send
// decision is made first, so no frame carries more than 19.
void AppendPairMove(EngineState& engine, const PairMove& move, FrameSink& frames);

// Sets gemACanFall and/or gemBCanFall to 1 where a gem can fall one row on
// ownBoard; never sets them to 0.
void TestPairSupport(EngineState& engine, const PairGem& gemA, const PairGem& gemB);

// Clears both flags, runs TestPairSupport and sets each gem's landed flag and
// pairState (3 when both rest, else 2).
void RecomputePairLanded(EngineState& engine, PairGem& gemA, PairGem& gemB);

// A key action of the pair: MoveRotateA, MoveRotateB, MoveLeft, MoveRight or
// MoveFastDrop.
void MovePair(EngineState& engine, int action, PairGem& gemA, PairGem& gemB, SoundPort& sound,
              FrameSink& frames);

// One gravity step of the pair, after it has slid a whole row or come to rest.
void StepPairDown(EngineState& engine, PairGem& gemA, PairGem& gemB, FrameSink& frames);

// The seat bit of this client (player slot 0).
std::uint8_t OwnSeat(const EngineState& engine);
