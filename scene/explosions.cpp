/*
 * Scans, sounds and draws the cells marked for clearing in one well, seen through an ExplosionWell
 * that binds a board and its ExplosionState to per-frame drawing details. ScanExplosion works only
 * while state.scan is 1. It groups marked power-gem cells by their bottom-right corner, records
 * each group's highest wave and the highest wave overall, and clears scan once a wave above zero
 * is seen. PlayExplosionSounds consumes that maximum: it plays one effect at once, or, for three
 * waves or more, paces one effect every third call. DrawMarkedCells draws a marked cell as
 * exploding once chainClock reaches its wave, and as a waiting gem before that.
 */
#include "scene/explosions.h"

#include "scene/cell_drawing.h"

namespace {

constexpr const char* BombOne = "\\sound\\bombone.wav";
constexpr const char* CrystalBomb = "\\sound\\ctystalbomb.wav";
// Each explosion frame is a 120-pixel square on the sheet. A cell plays ten of them along one
// sheet row, picked by spriteCol - 1 + animFrame.
constexpr int ExplosionFrame = 120;
constexpr int ExplosionFrames = 10;

// A cell takes part only when it is both occupied and marked for clearing.
bool IsMarked(const BoardCell& c) {
    return c.occupied == 1 && c.clearMark == 1;
}

struct Scale {
    float x;
    float y;
};

float F(double v) {
    return static_cast<float>(v);
}

// Scale of a waiting power-gem cell by its place in the power gem.
Scale WaitingPowerScale(const BoardCell& c, int r, int col, bool own, const SceneLayout& l) {
    // The power gem's top and left come from its bottom-right corner and size; for example
    // powerBottom 10 and powerHeight 3 give top 8. Right-edge cells above the corner mostly
    // stretch only in y. Bottom-edge cells left of the corner stretch in x. The corner keeps scale
    // 1 except in the small own layout. Inner cells stretch both ways.
    const int top = c.powerBottom - c.powerHeight + 1;
    const int left = c.powerRight - c.powerWidth + 1;
    const bool large = l.Large();
    Scale s{1.0f, 1.0f};
    if (col == c.powerRight && top <= r && r < c.powerBottom) {
        s = own ? (large ? Scale{1, F(41.0 / 38)} : Scale{F(40.0 / 41), F(42.0 / 38)})
                : (large ? Scale{1, F(43.0 / 38)} : Scale{1, F(42.0 / 38)});
    } else if (r == c.powerBottom && left <= col && col < c.powerRight) {
        s = own ? (large ? Scale{F(40.0 / 38), 1} : Scale{F(41.0 / 38), F(40.0 / 41)})
                : (large ? Scale{F(40.0 / 38), 1} : Scale{F(41.0 / 38), 1});
    } else if (r == c.powerBottom && col == c.powerRight) {
        s = own && !large ? Scale{F(40.0 / 41), F(40.0 / 41)} : Scale{1, 1};
    } else {
        s = own ? (large ? Scale{F(40.0 / 38), F(41.0 / 38)} : Scale{F(41.0 / 38), F(42.0 / 38)})
                : (large ? Scale{F(40.0 / 38), F(43.0 / 38)} : Scale{F(41.0 / 38), F(42.0 / 38)});
    }
    // The factors are relative, so the layout scale is applied last. An inner cell of the
    // opponent's large well gets 40/38 × layoutScaleX by 43/38 × layoutScaleY.
    return {s.x * l.layoutScaleX, s.y * l.layoutScaleY};
}

// A null gem never matches, so the own well passes gemA and gemB without checking them first.
bool UnlandedPairGemAt(const PairGem* g, int r, int c) {
    return g != nullptr && g->landed == 0 && g->row == r && g->col == c;
}

// Draws one frame of a marked cell whose wave has come. It pins the sprite to the explosion sheet
// row and column 1, draws frame animFrame and advances it, and stops drawing at ten frames.
// SettleTest counts the well as still exploding until then.
void DrawExploding(ExplosionWell& w, BoardCell& cell, int r, int c, const SceneLayout& l,
                   Drawer& d) {
    const int sheetRow = ExplosionSheetRow(cell);
    if (sheetRow == 0) {
        // No sheet row for this colour or power flag: it finishes unseen after
        // its ten frames instead of holding the well unsettled for ever.
        if (cell.animFrame < ExplosionFrames)
            ++cell.animFrame;
        return;
    }
    cell.spriteRow = static_cast<std::uint8_t>(sheetRow);
    cell.spriteCol = 1;
    if (cell.animFrame >= ExplosionFrames)
        return;
    const float sx = l.layoutScaleX;
    const float sy = l.layoutScaleY;
    double x = 0;
    double y = 0;
    if (w.own) {
        // The frame is placed one cell up and left of the gem (the extra -40 or -31), so the
        // 120-pixel square covers the cell and its neighbours. Row 3 maps to the board's top edge;
        // the small own layout adds an unscaled 31-pixel pitch to the scaled board origin.
        x = static_cast<float>(l.ownBoardX + 40 * (c - 1) - 40) * sx;
        y = l.Large()
                ? static_cast<float>(l.ownBoardY + 40 * (r - 3) - 40) * sy
                : static_cast<float>(l.ownBoardY) * sy + static_cast<float>(31 * (r - 3) - 31);
    } else {
        x = static_cast<float>(l.otherBoardX + 40 * (c - 1) - 40) * sx;
        y = static_cast<float>(l.otherBoardY + 40 * (r - 3) - 40) * sy;
    }
    // Sheet coordinates are in frame units: with spriteCol 1 and animFrame 4 the source x is 480,
    // and sheet row 5 gives source y 480.
    DrawSpriteAt(d, TexExplosions, ExplosionFrame * (cell.spriteCol - 1 + cell.animFrame),
                 ExplosionFrame * (cell.spriteRow - 1), ExplosionFrame, ExplosionFrame, x, y, sx,
                 sy);
    ++cell.animFrame;
}

// The bottom row never falls. A vertical pair is tested below its lower gem for both gems, so they
// fall together; for example, rows 5 and 6 in column 3 both test cell (7, 3). Any other cell tests
// the cell directly beneath it.
bool OtherPairGemFalls(const ExplosionWell& w, int r, int c) {
    if (r >= BoardRows)
        return false;
    if (w.pairCol1 == w.pairCol2 && w.pairRow1 != w.pairRow2) {
        const int lower = w.pairRow1 > w.pairRow2 ? w.pairRow1 : w.pairRow2;
        return lower < BoardRows && w.board.Cell(lower + 1, c).occupied == 0;
    }
    return w.board.Cell(r + 1, c).occupied == 0;
}

// Waiting marked cells of the own well that sit under an unlanded pair gem are skipped. The
// opponent's pair cells are drawn at their rest place, lowered by fallOffset while the pair can
// still fall. For these pair cells neither the power scale nor the kind filter applies.
void DrawWaiting(ExplosionWell& w, const BoardCell& cell, int r, int c, const SceneLayout& l,
                 Drawer& d) {
    const float sx = l.layoutScaleX;
    const float sy = l.layoutScaleY;
    if (w.own && (UnlandedPairGemAt(w.gemA, r, c) || UnlandedPairGemAt(w.gemB, r, c)))
        return;
    if (!w.own && ((r == w.pairRow1 && c == w.pairCol1) || (r == w.pairRow2 && c == w.pairCol2))) {
        const double x = static_cast<float>(l.otherBoardX + 40 * (c - 1)) * sx;
        const float rest = static_cast<float>(l.otherBoardY + 40 * (r - 3));
        double y = rest * sy;
        if (OtherPairGemFalls(w, r, c))
            y = l.Large() ? (rest + w.fallOffset) * sy
                          : static_cast<float>(l.otherBoardY) * sy +
                                static_cast<float>(31 * (r - 3)) + w.fallOffset;
        DrawSheetSprite(d, cell.texture, cell.spriteRow, cell.spriteCol, 0, x, y, sx, sy);
        return;
    }
    double x = 0;
    double y = 0;
    if (w.own) {
        x = static_cast<float>(l.ownBoardX + 40 * (c - 1)) * sx;
        y = l.Large() ? static_cast<float>(l.ownBoardY + 40 * (r - 3)) * sy
                      : static_cast<float>(l.ownBoardY) * sy + static_cast<float>(31 * (r - 3));
    } else {
        x = static_cast<float>(l.otherBoardX + 40 * (c - 1)) * sx;
        y = static_cast<float>(l.otherBoardY + 40 * (r - 3)) * sy;
    }
    // Non-power cells keep the plain layout scale. Kinds outside the KindNormal..KindCounter range
    // are not drawn at all.
    Scale s{sx, sy};
    if (cell.inPowerGem == 1)
        s = WaitingPowerScale(cell, r, c, w.own, l);
    else if (cell.kind < KindNormal || cell.kind > KindCounter)
        return;
    DrawSheetSprite(d, cell.texture, cell.spriteRow, cell.spriteCol, 0, x, y, s.x, s.y);
}

} // namespace

// Plain colours 1–4 map to odd rows 1, 3, 5, 7, and power colours 1–4 to even rows 2, 4, 6, 8. A
// plain colour 0 maps to row 9. Colour 3, for example, gives row 5 plain and row 6 in a power gem;
// every other combination yields 0.
int ExplosionSheetRow(const BoardCell& c) {
    if (c.inPowerGem == 0) {
        if (c.colour >= 1 && c.colour <= 4)
            return 2 * c.colour - 1;
        if (c.colour == 0)
            return 9;
    } else if (c.inPowerGem == 1 && c.colour >= 1 && c.colour <= 4) {
        return 2 * c.colour;
    }
    return 0;
}

void ScanExplosion(ExplosionWell& w) {
    ExplosionState& s = w.state;
    if (s.scan != 1)
        return;
    // The group table is rebuilt on each scan. maxWave is not reset here; PlayExplosionSounds
    // clears it after use.
    for (int g = 0; g < ExplosionGroups; ++g) {
        s.groupTopWave[g] = 0;
        s.groupSoundWave[g] = 0;
        s.groupBottom[g] = 0;
        s.groupRight[g] = 0;
    }
    s.groupCount = 0;
    for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            const BoardCell& cell = w.board.Cell(r, c);
            if (!IsMarked(cell))
                continue;
            if (cell.inPowerGem == 1) {
                // The bottom-right corner identifies a power gem, and a corner is added only when
                // no earlier entry has it. A lookup therefore finds at most one group.
                int found = -1;
                for (int g = 0; g < s.groupCount; ++g)
                    if (s.groupBottom[g] == cell.powerBottom && s.groupRight[g] == cell.powerRight)
                        found = g;
                if (found >= 0) {
                    if (cell.wave > s.groupTopWave[found])
                        s.groupTopWave[found] = cell.wave;
                } else if (s.groupCount < ExplosionGroups) {
                    // Power gems beyond the tenth are not told apart; the
                    // table is never written past its end.
                    const int g = s.groupCount++;
                    s.groupTopWave[g] = cell.wave;
                    // groupSoundWave starts at the wave where the group was first seen. It is the
                    // step at which the group's crystal sound is due next.
                    s.groupSoundWave[g] = cell.wave;
                    s.groupBottom[g] = cell.powerBottom;
                    s.groupRight[g] = cell.powerRight;
                }
            }
            if (cell.wave > s.maxWave)
                s.maxWave = cell.wave;
        }
    }
    // Scanning stops only once a wave above zero turns up. A snapshot with no marked cells, or
    // only wave-0 ones, keeps scan at 1 and is scanned again on the next call.
    if (s.maxWave > 0)
        s.scan = 0;
}

void PlayExplosionSounds(ExplosionWell& w, SoundPort& sound) {
    ExplosionState& s = w.state;
    // One wave plays a single effect with argument 0; two waves play it with argument 1 in the own
    // well. Three or more start the paced sequence. Clearing maxWave makes each scan trigger this
    // only once.
    if (s.maxWave == 1)
        PlayEffect(sound, BombOne, 0);
    else if (s.maxWave == 2)
        PlayEffect(sound, BombOne, w.own ? 1 : 0);
    else if (s.maxWave >= 3)
        s.soundWaves = s.maxWave;
    s.maxWave = 0;
    if (s.soundWaves <= 0)
        return;
    // Every third call advances soundStep. A group whose sound wave equals the step, and has not
    // passed its top wave, plays the crystal effect and moves on to its next wave. Otherwise the
    // plain effect plays with argument soundStep % 4.
    if (++s.soundTick == 3) {
        ++s.soundStep;
        int group = -1;
        for (int g = 0; g < s.groupCount && group < 0; ++g)
            if (s.groupSoundWave[g] == s.soundStep && s.groupSoundWave[g] <= s.groupTopWave[g])
                group = g;
        if (group >= 0) {
            // In the opponent's well a group sounds only once: with its top wave zeroed, the <=
            // test fails from then on.
            if (!w.own)
                s.groupTopWave[group] = 0;
            ++s.groupSoundWave[group];
            PlayEffect(sound, CrystalBomb, 1);
        } else {
            PlayEffect(sound, BombOne, s.soundStep % 4);
        }
        s.soundTick = 0;
    }
    // The own well stops after soundWaves - 1 steps and the opponent's after soundWaves. With four
    // waves, the own well plays three sounds (calls 3, 6 and 9) and the opponent's plays four.
    if (s.soundStep == (w.own ? s.soundWaves - 1 : s.soundWaves)) {
        s.soundWaves = 0;
        s.soundStep = 0;
    }
}

void DrawMarkedCells(ExplosionWell& w, const SceneLayout& l, Drawer& d) {
    for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            BoardCell& cell = w.board.Cell(r, c);
            if (!IsMarked(cell))
                continue;
            // chainClock is compared with each cell's wave. Wave-2 cells, for example, wait until
            // the clock reaches 2, so successive waves explode one after another.
            if (cell.wave <= w.chainClock)
                DrawExploding(w, cell, r, c, l, d);
            else
                DrawWaiting(w, cell, r, c, l, d);
        }
    }
}
