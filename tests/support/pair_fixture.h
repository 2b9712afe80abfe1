// An own well with a falling pair on it, for tests of the pair's moves.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/pair_moves.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_fakes.h"

// Gem A is a normal gem of colour 1, gem B (the pivot) of colour 2; the rest
// of the well should use colours 3 and 4.
struct PairRig {
    EngineState engine;
    RecordingSound sound;
    RecordingFrameSink frames;

    PairRig(std::string_view well, int rowA, int colA, int rowB, int colB) {
        engine.ownBoard = BoardFromText(well);
        Put(engine.fallingGemA, rowA, colA, 1, 0);
        Put(engine.fallingGemB, rowB, colB, 2, 1);
        engine.pairState = PairStateFalling;
        RecomputePairLanded(engine, engine.fallingGemA, engine.fallingGemB);
        engine.link.playerSlots[0].seat = 4;
    }

    PairGem& a() { return engine.fallingGemA; }
    PairGem& b() { return engine.fallingGemB; }

    void Move(int action) { MovePair(engine, action, a(), b(), sound, frames); }
    void Step() { StepPairDown(engine, a(), b(), frames); }

    // "rowA,colA rowB,colB" of the records.
    std::string Where() const {
        const PairGem& ga = engine.fallingGemA;
        const PairGem& gb = engine.fallingGemB;
        return std::to_string(ga.row) + "," + std::to_string(ga.col) + " " +
               std::to_string(gb.row) + "," + std::to_string(gb.col);
    }

    // The records and the well agree: gem A's cell holds colour 1, gem B's
    // colour 2, and no other cell holds either.
    ::testing::AssertionResult Consistent() const {
        const Board& board = engine.ownBoard;
        for (int r = 1; r <= BoardRows; ++r) {
            for (int c = 1; c <= BoardCols; ++c) {
                const BoardCell& cell = board.Cell(r, c);
                const bool atA = r == engine.fallingGemA.row && c == engine.fallingGemA.col;
                const bool atB = r == engine.fallingGemB.row && c == engine.fallingGemB.col;
                const int want = atA ? 1 : atB ? 2 : 0;
                const int has = cell.occupied && cell.colour <= 2 ? cell.colour : 0;
                if (want != has)
                    return ::testing::AssertionFailure()
                           << "cell " << r << "," << c << " holds colour " << int(cell.colour)
                           << "\n"
                           << BoardText(board, true);
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    void Put(PairGem& gem, int row, int col, int colour, int pivot) {
        gem = PairGem{};
        gem.row = static_cast<std::uint8_t>(row);
        gem.col = static_cast<std::uint8_t>(col);
        gem.colour = static_cast<std::uint8_t>(colour);
        gem.kind = KindNormal;
        gem.pivot = static_cast<std::uint8_t>(pivot);
        SetGemSprite(gem);
        BoardCell& cell = engine.ownBoard.Cell(row, col);
        cell.occupied = 1;
        cell.colour = gem.colour;
        cell.kind = gem.kind;
        SetCellSprite(cell.kind, cell.colour, cell);
    }
};
