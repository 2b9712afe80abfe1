/*
 * Packs each cell of a well into 11 bytes and keeps the results in a ring of 24 slots.
 * PushSnapshot writes at writeIndex and PopSnapshot reads at readIndex. Both advance modulo 24 and
 * count holds the number of filled slots, so snapshots come back in the order they were pushed.
 * Each two-field byte keeps only the low four bits of each field. Example: row 15, column 6 packs
 * to 0xF6, which High and Low split back into 15 and 6.
 */
#include "engine/snapshots.h"

namespace {

std::uint8_t Pack(std::uint8_t high, std::uint8_t low) {
    // Bits above the fourth are dropped, so a field above 15 does not survive a push and pop.
    return static_cast<std::uint8_t>(((high & 0x0F) << 4) | (low & 0x0F));
}
std::uint8_t High(std::uint8_t b) {
    return static_cast<std::uint8_t>(b >> 4);
}
std::uint8_t Low(std::uint8_t b) {
    return static_cast<std::uint8_t>(b & 0x0F);
}

} // namespace

int PushSnapshot(SnapshotQueue& queue, const Board& board) {
    // A full queue rejects the push and leaves every slot and index unchanged.
    if (queue.count >= SnapshotSlots)
        return 0;
    BoardSnapshot& slot = queue.slots.at(queue.writeIndex % SnapshotSlots);
    int i = 0;
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = board.Cell(r, c);
            SnapshotCell& out = slot.cells[i++];
            out.position = Pack(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c));
            out.occupiedCounter = Pack(cell.occupied, cell.counter);
            out.colourKind = Pack(cell.colour, cell.kind);
            out.markPower = Pack(cell.clearMark, cell.inPowerGem);
            out.powerCorner = Pack(cell.powerBottom, cell.powerRight);
            out.powerSize = Pack(cell.powerHeight, cell.powerWidth);
            out.spriteRow = cell.spriteRow;
            out.spriteCol = cell.spriteCol;
            // The low half of the texture byte is always zero.
            out.texture = Pack(cell.texture, 0);
            out.wave = cell.wave;
            out.fallRows = cell.fallRows;
        }
    }
    queue.count = static_cast<std::uint8_t>(queue.count + 1);
    queue.writeIndex = static_cast<std::uint8_t>((queue.writeIndex + 1) % SnapshotSlots);
    return -1;
}

int PopSnapshot(SnapshotQueue& queue, Board& board) {
    if (queue.count == 0)
        return 0;
    const BoardSnapshot& slot = queue.slots.at(queue.readIndex % SnapshotSlots);
    for (const SnapshotCell& in : slot.cells) {
        const int r = High(in.position);
        const int c = Low(in.position);
        // A record naming no cell of the well (a slot never pushed) is skipped.
        if (!Board::InWell(r, c))
            continue;
        BoardCell& cell = board.Cell(r, c);
        cell.occupied = High(in.occupiedCounter);
        cell.counter = Low(in.occupiedCounter);
        cell.colour = High(in.colourKind);
        cell.kind = Low(in.colourKind);
        cell.clearMark = High(in.markPower);
        cell.inPowerGem = Low(in.markPower);
        cell.powerBottom = High(in.powerCorner);
        cell.powerRight = Low(in.powerCorner);
        cell.powerHeight = High(in.powerSize);
        cell.powerWidth = Low(in.powerSize);
        cell.spriteRow = in.spriteRow;
        cell.spriteCol = in.spriteCol;
        cell.texture = High(in.texture);
        // animFrame is not stored in a snapshot, so every popped cell restarts at frame 0.
        cell.animFrame = 0;
        cell.wave = in.wave;
        cell.fallRows = in.fallRows;
    }
    queue.count = static_cast<std::uint8_t>(queue.count - 1);
    queue.readIndex = static_cast<std::uint8_t>((queue.readIndex + 1) % SnapshotSlots);
    return -1;
}
