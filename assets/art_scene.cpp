// The scene's background (picture 6), the start banner (229), the win and
// loss animations (24, 73, 97) and the newcomer help pictures (270-275).
#include <cmath>
#include <string>
#include <vector>

#include "assets/art.h"

namespace qvrn::assets {

namespace {

constexpr float kPi = 3.14159265f;

// Builds a hollow rounded border of thickness `width`. max(outer, -inner) is negative only between
// the outer edge and the inner edge. The inner radius never drops below 1, so a border thicker
// than its corner radius still has rounded inner corners.
Sdf Frame(float x0, float y0, float x1, float y1, float width, float radius) {
    Sdf outer = RoundRectSdf(x0, y0, x1, y1, radius);
    Sdf inner =
        RoundRectSdf(x0 + width, y0 + width, x1 - width, y1 - width, std::max(1.f, radius - width));
    return [outer, inner](float x, float y) { return std::max(outer(x, y), -inner(x, y)); };
}

// The shader blends from light at y0 to dark at y1, and t is clamped outside that range. It then
// mixes up to 15% of the way back toward light along diagonal bands whose period along x+y is
// 2π/0.05, about 126 pixels. y1 must differ from y0, because it is a divisor.
Shader Metal(Rgba light, Rgba dark, float y0, float y1) {
    return [=](float x, float y) {
        float t = Clamp01((y - y0) / (y1 - y0));
        float band = 0.5f + 0.5f * std::sin((x + y) * 0.05f);
        return Mix(Mix(light, dark, t), light, 0.15f * band);
    };
}

// A raised metallic frame with a dark plate inside.
void Plate(Canvas& c, float x0, float y0, float x1, float y1, float border, Rgba plate,
           Rgba light = Col(250, 220, 140), Rgba dark = Col(150, 100, 40)) {
    // The working box reaches 4 pixels past the plate on every side, so the shadow and the frame's
    // antialiased fringe have room. Nothing outside this box is drawn.
    Box box = BoxOf(x0 - 4, y0 - 4, x1 + 4, y1 + 4);
    // The layers go in order: shadow, then plate, then frame. Each fill blends over the earlier
    // ones, so the frame covers the plate's edge.
    GlowAround(c, box, RoundRectSdf(x0, y0, x1, y1, border + 3), Col(0, 0, 0, 0.5f), 5);
    // The plate is inset by border-1, so it reaches 1 pixel under the frame's inner edge and no
    // background shows between them.
    Fill(c, box,
         RoundRectSdf(x0 + border - 1, y0 + border - 1, x1 - border + 1, y1 - border + 1, 3),
         plate);
    Emboss e;
    // The bevel is 60% of the border width. For example, border 10 gives a height ramp 6 pixels
    // deep into the frame.
    e.bevel = border * 0.6f;
    FillEmbossed(c, box, Frame(x0, y0, x1, y1, border, border + 3), Metal(light, dark, y0, y1), e);
}

// Draws a board of 6 columns of 40-pixel cells, 240 pixels wide from x0, inside a frame with 12
// pixels of margin on each side. The frame's vertical span is fixed at 44..668 whatever y0 is.
// With y0 = 136, the 13 visible rows end at 136 + 13·40 = 656, just inside the frame's inner edge
// at 658.
void Well(Canvas& c, float x0, float y0) {
    // frame around rows 1 to 15 and the six columns
    Plate(c, x0 - 12, 44, x0 + 252, 668, 10, Col(12, 14, 34, 0.92f));
    // the visible rows: a faint grid of 40-pixel cells
    for (int row = 0; row < 13; ++row) {
        for (int col = 0; col < 6; ++col) {
            float cx = x0 + 40 * col, cy = y0 + 40 * row;
            // Alternates the two cell shades in a checker pattern. The cell at row 0, column 0
            // takes the first colour.
            bool dark = (row + col) % 2 == 0;
            Fill(c, BoxOf(cx, cy, cx + 40, cy + 40),
                 RoundRectSdf(cx + 1, cy + 1, cx + 39, cy + 39, 4),
                 dark ? Col(30, 36, 78, 0.85f) : Col(24, 28, 64, 0.85f));
        }
    }
    // the hidden rows above: a header plate
    Fill(c, BoxOf(x0, 56, x0 + 240, 134), RoundRectSdf(x0 + 1, 57, x0 + 239, 133, 6),
         [](float, float y) {
             // t runs over the header's 76-pixel height from y = 57, so it is 0 at the top edge
             // and 1 at the bottom edge.
             return Mix(Col(60, 40, 90), Col(28, 20, 50), Clamp01((y - 57) / 76));
         });
    // A thin rule, 1.2 pixels half-width, along y = 134 at the header's lower edge. It is inset 4
    // pixels at each end.
    Fill(c, BoxOf(x0, 130, x0 + 240, 138), SegmentSdf(x0 + 4, 134, x0 + 236, 134, 1.2f),
         Col(250, 220, 140, 0.8f));
}

// Paints every pixel with a vertical gradient, then pulls it toward purple by a Gaussian glow
// centred on (512, 420). At the centre glow is 1, so the mix is 45%. At 260 pixels to the side
// glow is e⁻¹ ≈ 0.37, so the mix is about 17%. Stars are then blended on top.
void Starfield(Canvas& c) {
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            float t = static_cast<float>(y) / c.h;
            Rgba sky = Mix(Col(34, 18, 70), Col(8, 10, 32), t);
            float glow = std::exp(-std::pow((x - 512) / 260.f, 2) - std::pow((y - 420) / 240.f, 2));
            c.At(x, y) = Mix(sky, Col(110, 60, 150), glow * 0.45f);
        }
    }
    // A fixed seed places the 380 stars identically on every run, so the background is
    // reproducible.
    Rng rng(7);
    for (int i = 0; i < 380; ++i) {
        float x = rng.Range(0, c.w), y = rng.Range(0, c.h), r = rng.Range(0.4f, 1.5f);
        // A star's radius is at most 1.5, plus half a pixel of antialiasing, so a 3-pixel box
        // around it is enough.
        Fill(c, BoxOf(x - 3, y - 3, x + 3, y + 3), CircleSdf(x, y, r),
             Col(255, 255, 255, rng.Range(0.25f, 0.9f)));
    }
}

// Line i is drawn left-aligned and vertically centred on y + pitch·i. An empty list draws nothing.
void MultiLine(Canvas& c, Fonts& fonts, const std::vector<std::string>& lines, float x, float y,
               const TextStyle& st, float pitch) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawTextLeft(c, fonts, lines[i], x, y + pitch * i, st);
}

// Every call below blends over what is already there, so the order is the stacking order: sky,
// boards, plates, text, sprites.
Canvas Background(Fonts& fonts) {
    Canvas c(1024, 768);
    Starfield(c);
    Well(c, 70, 136);
    Well(c, 718, 136);

    TextStyle label;
    label.size = 13;
    label.bold = true;
    label.top = Col(255, 240, 190);
    label.bottom = Col(230, 180, 90);
    label.outline = Col(40, 20, 0);
    label.outlineWidth = 1;
    // next-pair previews
    Plate(c, 342, 150, 398, 250, 5, Col(14, 16, 40, 0.95f));
    Plate(c, 631, 150, 687, 250, 5, Col(14, 16, 40, 0.95f));
    DrawTextCentred(c, fonts, "下一组", 370, 262, label);
    DrawTextCentred(c, fonts, "下一组", 659, 262, label);
    // avatar area: two portraits, the two numbers, the name plates and "VS"
    Plate(c, 344, 5, 420, 85, 6, Col(20, 16, 44, 0.95f));
    Plate(c, 608, 5, 684, 85, 6, Col(20, 16, 44, 0.95f));
    Plate(c, 420, 21, 484, 65, 4, Col(20, 10, 30, 0.9f));
    Plate(c, 540, 21, 604, 65, 4, Col(20, 10, 30, 0.9f));
    Plate(c, 408, 84, 490, 148, 4, Col(16, 18, 44, 0.92f), Col(180, 200, 240), Col(80, 90, 140));
    Plate(c, 534, 84, 614, 148, 4, Col(16, 18, 44, 0.92f), Col(180, 200, 240), Col(80, 90, 140));
    TextStyle vs;
    vs.size = 26;
    vs.bold = true;
    vs.top = Col(255, 250, 200);
    vs.bottom = Col(255, 120, 40);
    vs.outline = Col(60, 10, 0);
    vs.outlineWidth = 2;
    vs.shadow = Col(0, 0, 0, 0.6f);
    DrawTextCentred(c, fonts, "VS", 512, 44, vs);
    // game clock
    Plate(c, 474, 181, 555, 215, 4, Col(6, 16, 30, 0.95f), Col(170, 220, 250), Col(60, 100, 140));
    DrawTextCentred(c, fonts, "用时", 514, 230, label);
    // title in the middle
    TextStyle title;
    title.size = 40;
    title.bold = true;
    title.top = Col(255, 255, 230);
    title.bottom = Col(255, 170, 40);
    title.outline = Col(80, 20, 60);
    title.outlineWidth = 3;
    title.shadow = Col(0, 0, 0, 0.6f);
    DrawTextCentred(c, fonts, "Quorvane", 512, 350, title);
    TextStyle sub = title;
    sub.size = 22;
    sub.outlineWidth = 2;
    DrawTextCentred(c, fonts, "宝石对决", 512, 392, sub);
    // Four gem sprites sit at a 40-pixel pitch: x = 436, 476, 516 and 556. Composite blends them,
    // so their transparent parts show the sky behind.
    for (int i = 0; i < 4; ++i) {
        Canvas gem = GemSprite(i + 1);
        Composite(c, gem, 436 + i * 40, 420);
    }
    Composite(c, CrashSprite(2, 1), 476, 462);
    Composite(c, DiamondSprite(2), 516, 462);
    // countdown and pattern frames
    Plate(c, 342, 535, 442, 601, 5, Col(10, 20, 20, 0.85f), Col(170, 240, 190), Col(40, 120, 70));
    Plate(c, 582, 535, 682, 601, 5, Col(10, 20, 20, 0.85f), Col(170, 240, 190), Col(40, 120, 70));
    Plate(c, 353, 620, 407, 674, 5, Col(14, 16, 40, 0.95f));
    Plate(c, 617, 620, 671, 674, 5, Col(14, 16, 40, 0.95f));
    DrawTextCentred(c, fonts, "攻击排列", 380, 612, label);
    DrawTextCentred(c, fonts, "攻击排列", 644, 612, label);
    return c;
}

// Sizes a sprite sheet with perRow frames across and the row count rounded up. For example, 17
// frames at 4 per row give (17+3)/4 = 5 rows, so the sheet is 800×625. Cells with no frame keep
// the new canvas's default pixels.
Canvas Sheet(int frames, int perRow, int w, int h) {
    return Canvas(perRow * w, ((frames + perRow - 1) / perRow) * h);
}

// Draws `count` thin triangles from the centre out to radius r, evenly spaced and starting at
// angle `turn`. Each far end is 0.16·r wide. The shader fades alpha linearly with distance from
// the centre, reaching zero at the tips.
void DrawRays(Canvas& c, float cx, float cy, float r, float turn, Rgba colour, int count) {
    for (int i = 0; i < count; ++i) {
        // Each ray is i/count of a full turn past `turn`. For example, 12 rays are 30° apart.
        float a = turn + 2 * kPi * i / count;
        float ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r;
        Fill(
            c,
            BoxOf(std::min(cx, ex) - 4, std::min(cy, ey) - 4, std::max(cx, ex) + 4,
                  std::max(cy, ey) + 4),
            PolygonSdf(
                {{cx, cy},
                 {ex + std::cos(a + kPi / 2) * r * 0.08f, ey + std::sin(a + kPi / 2) * r * 0.08f},
                 {ex - std::cos(a + kPi / 2) * r * 0.08f, ey - std::sin(a + kPi / 2) * r * 0.08f}}),
            [=](float x, float y) {
                float d = std::hypot(x - cx, y - cy) / r;
                return WithAlpha(colour, colour.a * (1 - d));
            });
    }
}

// Start banner: frames 0-8 bring the plate in, 9 holds, 10-16 say "开始".
Canvas BannerFrame(Fonts& fonts, int f) {
    Canvas c(200, 125);
    const float cx = 100, cy = 62;
    // Frames 0–9 share the growth step, with Smooth's argument going from 0.1 to 1.0. At full size
    // the plate is 184×62. Its height starts at 40% of that, so the plate opens out as it widens.
    if (f <= 9) {
        float s = Smooth(0, 1, (f + 1) / 10.f);
        float w = 184 * s, h = 62 * (0.4f + 0.6f * s);
        // Rays appear only from frame 6 on. Their length follows s and their angle advances 0.15
        // rad per frame.
        if (f >= 6)
            DrawRays(c, cx, cy, 70 * s, f * 0.15f, Col(255, 230, 120, 0.35f), 12);
        Emboss e;
        e.bevel = 5;
        // The +1 keeps the corner radius positive even while s is small.
        FillEmbossed(
            c, BoxOf(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2),
            RoundRectSdf(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, 14 * s + 1),
            [=](float, float y) {
                return Mix(Col(90, 40, 170, 0.95f), Col(40, 10, 90, 0.95f),
                           Clamp01((y - cy + h / 2) / h));
            },
            e);
        Fill(c, BoxOf(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2),
             Outline(RoundRectSdf(cx - w / 2 + 4, cy - h / 2 + 4, cx + w / 2 - 4, cy + h / 2 - 4,
                                  11 * s + 1),
                     1),
             Col(255, 220, 120, 0.9f));
        TextStyle st;
        // The text size follows s but never drops below 8. For example, s = 0.5 gives lround(19) =
        // 19.
        st.size = std::max(8, static_cast<int>(std::lround(38 * s)));
        st.bold = true;
        st.top = Col(255, 255, 220);
        st.bottom = Col(255, 180, 40);
        st.outline = Col(70, 20, 0);
        // The first three frames get a 1-pixel outline while the text is still small.
        st.outlineWidth = f >= 3 ? 2 : 1;
        // Frames 0 and 1 have no text. Frame 9, the held frame, shows a different string from
        // frames 2–8.
        if (f >= 2)
            DrawTextCentred(c, fonts, f == 9 ? "准备就绪" : "准备", cx, cy, st);
    } else {
        // u runs from 0 at frame 10 to 1 at frame 16. Over that range the rays grow from radius 60
        // to 100 and turn by u radians. Their alpha falls from 0.6 to 0, so frame 16 has no
        // visible rays.
        float u = (f - 10) / 6.f;
        DrawRays(c, cx, cy, 60 + 40 * u, u, Col(255, 240, 150, 0.6f * (1 - u)), 16);
        TextStyle st;
        st.size = static_cast<int>(std::lround(44 + 12 * u));
        st.bold = true;
        // The alpha stays clamped at 1 while 1.2u² ≤ 0.2, that is u ≤ 0.41, and then falls to 0 at
        // u = 1. For example, frame 12 (u = 1/3) gives 1.07, clamped to 1; frame 13 (u = 0.5)
        // gives 0.9.
        float a = Clamp01(1.2f - u * u * 1.2f);
        st.top = Col(255, 255, 255, a);
        st.bottom = Col(255, 120, 30, a);
        st.outline = Col(120, 0, 0, a);
        st.outlineWidth = 3;
        DrawTextCentred(c, fonts, "开始!", cx, cy, st);
    }
    return c;
}

// Draws one burst at phase t. When t is 0 or 1 or outside that range, nothing is drawn. The seed
// is fixed and every spark makes the same two Range calls, so the jitter is identical in every
// frame and only t moves the sparks.
void Firework(Canvas& c, float cx, float cy, float t, Rgba colour, std::uint32_t seed) {
    if (t <= 0 || t >= 1)
        return;
    Rng rng(seed);
    int sparks = 16;
    for (int i = 0; i < sparks; ++i) {
        float a = 2 * kPi * i / sparks + rng.Range(-0.1f, 0.1f);
        // The radius grows as 34·√t, so sparks fly out fast and then slow down. The 8t² term moves
        // them steadily further down the canvas.
        float r = 34 * std::sqrt(t) * rng.Range(0.8f, 1.1f);
        float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r + 8 * t * t;
        // Alpha stays at 1 until t ≈ 0.23 and reaches 0 at t = 1.
        float alpha = Clamp01(1.3f - t * 1.3f);
        Fill(c, BoxOf(x - 4, y - 4, x + 4, y + 4), CircleSdf(x, y, 2.2f * (1 - 0.5f * t)),
             WithAlpha(Mix(colour, Col(255, 255, 255), 0.4f), alpha));
        // The trail starts at 60% of the spark's radius, along the same angle, without the
        // downward offset.
        float tx = cx + std::cos(a) * r * 0.6f, ty = cy + std::sin(a) * r * 0.6f;
        Fill(c,
             BoxOf(std::min(x, tx) - 2, std::min(y, ty) - 2, std::max(x, tx) + 2,
                   std::max(y, ty) + 2),
             SegmentSdf(tx, ty, x, y, 0.8f), WithAlpha(colour, alpha * 0.6f));
    }
}

// First win animation: fireworks around the result, looping over 10 frames.
Canvas WinSparkles(int f) {
    Canvas c(200, 125);
    const float spots[][2] = {{40, 30}, {160, 35}, {100, 18}, {30, 95}, {170, 95}};
    for (int k = 0; k < 5; ++k) {
        // Each spot's phase is offset by 0.37 of a cycle, so the bursts do not go off together.
        // f/10 makes frame 10 identical to frame 0, so the loop is seamless. For example, f = 3, k
        // = 2 gives fmod(1.04, 1) = 0.04, a burst just starting.
        float t = std::fmod(f / 10.f + k * 0.37f, 1.f);
        // Hues step 0.21 around the colour wheel. Seeds 31 to 35 give each spot its own spark
        // jitter.
        Firework(c, spots[k][0], spots[k][1], t, Hsv(k * 0.21f, 0.7f, 1), 31 + k);
    }
    return c;
}

// Second win animation: the word stamps in and holds on frame 7.
Canvas WinTitle(Fonts& fonts, int f) {
    Canvas c(200, 125);
    // The scale shrinks from 1.6 at frame 0 toward 1 and is fixed at 1 from frame 7. The text size
    // therefore goes from lround(83.2) = 83 down to 52. Alpha starts at 0.3 and is fully opaque
    // from frame 4; for example, frame 3 gives 0.9.
    float s = f >= 7 ? 1.f : 1.6f - 0.6f * Smooth(0, 1, f / 7.f);
    float a = Clamp01(0.3f + f / 5.f);
    if (f >= 5)
        DrawRays(c, 100, 62, 90, 0.2f * f, Col(255, 230, 120, 0.3f), 14);
    TextStyle st;
    st.size = static_cast<int>(std::lround(52 * s));
    st.bold = true;
    st.top = Col(255, 255, 210, a);
    st.bottom = Col(255, 170, 20, a);
    st.outline = Col(120, 30, 0, a);
    st.outlineWidth = 3;
    st.shadow = Col(0, 0, 0, 0.5f * a);
    DrawTextCentred(c, fonts, "胜利!", 100, 62, st);
    return c;
}

Canvas LossFrame(Fonts& fonts, int f) {
    Canvas c(200, 125);
    // The text bobs 3 pixels up and down over one full sine period of 12 frames. It is lowest at
    // frame 3 (+3) and highest at frame 9 (−3).
    float wobble = std::sin(f * 2 * kPi / 12) * 3;
    TextStyle st;
    st.size = 50;
    st.bold = true;
    st.top = Col(210, 225, 255);
    st.bottom = Col(90, 110, 170);
    st.outline = Col(20, 25, 60);
    st.outlineWidth = 3;
    st.shadow = Col(0, 0, 0, 0.5f);
    DrawTextCentred(c, fonts, "失败", 100, 64 + wobble, st);
    // rain falling through a 12-frame cycle
    Rng rng(5);
    for (int i = 0; i < 22; ++i) {
        float x = rng.Range(5, 195), y0 = rng.Range(0, 125);
        float y = std::fmod(y0 + f * 125 / 12.f, 125.f);
        Fill(c, BoxOf(x - 2, y - 8, x + 2, y + 2), SegmentSdf(x, y - 6, x - 1, y, 0.8f),
             Col(170, 200, 255, 0.7f));
    }
    return c;
}

// A translucent help bubble with a pointer and a few lines.
void Bubble(Canvas& c, Fonts& fonts, float x0, float y0, float x1, float y1, float px, float py,
            const std::string& head, const std::vector<std::string>& lines) {
    // The pointer position is clamped 20 pixels inside the body. This keeps the tail's base on a
    // straight part of the body, away from the rounded corners.
    float mx = std::clamp(px, x0 + 20, x1 - 20);
    float my = std::clamp(py, y0 + 20, y1 - 20);
    Sdf body = RoundRectSdf(x0, y0, x1, y1, 10);
    Sdf tail = PolygonSdf({{mx - 10, my}, {mx + 10, my}, {px, py}});
    // When the pointer lies above or below the body, the tail's base moves to 2 pixels inside that
    // edge. The triangle then overlaps the body instead of starting from the clamped point.
    if (py <= y0 || py >= y1)
        tail = PolygonSdf(
            {{mx - 10, py < y0 ? y0 + 2 : y1 - 2}, {mx + 10, py < y0 ? y0 + 2 : y1 - 2}, {px, py}});
    // Taking the min of the two distances joins body and tail into one shape. Its glow, fill and
    // outline therefore have no seam.
    Sdf shape = [body, tail](float x, float y) { return std::min(body(x, y), tail(x, y)); };
    // The whole canvas is used as the box, because the tail can point anywhere on it.
    Box all{0, 0, c.w, c.h};
    GlowAround(c, all, shape, Col(0, 0, 0, 0.4f), 5);
    Fill(c, all, shape, [=](float, float y) {
        return Mix(Col(255, 250, 225, 0.93f), Col(250, 225, 170, 0.93f),
                   Clamp01((y - y0) / (y1 - y0)));
    });
    Fill(c, all, Outline(shape, 1.1f), Col(170, 110, 30));
    TextStyle h;
    h.size = 15;
    h.bold = true;
    h.top = Col(190, 40, 20);
    h.bottom = Col(150, 20, 10);
    // The heading is centred at y0+17. The body lines start at y0+40 and are spaced 19 pixels
    // apart.
    DrawTextLeft(c, fonts, head, x0 + 12, y0 + 17, h);
    TextStyle t;
    t.size = 13;
    t.top = t.bottom = Col(60, 40, 20);
    MultiLine(c, fonts, lines, x0 + 12, y0 + 40, t, 19);
}

// Pictures 0 and 1 are the same bubble, except that picture 1 fills the arrow under the pointer
// while picture 0 only outlines it. Every n above 4, or below 0, falls to the default bubble.
Canvas Help(Fonts& fonts, int n) {
    Canvas c(344, 196);
    switch (n) {
    case 0:
    case 1: {
        Bubble(c, fonts, 14, 12, 300, 120, 262, 170, "准备好了吗？",
               {"点击右下方的「准备」按钮，", "双方都准备后游戏开始。", "也可以按 F5 键准备。"});
        if (n == 1) {
            Fill(c, {0, 0, 344, 196}, PolygonSdf({{250, 132}, {274, 132}, {262, 160}}),
                 Col(255, 90, 30, 0.95f));
        }
        Fill(c, {0, 0, 344, 196}, Outline(PolygonSdf({{250, 132}, {274, 132}, {262, 160}}), 1.2f),
             Col(140, 40, 0));
        break;
    }
    case 2:
        Bubble(c, fonts, 12, 12, 210, 122, 228, 176, "攻击排列",
               {"点击「排列」按钮，", "选择送给对手的", "宝石落下的样子。"});
        break;
    case 3:
        Bubble(c, fonts, 40, 10, 330, 120, 40, 150, "操作方法",
               {"← → 左右移动     ↓ 加速下落", "上方两个键旋转宝石", "按键可在「设置」中更改。"});
        break;
    case 4:
        Bubble(
            c, fonts, 8, 10, 212, 150, 200, 190, "消除宝石",
            {"圆形的爆破宝石会消除", "相连的同色宝石；", "钻石消除落在其上", "颜色的全部宝石。"});
        break;
    default:
        Bubble(c, fonts, 132, 10, 336, 150, 150, 190, "连锁攻击",
               {"同色宝石拼成方块会", "合成大宝石。连锁越多，", "送给对手的数字宝石", "就越多！"});
        break;
    }
    return c;
}

} // namespace

// Each sheet puts frame f at column f % perRow and row f / perRow. The perRow given to Sheet must
// match the one in these expressions. For example, banner frame 13 goes to column 1, row 3, at
// (200, 375). Paste copies pixels as they are, so each frame's transparency survives in the sheet.
void DrawScenePictures(Fonts& fonts, PictureSet& out) {
    out[6] = Background(fonts);

    Canvas banner = Sheet(17, 4, 200, 125);
    for (int f = 0; f < 17; ++f)
        Paste(banner, BannerFrame(fonts, f), (f % 4) * 200, (f / 4) * 125);
    out[229] = std::move(banner);

    Canvas win = Sheet(10, 5, 200, 125);
    for (int f = 0; f < 10; ++f)
        Paste(win, WinSparkles(f), (f % 5) * 200, (f / 5) * 125);
    out[24] = std::move(win);

    Canvas win2 = Sheet(8, 4, 200, 125);
    for (int f = 0; f < 8; ++f)
        Paste(win2, WinTitle(fonts, f), (f % 4) * 200, (f / 4) * 125);
    out[73] = std::move(win2);

    Canvas loss = Sheet(12, 4, 200, 125);
    for (int f = 0; f < 12; ++f)
        Paste(loss, LossFrame(fonts, f), (f % 4) * 200, (f / 4) * 125);
    out[97] = std::move(loss);

    // Help pictures n = 0..5 go into slots 270 to 275.
    for (int n = 0; n < 6; ++n)
        out[270 + n] = Help(fonts, n);
    // Below row 168 the attack-pattern help lies outside the restored table
    // and is drawn over itself every frame.
    BinaryAlpha(out[272], {0, 168, 344, 196});
}

} // namespace qvrn::assets
