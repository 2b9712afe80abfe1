// The bottom panel (7, 197), attack patterns (8-23), the pattern chooser
// (198, 199), the bar buttons (200-223), the chat log button (225), the item
// icon strip (261) and the settings window's pictures (262-269).
#include <cmath>
#include <string>

#include "assets/art.h"

namespace qvrn::assets {

namespace {

constexpr float kPi = 3.14159265f;

// The normal look of bar and panel buttons. DrawPanelPictures pairs it with kHover for each
// button's two pictures, and the panel itself is drawn with it.
const ButtonLook kUp{
    Col(120, 90, 200), Col(50, 30, 110), Col(250, 220, 140), Col(255, 250, 230), 12, 5.f, false};
const ButtonLook kHover{
    Col(255, 214, 100), Col(220, 120, 20), Col(255, 250, 210), Col(90, 30, 0), 12, 5.f, true};

// index selects the button's picture numbers through UpPicture. x and y place it on the 1024-wide
// panel, and w and h size it.
struct BarButton {
    int index, x, y, w, h;
    const char* label;
};

constexpr BarButton kBar[] = {
    {0, 416, 45, 50, 22, "发送"},   {1, 735, 10, 60, 24, "练习"},   {2, 797, 10, 60, 24, "准备"},
    {3, 859, 10, 60, 24, "设置"},   {4, 921, 10, 60, 24, "最小化"}, {5, 735, 42, 60, 24, "战绩"},
    {6, 797, 42, 60, 24, "英雄榜"}, {7, 859, 42, 60, 24, "网页"},   {8, 921, 42, 60, 24, "退出"},
    {9, 572, 10, 51, 24, "排列"},   {10, 650, 10, 51, 24, "背景"},  {11, 496, 10, 51, 24, "商城"},
};

// Index 0 maps to 222. Indices 1 to 11 map to even numbers 200 to 220, for example 1 to 200 and 11
// to 220. The hover picture is the next number, so 200 to 223 are all filled.
int UpPicture(int index) {
    return index == 0 ? 222 : 2 * index + 198;
}

// Draws a recessed box: a warm halo one pixel larger, the fill, then a dark outline. Drawing is
// limited to the rectangle grown by 2.
void Inset(Canvas& c, float x0, float y0, float x1, float y1, Rgba fill) {
    Box box = BoxOf(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
    Fill(c, box, RoundRectSdf(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 4), Col(255, 230, 160, 0.5f));
    Fill(c, box, RoundRectSdf(x0, y0, x1, y1, 3), fill);
    Fill(c, box, Outline(RoundRectSdf(x0, y0, x1, y1, 3), 0.6f), Col(0, 0, 0, 0.8f));
}

// Gradient background, gold top rule, emblem, item slots, text boxes and every bar button in its
// normal look at its kBar position, so the panel picture already shows the buttons at rest.
Canvas Panel(Fonts& fonts) {
    Canvas c(1024, 75);
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 1024; ++x) {
            float band = 0.5f + 0.5f * std::sin(x * 0.02f);
            c.At(x, y) = Mix(Mix(Col(70, 46, 120), Col(24, 14, 50), y / 75.f), Col(90, 60, 150),
                             0.1f * band);
        }
    Fill(c, {0, 0, 1024, 4}, SegmentSdf(0, 1.5f, 1024, 1.5f, 1.2f), Col(250, 220, 140));
    // emblem on the left
    Composite(c, GemSprite(1), 14, 10);
    Composite(c, CrashSprite(3, 2), 30, 26);
    // item slots
    for (int x : {77, 122, 168})
        Inset(c, x, 8, x + 43, 65, Col(20, 12, 40));
    // ticker, chat box and location line
    Inset(c, 230, 10, 451, 36, Col(10, 8, 24));
    Inset(c, 230, 41, 401, 65, Col(245, 245, 250));
    Inset(c, 490, 45, 721, 65, Col(14, 10, 34));
    for (const BarButton& b : kBar) {
        Canvas face = ButtonFace(fonts, b.w, b.h, b.label, kUp);
        Composite(c, face, b.x, b.y);
    }
    // ornament on the right
    Composite(c, DiamondSprite(3), 984, 20);
    return c;
}

// Gives the colour, 1 to 4, of cell (row, col) in the 6x6 grid of pattern k. For example, pattern
// 5 at row 0, col 0 gives 5 % 4 + 1 = 2. Patterns 3, 11, 12 and 16 use only part of the range.
int PatternColour(int k, int row, int col) {
    switch (k) {
    case 1:
        return col % 4 + 1;
    case 2:
        return row % 4 + 1;
    case 3:
        return (row + col) % 2 ? 1 : 3;
    case 4:
        return (row + col) % 4 + 1;
    case 5:
        return (row + 5 - col) % 4 + 1;
    case 6:
        return (row / 2 + col / 2) % 4 + 1;
    case 7:
        return (row / 3) * 2 + col / 3 + 1;
    case 8:
        return std::abs(col * 2 - 5) / 2 + row % 2 + 1;
    case 9:
        return (col / 2) % 4 + 1;
    case 10:
        return (row / 2) % 4 + 1;
    case 11:
        return std::min(std::min(row, col), std::min(5 - row, 5 - col)) + 1;
    case 12:
        return (std::max(std::abs(row * 2 - 5), std::abs(col * 2 - 5)) / 2) % 4 + 1;
    case 13:
        return (row * col) % 4 + 1;
    case 14:
        return (row * 7 + col * 3 + row * col) % 4 + 1;
    case 15:
        return (col + row / 2) % 4 + 1;
    default:
        return (col < 3 ? col : 5 - col) % 4 + 1 + 0 * row;
    }
}

// 42 pixels is 6 cells of 7, each an embossed gem of its pattern colour, with a gold frame around
// the whole icon.
Canvas PatternIcon(int k) {
    Canvas c(42, 42, Col(16, 14, 36));
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            float x = col * 7.f, y = row * 7.f;
            // The clamp keeps any value within GemColour's four gem colours.
            Rgba base = GemColour(std::clamp(PatternColour(k, row, col), 1, 4));
            Emboss e;
            e.bevel = 2;
            e.highlight = 0.4f;
            FillEmbossed(
                c, BoxOf(x, y, x + 7, y + 7),
                RoundRectSdf(x + 0.5f, y + 0.5f, x + 6.5f, y + 6.5f, 1.5f),
                [base](float, float) { return base; }, e);
        }
    }
    Fill(c, {0, 0, 42, 42}, Outline(RoundRectSdf(0.5f, 0.5f, 41.5f, 41.5f, 2), 0.6f),
         Col(255, 230, 160, 0.9f));
    return c;
}

Canvas Chooser(Fonts& fonts) {
    Canvas c(800, 190);
    for (int y = 0; y < 190; ++y)
        for (int x = 0; x < 800; ++x)
            c.At(x, y) = Mix(Col(60, 36, 110), Col(20, 12, 44), y / 190.f);
    Fill(c, {0, 0, 800, 190}, Outline(RoundRectSdf(1.5f, 1.5f, 798.5f, 188.5f, 6), 1.5f),
         Col(250, 220, 140));
    TextStyle head;
    head.size = 12;
    head.bold = true;
    head.top = Col(255, 240, 190);
    head.bottom = Col(230, 180, 90);
    DrawTextLeft(c, fonts, "选择攻击排列：点击图案", 12, 11, head);
    TextStyle num;
    num.size = 12;
    num.top = num.bottom = Col(230, 230, 255);
    for (int k = 1; k <= 16; ++k) {
        // Sixteen slots in two rows of eight on a 100-pixel pitch. Each slot's label is centred 58
        // pixels below its top.
        int col = (k - 1) % 8, row = (k - 1) / 8;
        float x = 30 + 100 * col, y = row == 0 ? 24 : 124;
        Fill(c, BoxOf(x - 5, y - 5, x + 47, y + 47), RoundRectSdf(x - 4, y - 4, x + 46, y + 46, 5),
             Col(10, 8, 26));
        Fill(c, BoxOf(x - 5, y - 5, x + 47, y + 47),
             Outline(RoundRectSdf(x - 4, y - 4, x + 46, y + 46, 5), 1), Col(200, 170, 255, 0.8f));
        DrawTextCentred(c, fonts, "排列" + std::to_string(k), x + 21, y + 58, num);
    }
    return c;
}

Canvas ChatLogButton(Fonts& fonts) {
    Canvas c(22, 26);
    Emboss e;
    e.bevel = 3;
    FillEmbossed(
        c, {0, 0, 22, 26}, RoundRectSdf(0.5f, 0.5f, 21.5f, 25.5f, 4),
        [](float, float y) { return Mix(Col(120, 90, 200), Col(50, 30, 110), y / 26); }, e);
    // The speech bubble is the union (min) of a rounded rectangle and a tail triangle pointing
    // down and left.
    Sdf bubble = [](float x, float y) {
        float a = RoundRectSdf(3, 5, 19, 16, 4)(x, y);
        float t = PolygonSdf({{6, 15}, {11, 15}, {5, 21}})(x, y);
        return std::min(a, t);
    };
    Fill(c, {0, 0, 22, 26}, bubble, Col(255, 250, 230));
    for (float x : {7.f, 11.f, 15.f})
        Fill(c, {0, 0, 22, 26}, CircleSdf(x, 10.5f, 1.2f), Col(80, 50, 150));
    TextStyle st;
    st.size = 8;
    st.top = st.bottom = Col(255, 230, 150);
    DrawTextCentred(c, fonts, "记录", 11, 22, st);
    return c;
}

// Six 43-pixel frames side by side (258 = 6 x 43). The glow brightness follows one sine cycle over
// the six frames.
Canvas ItemStrip(Fonts& fonts) {
    Canvas c(258, 57);
    for (int f = 0; f < 6; ++f) {
        Canvas cell(43, 57);
        float glow = 0.5f + 0.5f * std::sin(f * 2 * kPi / 6);
        GlowAround(cell, {0, 0, 43, 57}, CircleSdf(21.5f, 24, 10),
                   Col(120, 255, 220, 0.35f + 0.4f * glow), 10);
        // a potion flask
        Sdf flask = [](float x, float y) {
            float body = CircleSdf(21.5f, 28, 11)(x, y);
            float neck = RoundRectSdf(17.5f, 8, 25.5f, 20, 2)(x, y);
            return std::min(body, neck);
        };
        Emboss e;
        e.bevel = 6;
        e.highlight = 0.8f;
        FillEmbossed(
            cell, {0, 0, 43, 57}, flask,
            [glow](float, float y) {
                return y < 20 ? Col(200, 220, 240, 0.9f)
                              : Mix(Col(80, 240, 200), Col(20, 120, 160),
                                    Clamp01((y - 20) / 20) * (1 - 0.3f * glow));
            },
            e);
        Fill(cell, {0, 0, 43, 57}, RoundRectSdf(16.5f, 5, 26.5f, 9, 1.5f), Col(150, 90, 40));
        // Reseeding each frame gives the same bubble x positions and base heights every time. Only
        // the f x 2.5 offset moves them, wrapping inside a 14-pixel band so each bubble's y stays
        // above 22 and at most 36.
        Rng rng(3);
        for (int b = 0; b < 4; ++b) {
            float bx = rng.Range(15, 28), by = 36 - std::fmod(rng.Range(0, 14) + f * 2.5f, 14.f);
            Fill(cell, {0, 0, 43, 57}, RingSdf(bx, by, 1.6f, 0.5f), Col(255, 255, 255, 0.8f));
        }
        TextStyle st;
        st.size = 11;
        st.bold = true;
        st.top = Col(255, 250, 210);
        st.bottom = Col(240, 190, 80);
        st.outline = Col(40, 20, 0);
        st.outlineWidth = 1;
        DrawTextCentred(cell, fonts, "道具", 21.5f, 49, st);
        Paste(c, cell, 43 * f, 0);
    }
    return c;
}

Canvas Slider(int zone) {
    Canvas c(51, 16);
    Fill(c, {0, 0, 51, 16}, RoundRectSdf(0.5f, 0.5f, 50.5f, 15.5f, 3), Col(30, 24, 60));
    for (int z = 0; z < 5; ++z) {
        float x = 3 + z * 9.6f, h = 4 + z * 2.2f;
        Rgba on = Mix(Col(80, 220, 120), Col(255, 200, 40), z / 4.f);
        Fill(c, {0, 0, 51, 16}, RoundRectSdf(x, 13 - h, x + 7, 13, 1),
             z <= zone ? on : Col(80, 76, 110));
    }
    float kx = 6.5f + zone * 9.6f;
    Emboss e;
    e.bevel = 2.5f;
    FillEmbossed(
        c, {0, 0, 51, 16}, CircleSdf(kx, 8, 4.5f), [](float, float) { return Col(240, 240, 255); },
        e);
    Fill(c, {0, 0, 51, 16}, Outline(CircleSdf(kx, 8, 4.5f), 0.5f), Col(40, 30, 80));
    return c;
}

Canvas Tick() {
    Canvas c(14, 14);
    // The check mark is the union of two strokes meeting at (5.5, 11).
    Sdf check = [](float x, float y) {
        return std::min(SegmentSdf(2.5f, 7.5f, 5.5f, 11, 1.6f)(x, y),
                        SegmentSdf(5.5f, 11, 12, 2.5f, 1.6f)(x, y));
    };
    GlowAround(c, {0, 0, 14, 14}, check, Col(255, 255, 255, 0.8f), 1.5f);
    Fill(c, {0, 0, 14, 14}, check, Col(30, 170, 60));
    return c;
}

} // namespace

// The bevel is a quarter of the height, capped at 5. A 21 or 22 pixel button gets 5. The gloss
// covers the upper half, and it is stronger when look.glow is set, which also switches the text
// outline to white.
Canvas ButtonFace(Fonts& fonts, int w, int h, const std::string& label, const ButtonLook& look) {
    Canvas c(w, h);
    Box all{0, 0, w, h};
    Sdf body = RoundRectSdf(0.5f, 0.5f, w - 0.5f, h - 0.5f, look.radius);
    Emboss e;
    e.bevel = std::min(5.f, h / 4.f);
    e.highlight = 0.35f;
    FillEmbossed(
        c, all, body, [=](float, float y) { return Mix(look.top, look.bottom, Clamp01(y / h)); },
        e);
    // gloss on the upper half
    Fill(c, all, RoundRectSdf(2.5f, 1.5f, w - 2.5f, h * 0.5f, look.radius - 1),
         Col(255, 255, 255, look.glow ? 0.3f : 0.18f));
    Fill(c, all, Outline(body, 0.7f), look.border);
    TextStyle st;
    st.size = look.textSize;
    st.bold = true;
    st.top = st.bottom = look.text;
    st.outline = look.glow ? Col(255, 255, 255, 0.6f) : Col(20, 0, 40, 0.8f);
    st.outlineWidth = 1;
    DrawTextCentred(c, fonts, label, w / 2.f, h / 2.f, st);
    return c;
}

void DrawPanelPictures(Fonts& fonts, PictureSet& out) {
    Canvas panel = Panel(fonts);
    // 800 x 59 is the panel scaled by 0.78125. The chooser below uses the same factor, giving 625
    // x 148.
    out[197] = Resample(panel, 800, 59);
    out[7] = std::move(panel);
    // Pattern k goes to picture k + 7, filling 8 to 23.
    for (int k = 1; k <= 16; ++k)
        out[k + 7] = PatternIcon(k);
    Canvas chooser = Chooser(fonts);
    out[198] = Resample(chooser, 625, 148);
    out[199] = std::move(chooser);
    for (const BarButton& b : kBar) {
        out[UpPicture(b.index)] = ButtonFace(fonts, b.w, b.h, b.label, kUp);
        out[UpPicture(b.index) + 1] = ButtonFace(fonts, b.w, b.h, b.label, kHover);
    }
    out[225] = ChatLogButton(fonts);
    out[261] = ItemStrip(fonts);
    for (int z = 0; z < 5; ++z)
        out[262 + z] = Slider(z);
    out[267] = Tick();
    // A copy of the hover look with smaller text, for the two settings-window buttons.
    ButtonLook small = kHover;
    small.textSize = 11;
    out[268] = ButtonFace(fonts, 47, 21, "保存", small);
    out[269] = ButtonFace(fonts, 47, 21, "取消", small);
}

} // namespace qvrn::assets
