/*
 * Advances the opponent's mirrored well by one frame. StepOtherBoard runs the sections in a fixed
 * order: queue flushing, counter-gem appearance and delay, the settle test, snapshot replay or
 * drop start, clocks, explosion scan and sounds, one recorded move, gravity, drawing, the pair's
 * own fall, landing resolution, and finally taking the next event. All lasting state lives in
 * EngineState, its scene fields and SceneState, so each section sees what earlier ones wrote this
 * frame. Step adds per-call flags. A new event is taken only while OtherBoardBusy is false, so
 * events replay one after another.
 */
#include "scene/other_well_step.h"

#include <algorithm>

#include "engine/counter_gems.h"
#include "engine/power_gems.h"
#include "engine/resolve.h"
#include "scene/cell_drawing.h"
#include "scene/explosions.h"
#include "scene/other_pair_drawing.h"
#include "scene/previews.h"
#include "scene/start_banner.h"

namespace {

constexpr const char* DropStartSound = "\\sound\\numcrystaldiao.wav";

// ResolveBoard sends nothing for the mirror; it still takes a sink.
class NoFrames : public FrameSink {
public:
    // Frames queued by ResolveBoard are discarded.
    void QueueFrame(const WireFrame&) override {}
};

using MovedMarks = std::array<std::array<std::uint8_t, BoardCols + 1>, BoardRows + 1>;

// What one call works with besides the shared state.
struct Step {
    EngineState& engine;
    SceneFields& f;
    SceneState& scene;
    SoundPort& sound;
    Drawer& d;
    // settledNow is set by SettleTest for this call, and gravityMoved by Gravity. moved marks
    // cells that received a falling cell this frame, indexed from 1 like the board.
    bool settledNow = false;
    bool gravityMoved = false;
    MovedMarks moved{};
};

// fallOffset must reach this many pixels before anything moves down a row.
float RowPixels(const SceneLayout& l) {
    return l.Large() ? 40.0f : 31.0f;
}

// A zero row or column means no pair is on the well; EndOfStep zeroes all four after resolving a
// landing.
bool PairPlaced(const SceneFields& f) {
    return f.bOtherRow1 != 0 && f.bOtherCol1 != 0 && f.bOtherRow2 != 0 && f.bOtherCol2 != 0;
}

bool DropRunning(std::int16_t dropState) {
    return dropState == DropFalling || dropState == DropAppearing;
}

// The six fields the replay keeps of a pair cell.
void CopyPairFields(const BoardCell& from, BoardCell& to) {
    to.kind = from.kind;
    to.colour = from.colour;
    to.occupied = from.occupied;
    to.texture = from.texture;
    to.spriteRow = from.spriteRow;
    to.spriteCol = from.spriteCol;
}

void Flush(EngineState& engine) {
    EmptyOtherEventQueue(engine.otherEventQueue, engine.currentEvent);
}

// Also resets replayStep to 1, ready for the next moves event.
void EndEvent(Step& s) {
    s.f.replayingMoves = 0;
    s.f.replayStep = 1;
    s.engine.currentEvent = OtherEvent{};
}

// Section 1.
void FlushQueue(Step& s, std::uint32_t nowMs) {
    EngineState& e = s.engine;
    if (e.roundState == 1)
        Flush(e);
    // The round-end flush is timed: state 1 records the start time, state 2 waits longer than
    // EndFlushWaitMs, and state 3 marks it done.
    if (e.endFlushState == 1) {
        s.scene.flushStartTime = nowMs;
        e.endFlushState = 2;
    }
    if (e.endFlushState == 2 && nowMs - s.scene.flushStartTime > EndFlushWaitMs) {
        Flush(e);
        e.endFlushState = 3;
    }
    // After the own top-out the opponent's well stops.
    if (e.roundOver == 1 && e.gameResult == ResultLost) {
        Flush(e);
        // Repaired: a pending drop waiting for a landing that the flush took
        // away would hold the round end for ever; it is given up.
        if (e.otherDropState == DropPending && s.f.otherLanded != 1)
            e.otherDropState = DropIdle;
    }
}

// Section 2: end of the counter-gem appearance, frame delay and expiry.
void AppearanceAndDelay(Step& s) {
    EngineState& e = s.engine;
    bool landing = false;
    // An incoming gem whose animFrame is not 7 still counts as appearing. Once none is left, an
    // appearing drop ends and the incoming state becomes 2.
    for (int r = 1; r <= BoardRows && !landing; ++r)
        for (int c = 1; c <= BoardCols && !landing; ++c) {
            const BoardCell& cell = e.otherBoard.Cell(r, c);
            landing = cell.occupied == 1 && cell.kind == KindIncoming && cell.animFrame != 7;
        }
    if (!landing && e.otherDropState == DropAppearing) {
        e.otherDropState = DropIdle;
        s.f.otherIncomingState = 2;
    }
    if (s.f.otherDelay > 0)
        --s.f.otherDelay;
    // EndOfStep sets otherDelay to 10 when a countdown returns 1, so counters expire once that
    // delay has counted down to 0.
    if (e.otherCountdown == 1 && s.f.otherDelay == 0) {
        ExpireCounters(e.otherBoard);
        e.otherCountdown = 2;
    }
}

// Section 3.
void SettleTest(Step& s) {
    const Board& b = s.engine.otherBoard;
    bool falls = false;
    bool explodes = false;
    for (int r = FirstVisibleRow; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = b.Cell(r, c);
            if (cell.occupied != 1)
                continue;
            // A falling cell is unmarked with rows still to fall. An exploding cell is marked and
            // short of DrawExploding's ten frames. Only visible rows are checked.
            falls = falls || (cell.clearMark == 0 && cell.fallRows > 0);
            explodes = explodes || (cell.clearMark == 1 && cell.animFrame < 10);
        }
    s.settledNow = !falls && !explodes;
    if (s.settledNow)
        s.f.boardSettled[1] = 1;
}

// Section 4: the snapshot replay, or the start of the counter-gem drop.
void SnapshotsOrDrop(Step& s) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    if (e.otherSnapshots.count > 0) {
        if (!s.settledNow)
            return;
        // Snapshots are paced by the count left. For three left, count % 3 is 0, so a 3-frame
        // delay is set and the frame counter reset. For two, 2 also delays. For one, 1 leaves the
        // -1 delay set by the last pop, so the snapshot shows as soon as the well settles.
        const int r = e.otherSnapshots.count % 3;
        if (r == 0 && f.otherDelay < 0) {
            s.scene.otherFrameCounter = 0;
            f.otherDelay = 3;
        } else if (r == 2 && f.otherDelay < 0) {
            f.otherDelay = 3;
        }
        // Kept quirk: while otherDelay is 0 (at the start, after a counter
        // expiry or the round end's count) a landing's first snapshot shows
        // at once; only the display's pacing differs, not the well.
        if (f.otherDelay != 0 && f.otherDelay != -1)
            return;
        PopSnapshot(e.otherSnapshots, e.otherBoard);
        // A popped snapshot is scanned later in this same frame. The chain clock restarts at 0 so
        // its waves explode in order.
        s.scene.otherExplosion.scan = 1;
        s.scene.otherChainClock = 0;
        f.boardSettled[1] = 0;
        f.otherDelay = -1;
        return;
    }
    // A pending drop starts only on a settled well after a landing that has been resolved, and
    // only with gems in the crystal queue.
    if (s.settledNow && e.otherDropState == DropPending && f.otherLanded == 1 &&
        f.otherResolved == 1 && e.otherCrystalQueue.count > 0) {
        PlayEffect(s.sound, DropStartSound, 2);
        f.bMoniXia = 1;
        TrimCrystalQueue(e.otherBoard, e.otherCrystalQueue);
        e.otherDropState = DropFalling;
        e.otherDropState = DropCounterGems(e.otherBoard, e.otherCrystalQueue, e.otherDropColumns,
                                           e.otherDropMarks, s.sound);
    }
}

// Section 5.
void Clocks(SceneState& scene) {
    // The frame counter wraps from 30000 to 0. The chain clock gains 1 whenever the counter is a
    // multiple of 3, holds at 30000 and is reset if above it.
    scene.otherFrameCounter = scene.otherFrameCounter < 30000
                                  ? static_cast<std::int16_t>(scene.otherFrameCounter + 1)
                                  : 0;
    if (scene.otherChainClock < 30000) {
        if (scene.otherFrameCounter % 3 == 0)
            ++scene.otherChainClock;
    } else if (scene.otherChainClock > 30000) {
        scene.otherChainClock = 0;
    }
}

// Built once before ReplayMove and once again before drawing, so the drawing sees the pair rows
// and fallOffset as ReplayMove, Gravity and LocalFall left them.
ExplosionWell OtherExplosionWell(Step& s) {
    ExplosionWell w{s.engine.otherBoard, s.scene.otherExplosion};
    w.chainClock = s.scene.otherChainClock;
    w.own = false;
    w.pairRow1 = s.f.bOtherRow1;
    w.pairCol1 = s.f.bOtherCol1;
    w.pairRow2 = s.f.bOtherRow2;
    w.pairCol2 = s.f.bOtherCol2;
    w.fallOffset = s.engine.otherFallOffset;
    return w;
}

// Move k (1-based) of the current event.
PairMove MoveOf(const OtherEvent& event, int k) {
    // Moves are five bytes each, from byte 1: move 1 reads bytes 1–5, move 2 bytes 6–10. The bytes
    // fill PairMove's members in declaration order, and at() throws past the end.
    const auto at = [&](int i) { return event.bytes.at(static_cast<std::size_t>(i)); };
    return {at(5 * k - 4), at(5 * k - 3), at(5 * k - 2), at(5 * k - 1), at(5 * k)};
}

// A position byte holds the row in its high nibble and the column in its low one; 0x5A is row 5,
// column 10.
int RowOf(std::uint8_t pos) {
    return pos >> 4;
}
int ColOf(std::uint8_t pos) {
    return pos & 0x0F;
}
bool PosInWell(std::uint8_t pos) {
    return Board::InWell(RowOf(pos), ColOf(pos));
}

bool IsLandingAction(std::uint8_t a) {
    return a == MoveLanded || a == 16 || a == 17 || a == 18;
}

void WriteGem(Board& b, std::uint8_t gem, std::uint8_t pos) {
    BoardCell& cell = b.Cell(RowOf(pos), ColOf(pos));
    cell.kind = SequenceKind(gem);
    cell.colour = SequenceColour(gem);
    if (cell.colour > 4)
        cell.colour = static_cast<std::uint8_t>(cell.colour - 8); // the pivot mark
    cell.occupied = 1;
    SetCellSprite(cell.kind, cell.colour, cell);
}

void ApplyMove(Step& s, const PairMove& m) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    Board& b = e.otherBoard;
    // Repaired: a pair that rests at once sends its landing as its only
    // entry; with no move before it the countdown of the last landing still
    // counted as done and the mirror skipped this landing's countdown.
    if (IsLandingAction(m.action) && !PairPlaced(f))
        f.otherLandingCounted = 0;
    // Unless the last move landed, the previous pair's cells are cleared before the new ones are
    // written, which moves the pair. Landed gems stay on the well.
    if (PairPlaced(f) && f.otherLastAction != MoveLanded) {
        ClearCell(b.Cell(f.bOtherRow1, f.bOtherCol1));
        ClearCell(b.Cell(f.bOtherRow2, f.bOtherCol2));
    }
    WriteGem(b, m.gemA, m.posA);
    WriteGem(b, m.gemB, m.posB);
    f.bOtherRow1 = static_cast<std::uint8_t>(RowOf(m.posA));
    f.bOtherCol1 = static_cast<std::uint8_t>(ColOf(m.posA));
    f.bOtherRow2 = static_cast<std::uint8_t>(RowOf(m.posB));
    f.bOtherCol2 = static_cast<std::uint8_t>(ColOf(m.posB));
    CopyPairFields(b.Cell(f.bOtherRow1, f.bOtherCol1), f.otherPairCells[0]);
    CopyPairFields(b.Cell(f.bOtherRow2, f.bOtherCol2), f.otherPairCells[1]);

    // Actions 16–18 all count as landings, and 16 also sets otherItemRowClear. Actions above 18
    // leave otherLastAction unchanged.
    if (m.action < 16) {
        f.otherLastAction = m.action;
    } else if (m.action == 16) {
        f.otherLastAction = MoveLanded;
        e.otherItemRowClear = 1;
    } else if (m.action <= 18) {
        f.otherLastAction = MoveLanded;
    }
    if (f.otherLastAction == MoveLanded) {
        f.otherLanded = 1;
        e.otherFallOffset = 0.0f;
    } else {
        f.otherLanded = 0;
        f.otherLandingCounted = 0;
    }
    f.otherResolved = 0;
    // A fall move hands the pair to LocalFall's falling mode; any other move finishes the step at
    // once.
    if (f.otherLastAction == MoveFall)
        f.bMoniXia = 1;
    else
        f.otherStepDone = 1;
}

// Section 7: one recorded move per frame.
void ReplayMove(Step& s) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    if (f.replayingMoves != 1)
        return;
    // Repaired: the count comes from the network; a frame holds at most 19
    // moves, and reading further would run past the event.
    const int n = std::min<int>(e.currentEvent.count(), ReplayMoveLimit);
    // Moves replay only on a quiet well: no snapshots, settled, no delay pending, and no drop
    // running.
    const bool quiet = e.otherSnapshots.count == 0 && f.boardSettled[1] == 1 && f.otherDelay <= 0 &&
                       !DropRunning(e.otherDropState);
    if (!quiet)
        return;
    if (f.replayStep > n) {
        EndEvent(s);
        // At the end of the event, an unlanded pair's saved fields are written back over its board
        // cells.
        if (PairPlaced(f) && f.otherLastAction != MoveLanded) {
            Board& b = e.otherBoard;
            CopyPairFields(f.otherPairCells[0], b.Cell(f.bOtherRow1, f.bOtherCol1));
            CopyPairFields(f.otherPairCells[1], b.Cell(f.bOtherRow2, f.bOtherCol2));
        }
        return;
    }
    while (f.replayStep <= n) {
        const PairMove m = MoveOf(e.currentEvent, f.replayStep);
        // Repaired: a move whose position lies outside the well is skipped.
        const bool outside = !PosInWell(m.posA) || !PosInWell(m.posB);
        // A non-landing move whose two gems both lie above the current pair rows is skipped, as is
        // one outside the well. With the pair on row 6, for example, a move to row 5 is skipped.
        const bool behind = !IsLandingAction(m.action) && RowOf(m.posA) < f.bOtherRow1 &&
                            RowOf(m.posB) < f.bOtherRow2;
        if (!outside && !behind)
            break;
        ++f.replayStep;
    }
    // When every remaining move was skipped, the event ends and the step counts as done.
    if (f.replayStep > n) {
        EndEvent(s);
        f.otherStepDone = 1;
        return;
    }
    ApplyMove(s, MoveOf(e.currentEvent, f.replayStep));
}

// Section 8: loose cells fall one row per frame.
void Gravity(Step& s) {
    EngineState& e = s.engine;
    Board& b = e.otherBoard;
    const float row = RowPixels(s.scene.layout);
    bool started = false;
    for (int c = 1; c <= BoardCols; ++c) {
        // Bottom-row cells cannot fall, so their leftover fallRows are cleared first.
        BoardCell& bottom = b.Cell(BoardRows, c);
        if (bottom.occupied == 1 && bottom.clearMark == 0)
            bottom.fallRows = 0;
    }
    // The scan runs bottom-up, so a cell at row r moves into a row already visited. Each move
    // copies the whole cell down, clears the source and shifts the drop mark and power-gem bottom
    // with it.
    for (int r = BoardRows; r >= 1; --r) {
        for (int c = BoardCols; c >= 1; --c) {
            BoardCell& cell = b.Cell(r, c);
            if (cell.occupied != 1 || cell.clearMark != 0 || cell.fallRows == 0)
                continue;
            // The first falling cell of a frame adds one row's pixels, so the offset reaches a
            // full row at once and each falling cell drops one row per frame.
            if (!started) {
                started = true;
                e.otherFallOffset += row;
            }
            if (s.moved[r][c] == 1 || e.otherFallOffset < row)
                continue;
            s.gravityMoved = true;
            if (e.otherDropState == DropFalling && e.otherDropMarks[r][c] == 1) {
                e.otherDropMarks[r][c] = 0;
                e.otherDropMarks[r + 1][c] = 1;
            }
            --cell.fallRows;
            BoardCell& below = b.Cell(r + 1, c);
            below = cell;
            ClearCell(cell);
            s.moved[r + 1][c] = 1;
            if (below.inPowerGem == 1 && below.occupied == 1)
                ++below.powerBottom;
        }
    }
    if (s.gravityMoved)
        e.otherFallOffset = 0.0f;
}

// Section 10: the unmarked cells, at rest or in the falling mode.
void DrawCells(Step& s) {
    EngineState& e = s.engine;
    const SceneLayout& l = s.scene.layout;
    const OtherPairView pair{s.f.bOtherRow1,       s.f.bOtherCol1,    s.f.bOtherRow2,
                             s.f.bOtherCol2,       e.otherFallOffset, s.scene.otherPairTick,
                             s.scene.otherAnimTick};
    for (int r = 1; r <= BoardRows; ++r)
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = e.otherBoard.Cell(r, c);
            if (cell.occupied != 1 || cell.clearMark != 0)
                continue;
            // bMoniXia 0 draws at rest with the shared animTick; otherwise the falling drawer
            // lowers moving cells. Marked cells are drawn afterwards by DrawMarkedCells.
            if (s.f.bMoniXia == 0)
                DrawOtherCell(e.otherBoard, r, c, s.scene.otherAnimTick, l, s.d);
            else
                DrawOtherCellFalling(e.otherBoard, r, c, pair, l, s.d);
        }
}

bool GemCanFall(const Board& b, int row, int col) {
    return row < BoardRows && b.Cell(row + 1, col).occupied == 0;
}

bool PairVertical(const SceneFields& f) {
    return f.bOtherCol1 == f.bOtherCol2 && f.bOtherRow1 != f.bOtherRow2;
}

// Section 14: the pair falls on its own between recorded moves.
void LocalFall(Step& s) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    Board& b = e.otherBoard;
    const SceneLayout& l = s.scene.layout;
    const bool large = l.Large();
    // The pair falls only in the falling mode, on a well that is not busy, and before it has
    // landed. At normal speed the large layout adds 2 pixels a frame, so a 40-pixel row takes 20
    // frames. Six or more queued events double the speed, and the round end adds 15 a frame.
    if (f.bMoniXia == 1 && !OtherBoardBusy(e) && f.otherLastAction != MoveLanded) {
        bool canFall = false;
        if (PairPlaced(f)) {
            if (PairVertical(f)) {
                const int low = std::max(f.bOtherRow1, f.bOtherRow2);
                canFall = GemCanFall(b, low, f.bOtherCol1);
            } else {
                canFall = GemCanFall(b, f.bOtherRow1, f.bOtherCol1) ||
                          GemCanFall(b, f.bOtherRow2, f.bOtherCol2);
            }
        }
        if (canFall) {
            if (e.roundOver == 1)
                e.otherFallOffset += large ? 15.0f : 11.25f;
            else if (e.otherEventQueue.count >= 6)
                e.otherFallOffset += large ? 4.0f : 3.0f;
            else
                e.otherFallOffset += large ? 2.0f : 1.5f;
        } else {
            e.otherFallOffset = 0.0f;
            f.otherStepDone = 1;
        }
    }
    // The pair moves a row once the offset reaches one row's height, even on a frame when the
    // speed block above was skipped.
    if (e.otherFallOffset < RowPixels(l) || !PairPlaced(f))
        return;
    CopyPairFields(b.Cell(f.bOtherRow1, f.bOtherCol1), f.otherPairCells[0]);
    CopyPairFields(b.Cell(f.bOtherRow2, f.bOtherCol2), f.otherPairCells[1]);
    if (PairVertical(f)) {
        const bool firstLower = f.bOtherRow1 > f.bOtherRow2;
        std::uint8_t& lowRow = firstLower ? f.bOtherRow1 : f.bOtherRow2;
        std::uint8_t& highRow = firstLower ? f.bOtherRow2 : f.bOtherRow1;
        const int col = f.bOtherCol1;
        if (GemCanFall(b, lowRow, col)) {
            // The lower gem moves first, then the upper one takes its old place, so the upper gem
            // is not overwritten.
            b.Cell(lowRow + 1, col) = b.Cell(lowRow, col);
            b.Cell(lowRow, col) = b.Cell(highRow, col);
            ClearCell(b.Cell(highRow, col));
            ++lowRow;
            ++highRow;
        }
    } else {
        // A horizontal pair's gems fall independently; one may move while the other rests.
        for (auto [row, col] :
             {std::pair{&f.bOtherRow1, f.bOtherCol1}, std::pair{&f.bOtherRow2, f.bOtherCol2}}) {
            if (!GemCanFall(b, *row, col))
                continue;
            b.Cell(*row + 1, col) = b.Cell(*row, col);
            ClearCell(b.Cell(*row, col));
            ++*row;
        }
    }
    e.otherFallOffset = 0.0f;
    f.otherStepDone = 1;
}

// Only position, colour and kind are set; the rest of PairGem keeps its defaults.
PairGem GemAt(const Board& b, int row, int col) {
    PairGem g;
    g.row = static_cast<std::uint8_t>(row);
    g.col = static_cast<std::uint8_t>(col);
    g.colour = b.Cell(row, col).colour;
    g.kind = b.Cell(row, col).kind;
    return g;
}

// Section 15: the step is finished; a landing is counted down and resolved.
void EndOfStep(Step& s) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    if (f.otherStepDone != 1 || OtherBoardBusy(e))
        return;
    // A landing counts its counter gems down once. A result of 1 holds the step here until
    // AppearanceAndDelay expires the counters ten frames later.
    if (f.otherLastAction == MoveLanded && f.otherLandingCounted == 0) {
        e.otherCountdown = CountDownCounters(e.otherBoard);
        if (e.otherCountdown == 1)
            f.otherDelay = 10;
        f.otherLandingCounted = 1;
    }
    if (e.otherCountdown == 1)
        return;
    // replayStep moves on to the next recorded move, wrapping at 100.
    f.replayStep = static_cast<std::int16_t>((f.replayStep + 1) % 100);
    f.otherStepDone = 0;
    f.bMoniXia = 1;
    // A landing is resolved once, while its pair stands on the well (an event
    // of skipped moves after it finishes a step with no pair).
    if (f.otherLastAction != MoveLanded || !PairPlaced(f))
        return;
    // A landing is resolved here: bMoniXia returns to the rest drawing, power gems form,
    // ResolveBoard runs with the discarding sink, and the pair position is cleared.
    s.scene.otherPairTick = 0;
    f.bMoniXia = 0;
    const PairGem gemA = GemAt(e.otherBoard, f.bOtherRow1, f.bOtherCol1);
    const PairGem gemB = GemAt(e.otherBoard, f.bOtherRow2, f.bOtherCol2);
    FormPowerGems(e.otherBoard);
    NoFrames none;
    ResolveBoard(e, e.otherBoard, gemA, gemB, PlayerOther, 0, none);
    f.otherResolved = 1;
    f.bOtherRow1 = 0;
    f.bOtherCol1 = 0;
    f.bOtherRow2 = 0;
    f.bOtherCol2 = 0;
}

// Section 16: one event per frame while the well is quiet.
void TakeNextEvent(Step& s) {
    EngineState& e = s.engine;
    SceneFields& f = s.f;
    // Events are taken one per frame, only when no moves are replaying, the queue is not empty,
    // the well is not busy and roundState is not 1.
    if (f.replayingMoves != 0 || e.otherEventQueue.count == 0 || OtherBoardBusy(e) ||
        e.roundState == 1)
        return;
    DequeueOtherEvent(e.otherEventQueue, e.currentEvent);
    const OtherEvent& ev = e.currentEvent;
    switch (ev.tag()) {
    case TagMoves:
        f.replayStep = 1;
        f.replayingMoves = 1;
        break;
    case TagCounterDrop:
        if (ev.count() > 0) {
            f.replayStep = 1;
            f.replayingMoves = 0;
            TakeOtherDropOrder(e, ev);
        }
        break;
    case TagOtherLost:
        f.replayStep = 1;
        // The opponent's loss marks the round won and ended. endFlushState 1 starts FlushQueue's
        // timed flush on the next frame.
        f.replayingMoves = 0;
        e.gameResult = ResultWon;
        e.resetPending = 1;
        e.roundOver = 1;
        e.endSequence = 1;
        e.endFlushState = 1;
        break;
    case TagNextPair:
        f.replayStep = 1;
        f.replayingMoves = 0;
        // Both preview gems are rebuilt from the first two event bytes, their animation restarted.
        for (auto [gem, byte] :
             {std::pair{&e.otherNextGemA, ev.bytes[0]}, std::pair{&e.otherNextGemB, ev.bytes[1]}}) {
            gem->kind = SequenceKind(byte);
            gem->colour = SequenceColour(byte);
            gem->animCounter = 0;
            SetGemSprite(*gem);
        }
        f.nextPairShown[1] = 1;
        break;
    case TagIncomingCount:
        f.otherIncomingState = 1;
        f.otherIncoming = ev.bytes[0];
        break;
    case TagIncomingEnd:
        f.otherIncomingState = 2;
        break;
    default:
        break;
    }
}

} // namespace

// The well is busy while snapshots are pending, it is unsettled, a positive delay runs, or a drop
// is falling or appearing. A delay of -1 does not count as busy.
bool OtherBoardBusy(const EngineState& e) {
    return e.otherSnapshots.count > 0 || e.scene.boardSettled[1] == 0 || e.scene.otherDelay > 0 ||
           DropRunning(e.otherDropState);
}

void StepOtherBoard(EngineState& engine, SceneState& scene, SoundPort& sound, Drawer& d,
                    std::uint32_t nowMs) {
    Step s{engine, engine.scene, scene, sound, d};
    FlushQueue(s, nowMs);
    AppearanceAndDelay(s);
    SettleTest(s);
    SnapshotsOrDrop(s);
    Clocks(scene);
    {
        ExplosionWell w = OtherExplosionWell(s);
        ScanExplosion(w);
        PlayExplosionSounds(w, sound);
    }
    ReplayMove(s);
    Gravity(s);
    StepOtherBanner(engine.scene, scene.layout, sound, d);
    DrawCells(s);
    {
        ExplosionWell w = OtherExplosionWell(s);
        DrawMarkedCells(w, scene.layout, d);
    }
    DrawWellCover(WellSide::Other, scene.layout, d);
    DrawNextPair(WellSide::Other, engine, scene.layout, d);
    // A drop that is falling advances its next stage only on frames when gravity actually moved
    // cells.
    if (s.gravityMoved && engine.otherDropState == DropFalling)
        engine.otherDropState =
            DropCounterGems(engine.otherBoard, engine.otherCrystalQueue, engine.otherDropColumns,
                            engine.otherDropMarks, sound);
    LocalFall(s);
    EndOfStep(s);
    TakeNextEvent(s);
    // Both shared ticks wrap at 16, so a pair frame of pairTick / 2 stays within 0–7.
    scene.otherAnimTick = static_cast<std::uint8_t>((scene.otherAnimTick + 1) % 16);
    scene.otherPairTick = static_cast<std::uint8_t>((scene.otherPairTick + 1) % 16);
}

// Takes every argument of StepOtherBoard from the scene context.
void StepOtherBoardSection(SceneContext& ctx) {
    StepOtherBoard(ctx.engine, ctx.scene, ctx.sound, ctx.drawer, ctx.nowMs);
}
