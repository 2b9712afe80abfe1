#include "tools/harness/landings.h"

#include "engine/pair_moves.h"

bool SameSharedFields(const BoardCell& a, const BoardCell& b) {
    if (a.occupied != b.occupied)
        return false;
    if (a.occupied != 1)
        return true;
    if (a.kind != b.kind || a.colour != b.colour || a.counter != b.counter ||
        a.inPowerGem != b.inPowerGem)
        return false;
    return a.inPowerGem != 1 || (a.powerBottom == b.powerBottom && a.powerRight == b.powerRight &&
                                 a.powerHeight == b.powerHeight && a.powerWidth == b.powerWidth);
}

std::string SharedWellText(const Board& board) {
    std::string out;
    for (int r = 1; r <= BoardRows; ++r) {
        if (r > 1)
            out += '/';
        for (int c = 1; c <= BoardCols; ++c) {
            if (c > 1)
                out += ' ';
            const BoardCell& cell = board.Cell(r, c);
            if (cell.occupied != 1) {
                out += '.';
                continue;
            }
            out += std::to_string(cell.kind);
            out += ':';
            out += std::to_string(cell.colour);
            out += ':';
            out += std::to_string(cell.counter);
            if (cell.inPowerGem == 1) {
                out += ":p";
                for (int v :
                     {cell.powerBottom, cell.powerRight, cell.powerHeight, cell.powerWidth}) {
                    out += ',';
                    out += std::to_string(v);
                }
            }
        }
    }
    return out;
}

bool LandingWatch::OwnLanded(const EngineState& e) {
    const bool landed = ownResolved == 0 && e.scene.ownResolved == 1;
    ownResolved = e.scene.ownResolved;
    return landed;
}

// The frame resolved a landing on the mirror: the step of the moves event
// advanced (skipped moves included) past a landing, the pair is gone and the
// landing is resolved. (A landing that is the only entry of its event leaves
// otherResolved at 1 across the frame, so its edge alone is not enough.)
bool LandingWatch::MirrorLanded(const EngineState& e) {
    const SceneFields& f = e.scene;
    const bool landed = replayingMoves == 1 && f.replayStep > replayStep && f.otherResolved == 1 &&
                        f.otherLastAction == MoveLanded && f.bOtherRow1 == 0 && f.bOtherCol1 == 0 &&
                        f.bOtherRow2 == 0 && f.bOtherCol2 == 0;
    replayingMoves = f.replayingMoves;
    replayStep = f.replayStep;
    return landed;
}
