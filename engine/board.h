// The well, its cells, the pair gem records and the dealt pair sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int BoardRows = 15;
inline constexpr int BoardCols = 6;
inline constexpr int BoardCells = BoardRows * BoardCols;
inline constexpr int FirstVisibleRow = 3;

// BoardCell.kind and PairGem.kind.
inline constexpr std::uint8_t KindNone = 0;
inline constexpr std::uint8_t KindNormal = 1;
inline constexpr std::uint8_t KindCrash = 2;
inline constexpr std::uint8_t KindDiamond = 3;
inline constexpr std::uint8_t KindCounter = 4;
inline constexpr std::uint8_t KindIncoming = 5;

// BoardCell.texture and PairGem.texture: 1-based sprite sheet numbers.
inline constexpr std::uint8_t TextureGems = 1;
inline constexpr std::uint8_t TextureCounters = 3;
inline constexpr std::uint8_t TextureIncoming = 4;

// Sheet cells are 38 by 38 pixels.
inline constexpr int SpriteSize = 38;

struct BoardCell {
    std::uint8_t occupied = 0;
    std::uint8_t colour = 0;
    std::uint8_t kind = 0;
    std::uint8_t clearMark = 0;
    std::uint8_t inPowerGem = 0;
    std::uint8_t powerBottom = 0;
    std::uint8_t powerRight = 0;
    std::uint8_t powerHeight = 0;
    std::uint8_t powerWidth = 0;
    std::uint8_t counter = 0;
    std::uint8_t spriteRow = 0;
    std::uint8_t spriteCol = 0;
    std::uint8_t texture = 0;
    std::uint8_t animFrame = 0;
    std::uint8_t wave = 0;
    std::uint8_t fallRows = 0;

    bool operator==(const BoardCell&) const = default;
};
static_assert(sizeof(BoardCell) == 16);

// One well: rows 1 (top) to 15, columns 1 (left) to 6, kept column by column.
// Rows 1 and 2 are the hidden spawn rows.
struct Board {
    std::array<BoardCell, BoardCells> cells{};

    static constexpr bool InWell(int row, int col) {
        return row >= 1 && row <= BoardRows && col >= 1 && col <= BoardCols;
    }
    // A cell by (row, column); a position outside the well throws std::out_of_range.
    BoardCell& Cell(int row, int col) { return cells.at(Index(row, col)); }
    const BoardCell& Cell(int row, int col) const { return cells.at(Index(row, col)); }

    bool operator==(const Board&) const = default;

    // Position of (row, col) in `cells`; BoardCells for a position outside the well.
    static constexpr std::size_t Index(int row, int col) {
        return InWell(row, col) ? static_cast<std::size_t>((col - 1) * BoardRows + (row - 1))
                                : BoardCells;
    }
};

// One gem of the falling pair, of a preview pair or of the pivot overlay.
struct PairGem {
    std::uint8_t row = 0; // 0 = no gem on the well
    std::uint8_t col = 0;
    std::uint8_t colour = 0;
    std::uint8_t kind = 0;
    std::uint8_t spriteRow = 0;
    std::uint8_t spriteCol = 0;
    std::uint8_t texture = 0;
    std::uint8_t landed = 0;
    std::uint8_t pivot = 0;
    std::uint8_t animCounter = 0;

    bool operator==(const PairGem&) const = default;
};
static_assert(sizeof(PairGem) == 10);

inline constexpr int PairCount = 100;
inline constexpr int PairSequenceSize = 2 * PairCount;

// The 100 pairs of a game, one byte per gem: kind x 16 + colour. Pair i is
// bytes 2i - 1 (gem A) and 2i (gem B), numbered 1 to 200.
struct PairSequence {
    std::array<std::uint8_t, PairSequenceSize> bytes{};

    std::uint8_t& Byte(int index) { return bytes.at(static_cast<std::size_t>(index - 1)); }
    std::uint8_t Byte(int index) const { return bytes.at(static_cast<std::size_t>(index - 1)); }

    bool operator==(const PairSequence&) const = default;
};

inline constexpr std::uint8_t SequenceKind(std::uint8_t gemByte) {
    return gemByte >> 4;
}
inline constexpr std::uint8_t SequenceColour(std::uint8_t gemByte) {
    return gemByte & 0x0F;
}

// Sets all 16 fields of the cell to 0.
void ClearCell(BoardCell& cell);

// Sets the cell's three sprite bytes from its own kind and colour by the sprite
// table; callers pass the cell's kind and colour, the choice is made from the cell.
void SetCellSprite(std::uint8_t kind, std::uint8_t colour, BoardCell& cell);

// The same table applied to a pair gem.
void SetGemSprite(PairGem& gem);

// The single-gem sprite of a kind and colour. Answers false, leaving the three
// outputs alone, where the table keeps the sprite unchanged.
bool SingleGemSprite(std::uint8_t kind, std::uint8_t colour, std::uint8_t& spriteRow,
                     std::uint8_t& spriteCol, std::uint8_t& texture);
