/*
 * Turns the cells a clear step has marked into counts, files them as a row of the own landing's
 * chain table, and sends one row at a time as a chain report frame. CountCleared fills the
 * engine's clearCount, RecordChainStep copies it into the next row, and SendChainReport reads rows
 * back and resets chainCount after the last one. A step's report must therefore follow the
 * recording of that step.
 */
#include "engine/chain_report.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/power_gems.h"

void CountCleared(const Board& board, ClearCount& clearCount) {
    int gems = 0;
    int counterGems = 0;
    int p = 0;
    // Flags every cell of a power gem once it is counted, so the gem's other marked cells are
    // skipped and its area enters only once.
    std::array<std::array<bool, BoardCols + 1>, BoardRows + 1> counted{};
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            // Unmarked cells and diamonds add nothing.
            if (cell.clearMark != 1 || cell.kind == KindDiamond)
                continue;
            PowerRect rect;
            if (cell.kind == KindNormal && cell.inPowerGem == 1 && PowerGemOf(board, r, c, rect)) {
                if (counted[r][c])
                    continue;
                ++p;
                // Only a diverged well could hold more power gems than fit a step.
                if (p <= MaxPowerGemsInStep)
                    clearCount.Element(2 + p) = static_cast<std::uint8_t>(
                        (rect.bottom - rect.top + 1) * (rect.right - rect.left + 1));
                for (int i = rect.top; i <= rect.bottom; ++i) {
                    for (int j = rect.left; j <= rect.right; ++j) {
                        counted[i][j] = true;
                        ++gems;
                    }
                }
            } else if (cell.kind == KindCounter) {
                ++counterGems;
            } else {
                ++gems;
            }
        }
    }
    // Counter gems count half, and the halves are rounded down on the total. For example, 10 gems
    // and 3 counter gems give 11. A 2 by 3 power gem adds 6 here as well as area 6 in its own
    // element. The total stops at 255.
    clearCount.Element(1) = static_cast<std::uint8_t>(std::min(gems + counterGems / 2, 255));
    clearCount.Element(2) = static_cast<std::uint8_t>(std::min(p, MaxPowerGemsInStep));
}

void RecordChainStep(EngineState& engine, const Board& board, bool diamondStep) {
    // clearCount is refreshed even when the table is full and nothing more is recorded.
    CountCleared(board, engine.clearCount);
    // The table has rows for 10 steps; the resolution stops long before.
    if (engine.chainCount >= ChainSteps)
        return;
    engine.chainCount = static_cast<std::uint8_t>(engine.chainCount + 1);
    const int s = engine.chainCount;
    ChainTable& table = engine.chainTable;
    const ClearCount& count = engine.clearCount;
    // A step with more than 10 power gems reports the first 10 of them.
    const int p = std::min<int>(count.Element(2), ChainAreas);
    table.At(s, 1) = static_cast<std::int16_t>(s);
    table.At(s, 2) = count.Element(1);
    // A diamond step still takes a row, but it reports 0 power gems and zero areas.
    table.At(s, 3) = static_cast<std::int16_t>(diamondStep ? 0 : p);
    for (int k = 1; k <= p; ++k)
        table.At(s, 3 + k) = diamondStep ? 0 : count.Element(2 + k);
}

void SendChainReport(EngineState& engine, int step, std::uint8_t ownSeat, FrameSink& sink) {
    WireFrame frame;
    frame[FrameAt::command] = CmdMoves;
    frame[FrameAt::seat] = ownSeat;
    frame[FrameAt::subKind] = SubChainReport;
    if (step >= 1)
        frame[FrameAt::chainStep] = static_cast<std::uint8_t>(step);
    // A step beyond the table's 10 rows carries no counts.
    if (step >= 1 && step <= ChainSteps) {
        const ChainTable& table = engine.chainTable;
        frame[FrameAt::value] = static_cast<std::uint8_t>(table.At(step, 2));
        // The clamp keeps k within columns 4 to 13 whatever column 3 holds.
        const int p = std::clamp<int>(table.At(step, 3), 0, ChainAreas);
        frame[ChainReportAt::powerCount] = static_cast<std::uint8_t>(p);
        for (int k = 1; k <= p; ++k)
            frame[ChainReportAt::areas + static_cast<std::size_t>(k - 1)] =
                static_cast<std::uint8_t>(table.At(step, 3 + k));
    }
    // The step equal to chainCount carries the end mark and resets chainCount to 0, so the next
    // landing fills the table from row 1. Step 0 matches only when nothing was recorded.
    if (step == engine.chainCount) {
        frame[FrameAt::endMark] = 1;
        engine.chainCount = 0;
    }
    sink.QueueFrame(frame);
    engine.awaitingReply = 1;
}
