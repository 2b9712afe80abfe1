// Gem, counter-gem, incoming-gem, explosion and warning sheets (pictures 1
// to 5). Sprites are 38x38 on a 38-pixel grid; explosions 120x120.
#include <cmath>
#include <string>
#include <tuple>

#include "assets/art.h"

namespace qvrn::assets {

namespace {

// Width and height of every sprite cell and the pitch of the sheet grid. PlaceSprite turns 1-based
// rows and columns into pixels with it, and the sheet sizes follow from it: 684x228 is 18 columns
// by 6 rows.
constexpr int kCell = 38;
constexpr float kPi = 3.14159265f;

// Gives a shader that blends top into bottom along y only, clamped at both ends. With y0 = 2 and
// y1 = 36, a pixel at y = 19 gets an even mix, and anything above 2 or below 36 gets the pure end
// colour.
Shader Vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}

// Draws a four-pointed star with inner radius 0.22 x size, plus a softer glow around a small
// central circle. Both are given the star's bounding square, so the caller only supplies the
// centre, size and overall alpha.
void Sparkle(Canvas& c, float x, float y, float size, float alpha) {
    Rgba white = Col(255, 255, 255, alpha);
    Fill(c, BoxOf(x - size, y - size, x + size, y + size), StarSdf(x, y, size, size * 0.22f, 4, 0),
         white);
    GlowAround(c, BoxOf(x - size, y - size, x + size, y + size), CircleSdf(x, y, size * 0.2f),
               Col(255, 255, 255, alpha * 0.7f), size * 0.8f);
}

// Rows and columns are 1-based. Row 2, column 9 lands at pixel (304, 38).
void PlaceSprite(Canvas& sheet, const Canvas& sprite, int row, int column) {
    Paste(sheet, sprite, (column - 1) * kCell, (row - 1) * kCell);
}

// Tile 1 to 9 is one cell of a 3x3 block, numbered row by row. tr and tc give the cell's row and
// column, 0 to 2. A side that lies inside the block is pushed far out, to -200 or 238, so the
// rounded corners and the outline fall outside the cell and the cell edge stays solid. Only the
// block's outer sides are inset to 1 and 37. The centre tile (5) therefore has no visible outline
// at all.
Canvas PowerTile(int colour, int tile) {
    Canvas c(kCell, kCell);
    int tr = (tile - 1) / 3, tc = (tile - 1) % 3; // 0 top/left, 2 bottom/right
    float x0 = tc == 0 ? 1.f : -200.f, x1 = tc == 2 ? 37.f : 238.f;
    float y0 = tr == 0 ? 1.f : -200.f, y1 = tr == 2 ? 37.f : 238.f;
    Sdf body = RoundRectSdf(x0, y0, x1, y1, 7);
    Rgba base = GemColour(colour);
    // a sheen of diagonal bands with the tile's period, so tiles join seamlessly
    Shader shade = [base](float x, float y) {
        // The period along x + y is exactly kCell, so the band pattern repeats from cell to cell
        // and neighbouring tiles line up. The scale runs from 0.92 to 1.08.
        float band = 0.5f + 0.5f * std::sin(2 * kPi * (x + y) / kCell);
        return Scale(base, 0.92f + 0.16f * band);
    };
    Emboss e;
    e.bevel = 7;
    FillEmbossed(c, {0, 0, kCell, kCell}, body, shade, e);
    // The inner highlight ring sits 9 pixels inside the body. On sides pushed out of the cell,
    // this ring is off-canvas too.
    Fill(c, {0, 0, kCell, kCell}, Outline(Inset(body, 9), 0.7f), Col(255, 255, 255, 0.45f));
    Fill(c, {0, 0, kCell, kCell}, Outline(body, 0.6f), Scale(base, 0.35f));
    // Only the top-left tile gets the glare ellipse, so each 3x3 block shows a single glare.
    if (tile == 1) {
        Fill(c, {0, 0, kCell, kCell}, EllipseSdf(16, 13, 9, 5), Col(255, 255, 255, 0.45f));
    }
    return c;
}

// Builds one animation frame of a numbered counter. It draws a darkened embossed plate, a dark
// inner plate, a diagonal glint whose position depends on frame (0 to 3), then the number with a
// brightness pulse, and finally the outline on top.
Canvas CounterSprite(Fonts& fonts, int colour, int number, int frame) {
    Canvas c(kCell, kCell);
    Rgba base = Scale(GemColour(colour), 0.72f);
    Sdf body = RoundRectSdf(1.5f, 1.5f, 36.5f, 36.5f, 4);
    Emboss e;
    e.bevel = 4;
    e.highlight = 0.3f;
    FillEmbossed(c, {0, 0, kCell, kCell}, body,
                 Vertical(Scale(base, 1.15f), Scale(base, 0.8f), 0, kCell), e);
    // a dark inner plate carries the number
    Fill(c, {0, 0, kCell, kCell}, RoundRectSdf(7, 7, 31, 31, 5), Col(0, 0, 0, 0.28f));
    // glint sweeping across in four steps
    float gx = -6 + frame * 14.f;
    Fill(
        c, {0, 0, kCell, kCell},
        [body, gx](float x, float y) {
            // The glint is the intersection (max) of the body and a 6-pixel band across the
            // diagonal (x + y) / 1.41. The band is centred at gx + 6, which gives 0, 14, 28 and 42
            // over the four frames, so it sweeps from the top-left corner to the bottom-right.
            return std::max(body(x, y), std::fabs((x + y) / 1.41f - gx - 6) - 3);
        },
        Col(255, 255, 255, 0.22f));
    // Over frames 0 to 3, pulse is 1.0, 0.85, 0.7 and 0.85, which dims and restores the number's
    // colours.
    float pulse = 0.85f + 0.15f * std::cos(frame * kPi / 2);
    TextStyle st;
    st.size = 24;
    st.bold = true;
    st.top = Scale(Col(255, 255, 255), pulse);
    st.bottom = Scale(Col(255, 240, 200), pulse);
    st.outline = Col(20, 10, 10, 0.95f);
    st.outlineWidth = 2;
    // The number is centred at (19, 19.5). The sheet builder passes counts 0 to 5.
    DrawTextCentred(c, fonts, std::to_string(number), 19, 19.5f, st);
    Fill(c, {0, 0, kCell, kCell}, Outline(body, 0.6f), Scale(base, 0.4f));
    return c;
}

// Frames 0 to 4 differ only in the tint hue. Frames 5, 6 and 7 are a landing: squash is 4, 2, 0
// and flash is 0.7, 0.45, 0.2, so the gem squashes, brightens and settles.
Canvas IncomingSprite(Fonts& fonts, int frame) {
    Canvas c(kCell, kCell);
    float squash = 0, flash = 0;
    if (frame >= 5) {
        squash = (frame == 5) ? 4.f : (frame == 6 ? 2.f : 0.f);
        flash = (frame == 5) ? 0.7f : (frame == 6 ? 0.45f : 0.2f);
    }
    // Squash moves the top edge down by squash and widens each side by half of it, while the
    // bottom stays at 36.5. In frame 5 the box is (-0.5, 5.5) to (38.5, 36.5).
    Sdf body = RoundRectSdf(1.5f - squash * 0.5f, 1.5f + squash, 36.5f + squash * 0.5f, 36.5f, 5);
    // Hue advances by 0.2 per frame. In the shader it is offset by (x + y) / 90, which gives a
    // diagonal colour drift.
    float hue = frame / 5.f;
    Shader shade = [hue](float x, float y) {
        Rgba silver = Mix(Col(225, 228, 240), Col(120, 125, 150), Clamp01(y / kCell));
        Rgba tint = Hsv(hue + (x + y) / 90.f, 0.35f, 1);
        return Mix(silver, tint, 0.25f);
    };
    Emboss e;
    e.bevel = 5;
    FillEmbossed(c, {0, 0, kCell, kCell}, body, shade, e);
    TextStyle st;
    st.size = 22;
    st.bold = true;
    st.top = Col(90, 60, 160);
    st.bottom = Col(40, 20, 90);
    st.outline = Col(255, 255, 255, 0.8f);
    st.outlineWidth = 1;
    // The question mark moves down by half the squash, so it stays centred in the shortened body.
    DrawTextCentred(c, fonts, "?", 19, 19.5f + squash * 0.5f, st);
    // The white flash covers the whole body, text included, and is drawn only in the landing
    // frames.
    if (flash > 0)
        Fill(c, {0, 0, kCell, kCell}, body, Col(255, 255, 255, flash));
    Fill(c, {0, 0, kCell, kCell}, Outline(body, 0.6f), Col(60, 60, 90));
    return c;
}

// Draws a pulsing frame with corner brackets. Alpha follows a sine stepped by 45 degrees per
// frame. Frame 0 gives about 0.71, and the range is 0.15 to 0.95.
Canvas PivotMarker(int frame) {
    Canvas c(kCell, kCell);
    float alpha = 0.55f + 0.4f * std::sin(frame * kPi / 4 + 0.4f);
    Sdf frameRing = Outline(RoundRectSdf(1.2f, 1.2f, 36.8f, 36.8f, 7), 1.3f);
    GlowAround(c, {0, 0, kCell, kCell}, frameRing, Col(255, 255, 180, alpha * 0.6f), 3);
    Fill(c, {0, 0, kCell, kCell}, frameRing, Col(255, 255, 220, alpha));
    // corner brackets
    for (auto [x, y, dx, dy] : {std::tuple{2.f, 2.f, 1.f, 1.f},
                                {36.f, 2.f, -1.f, 1.f},
                                {2.f, 36.f, 1.f, -1.f},
                                {36.f, 36.f, -1.f, -1.f}}) {
        // Each corner draws two 9-pixel strokes. dx and dy carry the signs that point them inward
        // along the edges.
        Fill(c, {0, 0, kCell, kCell}, SegmentSdf(x, y, x + dx * 9, y, 1.4f),
             Col(255, 255, 255, alpha));
        Fill(c, {0, 0, kCell, kCell}, SegmentSdf(x, y, x, y + dy * 9, 1.4f),
             Col(255, 255, 255, alpha));
    }
    return c;
}

// Explosion frame f of sheet row k (1 to 9), 120x120, centred on the cell.
Canvas ExplosionFrame(int row, int f) {
    // Picks the row type. Odd rows 1, 3, 5 and 7 are the plain gems of colours 1 to 4. Even rows
    // 2, 4, 6 and 8 are the power versions of the same colours, since (row + 1) / 2 gives 1, 2, 3,
    // 4 for both. Row 9 is the diamond, which uses colour 0 and so GemColour's default.
    Canvas c(120, 120);
    const bool diamond = row == 9;
    const bool power = !diamond && row % 2 == 0;
    const int colour = diamond ? 0 : (row + 1) / 2;
    Rgba base = GemColour(colour);
    // t runs from 0 to 1 over frames 0 to 9. Every size and fade below is a function of it.
    float t = f / 9.f;
    const float cx = 60, cy = 60;
    float reach = power ? 56.f : 46.f;
    // the gem itself, flaring white in the first frames
    if (f < 3) {
        Canvas gem = diamond ? DiamondSprite(0) : GemSprite(colour);
        // In frames 0 to 2 the gem shrinks to 38, 34 and 30 pixels, and a white overlay rises to
        // 0.25, 0.55 and 0.85. Frame 0 uses the sprite unscaled.
        Canvas big = f == 0 ? gem : Resample(gem, 38 - f * 4, 38 - f * 4);
        // Centres the gem. For f = 1 the gem is 34 wide, so off = 43.
        int off = 60 - big.w / 2;
        Composite(c, big, off, off);
        Fill(c, {0, 0, 120, 120}, RoundRectSdf(off, off, off + big.w, off + big.w, 6),
             Col(255, 255, 255, 0.25f + 0.3f * f));
    }
    // flash: a hot core that swells and cools into the gem's colour
    float flashR = 14 + reach * 0.55f * std::sqrt(t);
    // The flash is hidden in frame 0 while the gem is still whole, then fades linearly. At t = 1
    // it is down to 0.05.
    float flashA = f == 0 ? 0.f : Clamp01(1.15f - t * 1.1f);
    Fill(c, {0, 0, 120, 120}, CircleSdf(cx, cy, flashR), [=](float x, float y) {
        // d is the distance from the centre as a fraction of the flash radius. The alpha factor 1
        // - d^2 brings the edge down to zero.
        float d = std::hypot(x - cx, y - cy) / flashR;
        // The diamond's flash is a rainbow keyed to radius and time. Other gems go from near-white
        // at the core, through the brightened gem colour, to a darker rim.
        Rgba hot = diamond ? Hsv(d * 0.8f + t, 0.45f, 1)
                           : Mix(Mix(Col(255, 255, 235), Scale(base, 1.4f), Clamp01(d * 1.6f + t)),
                                 Scale(base, 0.8f), Clamp01(d - 0.4f));
        return WithAlpha(hot, flashA * (1 - d * d));
    });
    // shock ring
    if (f >= 1) {
        // The ring radius grows from 14 + reach/9 to 14 + reach. For power rows it reaches 70,
        // which is past the canvas edge 60 pixels from the centre. Its thickness shrinks from
        // about 4.8 to 0.8.
        float ringR = 14 + reach * t;
        Fill(c, {0, 0, 120, 120}, RingSdf(cx, cy, ringR, 4.5f * (1 - t) + 0.8f),
             WithAlpha(Mix(Scale(base, 1.3f), Col(255, 255, 255), 0.45f), Clamp01(1.1f - t)));
        GlowAround(c, {0, 0, 120, 120}, RingSdf(cx, cy, ringR, 2), WithAlpha(base, 0.5f * (1 - t)),
                   6);
    }
    // shards flying out and spinning
    Rng rng(static_cast<std::uint32_t>(row * 97 + 13));
    // The generator is seeded from the row only, so every frame of a row redraws the same shards
    // and sparks at the positions for that t. This keeps them moving smoothly across frames. The
    // order and number of Range calls must stay fixed for that to hold.
    int shards = power ? 14 : 10;
    for (int i = 0; i < shards; ++i) {
        // Shards are spaced evenly around the circle, each jittered by up to 0.25 radians.
        float angle = 2 * kPi * i / shards + rng.Range(-0.25f, 0.25f);
        float speed = rng.Range(0.6f, 1.f);
        float size = rng.Range(6, power ? 12.f : 10.f) * (1 - 0.5f * t);
        // sqrt(t) makes shards fast at first and slower later. The 10 * t^2 added to sy pulls them
        // downward over time.
        float dist = 6 + reach * speed * std::sqrt(t);
        float sx = cx + std::cos(angle) * dist, sy = cy + std::sin(angle) * dist + 10 * t * t;
        // Odd and even shards spin in opposite directions.
        float spin = angle + t * 6 * (i % 2 ? 1 : -1);
        std::vector<std::pair<float, float>> tri;
        // A lopsided triangle: the first vertex is at full size and the other two at 0.6 of it, so
        // the spin is visible.
        for (int k = 0; k < 3; ++k) {
            float a = spin + k * 2 * kPi / 3;
            float r = k == 0 ? size : size * 0.6f;
            tri.emplace_back(sx + std::cos(a) * r, sy + std::sin(a) * r);
        }
        Rgba shardColour = diamond ? Hsv(i / static_cast<float>(shards), 0.6f, 1) : base;
        // Shards are invisible in frame 0 but still consume random numbers, so later frames match.
        float alpha = f < 1 ? 0.f : Clamp01(1.35f - t);
        Fill(c, BoxOf(sx - size, sy - size, sx + size, sy + size), PolygonSdf(tri),
             [=](float x, float y) {
                 // The shading lightens the part of each shard to the right and above its centre.
                 // The mix reaches 0.75 white at most.
                 float k = Clamp01(0.5f + ((x - sx) - (y - sy)) / (3 * size));
                 return WithAlpha(Mix(Scale(shardColour, 0.85f), Col(255, 255, 255), k * 0.75f),
                                  alpha);
             });
    }
    // sparks
    for (int i = 0; i < (power ? 18 : 10); ++i) {
        float angle = rng.Range(0, 2 * kPi);
        float dist = 8 + reach * rng.Range(0.5f, 1.1f) * t;
        float sx = cx + std::cos(angle) * dist, sy = cy + std::sin(angle) * dist;
        // Sparks appear from frame 2 on. Earlier frames still draw them at zero alpha, which keeps
        // the random sequence aligned.
        float alpha = Clamp01(1.3f - t * 1.2f) * (f >= 2 ? 1.f : 0.f);
        Fill(c, BoxOf(sx - 3, sy - 3, sx + 3, sy + 3), CircleSdf(sx, sy, 1.8f),
             WithAlpha(Mix(base, Col(255, 255, 230), 0.6f), alpha));
    }
    // Power and diamond rows also get a central star from frame 1. It grows from about 21 to 44
    // and fades out.
    if (power || diamond) {
        float a = Clamp01(1 - t * 1.1f);
        if (f >= 1)
            Sparkle(c, cx, cy, 18 + 26 * t, a);
    }
    return c;
}

// An eight-frame warning sign. pulse = 0.5 + 0.5 cos(f x 45 degrees) gives 1 at frame 0 and 0 at
// frame 4, and it drives both the glow and the top colour of the fill.
Canvas WarningFrame(Fonts& fonts, int f) {
    Canvas c(36, 36);
    float pulse = 0.5f + 0.5f * std::cos(f * kPi / 4);
    // A triangle with its apex at (18, 3) and its base along y = 32.
    Sdf tri = PolygonSdf({{18, 3}, {34, 32}, {2, 32}});
    GlowAround(c, {0, 0, 36, 36}, tri, Col(255, 60, 30, 0.6f * pulse), 3);
    Emboss e;
    e.bevel = 4;
    FillEmbossed(c, {0, 0, 36, 36}, Inset(tri, 0.5f),
                 Vertical(Mix(Col(255, 90, 40), Col(255, 230, 80), pulse), Col(200, 20, 10), 3, 32),
                 e);
    Fill(c, {0, 0, 36, 36}, Outline(tri, 0.8f), Col(90, 0, 0));
    TextStyle st;
    st.size = 18;
    st.bold = true;
    st.top = Col(255, 255, 255);
    st.bottom = Col(255, 240, 210);
    st.outline = Col(110, 0, 0);
    st.outlineWidth = 1;
    DrawTextCentred(c, fonts, "!", 18, 21, st);
    return c;
}

// Draws the digits 0 to 9, plus a colon at index 10 when colon is set. Each one is centred in its
// own w x h cell and pasted side by side from x = 0 at row y, so the colon sits at x = 10 x w. A
// drop shadow is added only when outlineWidth is above 1.
void DigitStrip(Canvas& sheet, Fonts& fonts, int y, int w, int h, int size, Rgba top, Rgba bottom,
                Rgba outline, int outlineWidth, bool colon) {
    for (int n = 0; n < (colon ? 11 : 10); ++n) {
        Canvas cell(w, h);
        TextStyle st;
        st.size = size;
        st.bold = true;
        st.top = top;
        st.bottom = bottom;
        st.outline = outline;
        st.outlineWidth = outlineWidth;
        st.shadow = Col(0, 0, 0, outlineWidth > 1 ? 0.5f : 0.f);
        DrawTextCentred(cell, fonts, n == 10 ? ":" : std::to_string(n), w / 2.f, h / 2.f, st);
        Paste(sheet, cell, n * w, y);
    }
}

} // namespace

// Colours 1 to 4 are the gem colours. Any other value, including the diamond's 0, gives the
// near-white default.
Rgba GemColour(int colour) {
    switch (colour) {
    case 1:
        return Col(226, 38, 52);
    case 2:
        return Col(38, 186, 72);
    case 3:
        return Col(40, 108, 232);
    case 4:
        return Col(246, 196, 28);
    default:
        return Col(236, 240, 255);
    }
}

// A plain gem: a vertically shaded embossed body, then a table facet, corner facet lines, a glare,
// and the outline last.
Canvas GemSprite(int colour) {
    Canvas c(kCell, kCell);
    Rgba base = GemColour(colour);
    Sdf body = RoundRectSdf(1.5f, 1.5f, 36.5f, 36.5f, 7);
    Emboss e;
    e.bevel = 7;
    FillEmbossed(c, {0, 0, kCell, kCell}, body,
                 Vertical(Scale(base, 1.2f), Scale(base, 0.78f), 2, 36), e);
    // the cut: a table facet and four corner facets
    Sdf table = RoundRectSdf(10, 10, 28, 28, 3);
    // The table's alpha falls from 0.55 where x + y = 20 (its top-left corner) to 0.30 where x + y
    // = 56 (its bottom-right corner).
    Fill(c, {0, 0, kCell, kCell}, table, [base](float x, float y) {
        return WithAlpha(Mix(Scale(base, 1.35f), Col(255, 255, 255), 0.18f),
                         0.55f - 0.25f * Clamp01((x + y - 20) / 36));
    });
    // Each segment joins a corner of the table to the matching corner of the body.
    for (auto [ax, ay, bx, by] : {std::tuple{10.f, 10.f, 4.f, 4.f},
                                  {28.f, 10.f, 34.f, 4.f},
                                  {10.f, 28.f, 4.f, 34.f},
                                  {28.f, 28.f, 34.f, 34.f}}) {
        Fill(c, {0, 0, kCell, kCell}, SegmentSdf(ax, ay, bx, by, 0.55f), Col(255, 255, 255, 0.35f));
    }
    Fill(c, {0, 0, kCell, kCell}, Outline(table, 0.5f), Col(255, 255, 255, 0.4f));
    Fill(c, {0, 0, kCell, kCell}, EllipseSdf(14, 12, 6, 3.5f), Col(255, 255, 255, 0.6f));
    Fill(c, {0, 0, kCell, kCell}, Outline(body, 0.7f), Scale(base, 0.35f));
    return c;
}

// A round orb with a strong bevel and shine. A three-armed swirl turns with frame, and a sparkle
// rides at the tip of the first arm.
Canvas CrashSprite(int colour, int frame) {
    Canvas c(kCell, kCell);
    Rgba base = GemColour(colour);
    Sdf orb = CircleSdf(19, 19, 16.8f);
    Emboss e;
    e.bevel = 14;
    e.shininess = 40;
    e.highlight = 0.7f;
    FillEmbossed(
        c, {0, 0, kCell, kCell}, orb,
        [base](float x, float y) {
            // d is normalised by 17, just past the orb radius of 16.8, so the mix stays below the
            // fully dark end inside the orb.
            float d = std::hypot(x - 19, y - 19) / 17;
            return Mix(Scale(base, 1.3f), Scale(base, 0.6f), d);
        },
        e);
    // a swirl of light turning inside the orb
    float phase = frame * 2 * kPi / 8;
    // Phase advances 45 degrees per frame, so frames 0 to 7 make one full turn. The arms are 120
    // degrees apart.
    for (int arm = 0; arm < 3; ++arm) {
        float a = phase + arm * 2 * kPi / 3;
        float ex = 19 + std::cos(a) * 8, ey = 19 + std::sin(a) * 8;
        Fill(c, {0, 0, kCell, kCell}, SegmentSdf(19, 19, ex, ey, 1.6f), Col(255, 255, 255, 0.35f));
    }
    // The sparkle is one pixel further out than the arm tip, along arm 0's angle.
    float sx = 19 + std::cos(phase) * 9, sy = 19 + std::sin(phase) * 9;
    Sparkle(c, sx, sy, 6, 0.9f);
    Fill(c, {0, 0, kCell, kCell}, EllipseSdf(14, 11, 5, 3), Col(255, 255, 255, 0.7f));
    Fill(c, {0, 0, kCell, kCell}, Outline(orb, 0.7f), Scale(base, 0.3f));
    return c;
}

// A cut-diamond outline: a flat top from x = 10 to 28, widest at y = 14, and a point at (19, 35).
// A rainbow tint shifts with frame.
Canvas DiamondSprite(int frame) {
    Canvas c(kCell, kCell);
    std::vector<std::pair<float, float>> shape{{10, 5}, {28, 5}, {36, 14}, {19, 35}, {2, 14}};
    Sdf body = PolygonSdf(shape);
    // Hue moves by 1/8 per frame, so frames 0 to 7 cycle the rainbow once.
    float shift = frame / 8.f;
    Emboss e;
    e.bevel = 3;
    e.highlight = 0.8f;
    FillEmbossed(
        c, {0, 0, kCell, kCell}, body,
        [shift](float x, float y) {
            Rgba rainbow = Hsv(shift + (x - y) / 60.f, 0.35f, 1);
            return Mix(Col(245, 248, 255), rainbow, 0.55f);
        },
        e);
    // facet lines of the crown and the pavilion
    Rgba line = Col(120, 130, 190, 0.6f);
    // The first segment is the girdle at y = 14. The next four are crown facets, and the last two
    // run from the girdle to the bottom point.
    for (auto [ax, ay, bx, by] : {std::tuple{2.f, 14.f, 36.f, 14.f},
                                  {10.f, 5.f, 14.f, 14.f},
                                  {28.f, 5.f, 24.f, 14.f},
                                  {19.f, 5.f, 14.f, 14.f},
                                  {19.f, 5.f, 24.f, 14.f},
                                  {14.f, 14.f, 19.f, 35.f},
                                  {24.f, 14.f, 19.f, 35.f}}) {
        Fill(c, {0, 0, kCell, kCell}, SegmentSdf(ax, ay, bx, by, 0.45f), line);
    }
    Fill(c, {0, 0, kCell, kCell}, Outline(body, 0.6f), Col(70, 80, 140));
    // a glint travelling along the crown
    float gx = 6 + frame * 3.5f;
    // The glint moves right by 3.5 pixels per frame, from 6 to 30.5. Its y dips from 13.5 at frame
    // 0 to 10.5 at frames 3 and 4, then rises again.
    Sparkle(c, gx, 10 + std::fabs(frame - 3.5f), 5, 0.95f);
    return c;
}

// Sheet 1 layout: row 1 holds four pivot-marker frames and then the four gems in columns 5 to 8.
// Rows 2 and 3 hold eight crash frames for two colours each. Row 4 holds the diamond frames. Rows
// 5 and 6 hold the 3x3 power tiles, nine columns per colour.
void DrawGemSheets(Fonts& fonts, PictureSet& out) {
    // 1: gem sheet
    Canvas gems(684, 228);
    for (int f = 0; f < 4; ++f)
        PlaceSprite(gems, PivotMarker(f), 1, 1 + f);
    for (int colour = 1; colour <= 4; ++colour)
        PlaceSprite(gems, GemSprite(colour), 1, 4 + colour);
    for (int f = 0; f < 8; ++f) {
        PlaceSprite(gems, CrashSprite(1, f), 2, 1 + f);
        PlaceSprite(gems, CrashSprite(2, f), 2, 9 + f);
        PlaceSprite(gems, CrashSprite(3, f), 3, 1 + f);
        PlaceSprite(gems, CrashSprite(4, f), 3, 9 + f);
        PlaceSprite(gems, DiamondSprite(f), 4, 1 + f);
    }
    for (int tile = 1; tile <= 9; ++tile) {
        PlaceSprite(gems, PowerTile(1, tile), 5, tile);
        PlaceSprite(gems, PowerTile(2, tile), 5, 9 + tile);
        PlaceSprite(gems, PowerTile(3, tile), 6, tile);
        PlaceSprite(gems, PowerTile(4, tile), 6, 9 + tile);
    }
    out[1] = std::move(gems);

    // 2: explosions, rows 1 to 9, frames 0 to 9
    Canvas boom(1200, 1080);
    // A 10 x 9 grid of 120-pixel explosion frames: frame along x, row type along y.
    for (int row = 1; row <= 9; ++row)
        for (int f = 0; f < 10; ++f)
            Paste(boom, ExplosionFrame(row, f), 120 * f, 120 * (row - 1));
    out[2] = std::move(boom);

    // 3: counter gems, row = colour, columns 4n+1 .. 4n+4 for counter n
    Canvas counters(912, 152);
    // 24 columns by 4 rows. Counter n's four frames fill columns 4n + 1 to 4n + 4, so n = 5 takes
    // columns 21 to 24.
    for (int colour = 1; colour <= 4; ++colour)
        for (int n = 0; n <= 5; ++n)
            for (int f = 0; f < 4; ++f)
                PlaceSprite(counters, CounterSprite(fonts, colour, n, f), colour, 4 * n + 1 + f);
    out[3] = std::move(counters);

    // 4: incoming gems and the digit strips
    Canvas strips(440, 180);
    // Eight incoming frames fill row 1 (y 0 to 38). The digit strips are stacked below at y 38,
    // 70, 106 and 160 with heights 32, 36, 54 and 20, ending exactly at 180. The widest is 10 x 44
    // = 440, the sheet width.
    for (int f = 0; f < 8; ++f)
        PlaceSprite(strips, IncomingSprite(fonts, f), 1, 1 + f);
    DigitStrip(strips, fonts, 38, 30, 32, 26, Col(255, 240, 120), Col(255, 120, 30), Col(90, 20, 0),
               2, false);
    DigitStrip(strips, fonts, 70, 28, 36, 28, Col(255, 250, 210), Col(230, 170, 40), Col(70, 40, 0),
               2, false);
    DigitStrip(strips, fonts, 106, 44, 54, 44, Col(200, 255, 200), Col(40, 200, 90), Col(0, 50, 20),
               3, false);
    DigitStrip(strips, fonts, 160, 13, 20, 16, Col(200, 250, 255), Col(90, 200, 255),
               Col(0, 30, 60), 1, true);
    // The countdown and clock digits are drawn every frame over themselves.
    BinaryAlpha(strips, {0, 106, 440, 180});
    out[4] = std::move(strips);

    // 5: incoming warning
    Canvas warn(288, 36);
    for (int f = 0; f < 8; ++f)
        Paste(warn, WarningFrame(fonts, f), 36 * f, 0);
    // The top 16 rows stand above the restored well, so every frame draws
    // over the last one there: they are the same in all frames, and binary.
    BinaryAlpha(warn, {0, 0, 36, 16});
    // After binarising, the first frame's top 16 rows are copied over the other seven, so that
    // band is identical in every frame.
    for (int f = 1; f < 8; ++f)
        Paste(warn, Crop(warn, 0, 0, 36, 16), 36 * f, 0);
    out[5] = std::move(warn);
}

} // namespace qvrn::assets
