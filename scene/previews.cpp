/*
 * Draws the background pieces that hide the two top rows of each well and the two-gem preview of
 * the next pair, at fixed design coordinates scaled by the layout. The own-well section combines
 * both for the own side.
 */
#include "scene/previews.h"

#include "scene/cell_drawing.h"

namespace {

struct Piece {
    int x, y, w, h;
};

// Rectangles given as x, y, width and height in design pixels.
constexpr Piece OwnCover{70, 56, 243, 80};
constexpr Piece OtherCover{713, 56, 247, 80};

// Only normal, crash and diamond gems are drawn; every other kind returns before drawing. The
// counter advances after the sprite is drawn, so the frame shown is the one from before the
// advance.
void DrawPreviewGem(PairGem& gem, int x, int y, float scaleX, float scaleY, const SceneLayout& l,
                    Drawer& d) {
    int k = 0;
    switch (gem.kind) {
    case KindNormal:
        break;
    case KindCrash:
        k = gem.animCounter;
        break;
    case KindDiamond:
        k = gem.animCounter / 2;
        break;
    default:
        return;
    }
    DrawSheetSprite(d, gem.texture, gem.spriteRow, gem.spriteCol, k,
                    static_cast<float>(x) * l.layoutScaleX, static_cast<float>(y) * l.layoutScaleY,
                    scaleX, scaleY);
    if (gem.kind == KindCrash)
        gem.animCounter = static_cast<std::uint8_t>((gem.animCounter + 1) % 8);
    else if (gem.kind == KindDiamond)
        gem.animCounter = static_cast<std::uint8_t>((gem.animCounter + 1) % 16);
}

} // namespace

void DrawWellCover(WellSide side, const SceneLayout& l, Drawer& d) {
    const Piece p = side == WellSide::Own ? OwnCover : OtherCover;
    DrawBackgroundPiece(d, p.x, p.y, p.w, p.h, l.layoutScaleX, l.layoutScaleY);
}

void DrawNextPair(WellSide side, EngineState& engine, const SceneLayout& l, Drawer& d) {
    const bool own = side == WellSide::Own;
    if (engine.scene.nextPairShown[own ? 0 : 1] != 1)
        return;
    float sx = l.layoutScaleX;
    float sy = l.layoutScaleY;
    // In the small layout both sides use the small gem height, but only the opponent's side also
    // uses the small gem width.
    if (!l.Large()) {
        sy = l.SmallGemY();
        if (!own)
            sx = l.SmallGemX();
    }
    // Gem B is drawn 40 design pixels below gem A.
    const int x = own ? 352 : 639;
    DrawPreviewGem(own ? engine.nextGemA : engine.otherNextGemA, x, 162, sx, sy, l, d);
    DrawPreviewGem(own ? engine.nextGemB : engine.otherNextGemB, x, 202, sx, sy, l, d);
}

void OwnCoverAndPreviewSection(SceneContext& ctx) {
    DrawWellCover(WellSide::Own, ctx.scene.layout, ctx.drawer);
    DrawNextPair(WellSide::Own, ctx.engine, ctx.scene.layout, ctx.drawer);
}
