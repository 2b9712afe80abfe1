// Time per ResolveBoard call on a full well whose landing chains until the
// snapshot queue is full (8 steps, 24 snapshots).
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/resolve.h"

namespace {

// Drops every frame that ResolveBoard queues, so only the resolve itself is timed.
class NullSink : public FrameSink {
public:
    void QueueFrame(const WireFrame&) override {}
};

// Rows 3 to 15, kind x 16 + colour per cell (0x2c a crash gem of colour c).
constexpr unsigned char LongChain[13][6] = {
    {0x24, 0x21, 0x12, 0x13, 0x22, 0x23}, {0x14, 0x24, 0x11, 0x24, 0x23, 0x21},
    {0x23, 0x24, 0x13, 0x13, 0x21, 0x24}, {0x14, 0x13, 0x13, 0x22, 0x23, 0x22},
    {0x23, 0x12, 0x13, 0x14, 0x12, 0x13}, {0x13, 0x11, 0x22, 0x11, 0x14, 0x13},
    {0x21, 0x14, 0x14, 0x11, 0x23, 0x11}, {0x14, 0x21, 0x22, 0x11, 0x24, 0x12},
    {0x13, 0x24, 0x13, 0x13, 0x11, 0x23}, {0x23, 0x12, 0x12, 0x24, 0x23, 0x24},
    {0x24, 0x13, 0x11, 0x23, 0x11, 0x13}, {0x11, 0x13, 0x24, 0x22, 0x14, 0x12},
    {0x11, 0x22, 0x13, 0x24, 0x13, 0x12},
};

// Fills rows 3 to 15 and columns 1 to 6 from the table. The high nibble gives the kind and the low
// nibble the colour, so 0x24 becomes kind 2, colour 4.
Board LongChainBoard() {
    Board board;
    for (int r = 0; r < 13; ++r) {
        for (int c = 0; c < 6; ++c) {
            BoardCell& cell = board.Cell(r + 3, c + 1);
            cell.occupied = 1;
            cell.kind = LongChain[r][c] >> 4;
            cell.colour = LongChain[r][c] & 0x0F;
            SetCellSprite(cell.kind, cell.colour, cell);
        }
    }
    return board;
}

} // namespace

int main() {
    auto engine = std::make_unique<EngineState>();
    NullSink sink;
    const Board board = LongChainBoard();
    const PairGem gem;
    constexpr int calls = 2000;
    int steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        // The snapshot queue is emptied before each call, and the board is const, so every call
        // resolves the same cells from the same start.
        engine->ownSnapshots = SnapshotQueue{};
        ResolveBoard(*engine, board, gem, gem, PlayerOwn, 1, sink);
        // Steps are summed over all calls and averaged when printed, while the snapshot count
        // printed is the one left by the last call.
        steps += engine->chainCount;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The elapsed time also includes the queue resets, and it is divided over all 2000 calls.
    const double us = std::chrono::duration<double, std::micro>(elapsed).count() / calls;
    std::printf("ResolveBoard, full well, %d chain steps, %d snapshots: %.1f us per call\n",
                steps / calls, engine->ownSnapshots.count, us);
    return 0;
}
