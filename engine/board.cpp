/*
 * Maps a gem's kind and colour to a sprite-sheet cell and texture, and empties cells.
 * SingleGemSprite holds the table; SetCellSprite and SetGemSprite apply it in place to a board
 * cell or a pair gem.
 */
#include "engine/board.h"

namespace {

// Colours 1 to 4 have sprites; 0 and anything above 4 make the table answer false.
bool IsGemColour(std::uint8_t colour) {
    return colour >= 1 && colour <= 4;
}

} // namespace

void ClearCell(BoardCell& cell) {
    cell = BoardCell{};
}

bool SingleGemSprite(std::uint8_t kind, std::uint8_t colour, std::uint8_t& spriteRow,
                     std::uint8_t& spriteCol, std::uint8_t& texture) {
    switch (kind) {
    case KindNormal:
        if (!IsGemColour(colour))
            return false;
        spriteRow = 1;
        // Normal gems use row 1, columns 5 to 8: colour 2 gives column 6.
        spriteCol = static_cast<std::uint8_t>(4 + colour);
        texture = TextureGems;
        return true;
    case KindCrash: {
        if (!IsGemColour(colour))
            return false;
        static constexpr std::uint8_t rows[4] = {2, 2, 3, 3};
        static constexpr std::uint8_t cols[4] = {1, 9, 1, 9};
        // Colours 1 and 2 use row 2, colours 3 and 4 use row 3, at columns 1 and 9 in turn: colour
        // 3 gives row 3, column 1.
        spriteRow = rows[colour - 1];
        spriteCol = cols[colour - 1];
        texture = TextureGems;
        return true;
    }
    // Colour is not checked, so a diamond of any colour gets row 4, column 1.
    case KindDiamond:
        spriteRow = 4;
        spriteCol = 1;
        texture = TextureGems;
        return true;
    case KindCounter:
        if (!IsGemColour(colour))
            return false;
        spriteRow = colour;
        spriteCol = 21; // the picture of countdown 5
        texture = TextureCounters;
        return true;
    default:
        return false;
    }
}

// The result is dropped, so a kind or colour the table lacks leaves the old sprite bytes in place.
void SetCellSprite(std::uint8_t, std::uint8_t, BoardCell& cell) {
    SingleGemSprite(cell.kind, cell.colour, cell.spriteRow, cell.spriteCol, cell.texture);
}

void SetGemSprite(PairGem& gem) {
    SingleGemSprite(gem.kind, gem.colour, gem.spriteRow, gem.spriteCol, gem.texture);
}
