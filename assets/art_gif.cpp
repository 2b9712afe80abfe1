// The built-in GIF pictures: dialog buttons and switches (170-177), the
// twenty faces on pure red (240-259), the small-screen border (263), the
// wealth icons (280-282) and the panel's word images (516-519).
#include <cmath>
#include <string>

#include "assets/art.h"
#include "assets/picture_table.h"

namespace qvrn::assets {

namespace {

constexpr float kPi = 3.14159265f;

// Hard edge against pure red: the avatar texture keys out exactly (255, 0, 0),
// so no pixel may be a blend of the face and the red.
Canvas OnPureRed(const Canvas& art) {
    // Pixels under half alpha become the key colour (255, 0, 0). Every other pixel is made fully
    // opaque. A pixel that would land on the key colour has its red lowered to 0.98, so it is not
    // keyed out.
    Canvas out(art.w, art.h);
    for (int y = 0; y < art.h; ++y)
        for (int x = 0; x < art.w; ++x) {
            Rgba p = art.At(x, y);
            if (p.a < 0.5f) {
                out.At(x, y) = Col(255, 0, 0);
            } else {
                Rgba q{p.r, p.g, p.b, 1};
                if (q.r > 0.99f && q.g < 0.01f && q.b < 0.01f)
                    q.r = 0.98f;
                out.At(x, y) = q;
            }
        }
    return out;
}

// Composites the art over a solid backdrop, then forces every pixel fully opaque.
Canvas Opaque(const Canvas& art, Rgba backdrop) {
    Canvas out(art.w, art.h, backdrop);
    Composite(out, art, 0, 0);
    for (Rgba& p : out.px)
        p.a = 1;
    return out;
}

// Indices 10 to 19 draw women, and v = index % 10 picks the variant. All coordinates are written
// for an 85 x 90 layout and scaled by sx and sy, so with w = 85 and h = 90 they are unchanged.
Canvas Face(int index, int w, int h) {
    const bool woman = index >= 10;
    const int v = index % 10;
    Canvas c(w, h);
    Box all{0, 0, w, h};
    const float sx = w / 85.f, sy = h / 90.f;
    auto X = [sx](float x) { return x * sx; };
    auto Y = [sy](float y) { return y * sy; };
    const Rgba skins[] = {Col(250, 214, 180), Col(236, 190, 150), Col(200, 150, 110),
                          Col(255, 224, 196), Col(226, 176, 136)};
    const Rgba hairs[] = {Col(30, 24, 20),  Col(90, 50, 24),  Col(160, 100, 40), Col(50, 40, 90),
                          Col(20, 20, 30),  Col(120, 70, 40), Col(220, 180, 90), Col(60, 30, 20),
                          Col(40, 60, 110), Col(140, 40, 60)};
    const Rgba shirts[] = {Col(40, 110, 220), Col(40, 170, 90),  Col(240, 180, 30),
                           Col(150, 60, 200), Col(230, 110, 40), Col(30, 160, 170),
                           Col(200, 40, 90),  Col(90, 90, 110),  Col(250, 130, 170),
                           Col(70, 140, 60)};
    // Skin cycles every five indices. Indices 0 to 4 pick skins 0, 3, 1, 4 and 2.
    Rgba skin = skins[(index * 3) % 5];
    // v * 7 % 10 visits all ten hair colours as v goes 0 to 9. Women are offset by 3, so v = 1
    // gives hair 7 for a man and hair 0 for a woman.
    Rgba hair = hairs[(v * 7 + (woman ? 3 : 0)) % 10];
    // Women's shirts are offset by five, so the man and the woman with the same v wear different
    // colours.
    Rgba shirt = shirts[(v + (woman ? 5 : 0)) % 10];
    Rgba outline = Col(40, 24, 20);
    Emboss soft;
    soft.bevel = 6;
    soft.highlight = 0.25f;
    soft.ambient = 0.7f;
    soft.diffuse = 0.4f;

    // long hair behind the head
    if (woman) {
        // Long hair is drawn first so the head covers it. Each part is filled 1.2 units larger in
        // the outline colour before its embossed fill, which leaves a dark rim.
        Sdf back = RoundRectSdf(X(18), Y(18), X(67), Y(78), X(18));
        Fill(c, all, Inset(back, -1.2f), outline);
        FillEmbossed(
            c, all, back, [hair](float, float) { return hair; }, soft);
    }
    // shoulders and neck
    Sdf body = RoundRectSdf(X(8), Y(70), X(77), Y(104), X(20));
    Fill(c, all, Inset(body, -1.2f), outline);
    FillEmbossed(
        c, all, body, [shirt](float, float) { return shirt; }, soft);
    Sdf neck = RoundRectSdf(X(34), Y(56), X(51), Y(74), X(5));
    Fill(c, all, neck, Scale(skin, 0.85f));
    // A collar is drawn for v = 1, 4 and 7.
    if (v % 3 == 1) { // a collar
        Fill(c, all,
             PolygonSdf({{X(30), Y(70)},
                         {X(42.5f), Y(80)},
                         {X(55), Y(70)},
                         {X(52), Y(76)},
                         {X(42.5f), Y(86)},
                         {X(33), Y(76)}}),
             Col(250, 250, 250));
    }
    // head
    Sdf head = EllipseSdf(X(42.5f), Y(40), X(21), Y(24));
    Fill(c, all, Inset(head, -1.2f), outline);
    FillEmbossed(
        c, all, head, [skin](float, float) { return skin; }, soft);
    // ears
    for (float ex : {21.5f, 63.5f}) {
        Fill(c, all, EllipseSdf(X(ex), Y(42), X(3.5f), Y(5.5f)), Scale(skin, 0.9f));
    }
    // hair on top
    Sdf top;
    // A woman's cap keeps only what is above a wavy line at y = 26 ± 4. A man's cap keeps what is
    // above a fringe whose spikes reach 2 to 5 units below 24. Both use max, which intersects the
    // cap with the cut.
    if (woman) {
        top = [=](float x, float y) {
            float cap = EllipseSdf(X(42.5f), Y(28), X(23), Y(17))(x, y);
            float cut = y - Y(26 + 4 * std::sin((x / sx) * 0.35f + v));
            return std::max(cap, cut);
        };
    } else {
        float spike = 2.f + (v % 4);
        top = [=](float x, float y) {
            float cap = EllipseSdf(X(42.5f), Y(25), X(22.5f), Y(14))(x, y);
            float fringe = y - Y(24 + spike * std::fabs(std::sin((x / sx) * 0.5f + v)));
            return std::max(cap, fringe);
        };
    }
    Fill(c, all, Inset(top, -1.f), outline);
    FillEmbossed(
        c, all, top, [hair](float, float) { return hair; }, soft);
    // Only women with even v get the bow.
    if (woman && v % 2 == 0) { // a bow
        Fill(c, all, StarSdf(X(60), Y(18), X(7), X(3), 2, kPi / 2), Col(250, 90, 150));
    }
    // eyes, brows, nose, mouth
    for (float ex : {34.f, 51.f}) {
        Fill(c, all, EllipseSdf(X(ex), Y(42), X(4.2f), Y(woman ? 4.8f : 4.f)), Col(255, 255, 255));
        // The iris blue rises 12 per variant, from 60 at v = 0 to 168 at v = 9.
        Fill(c, all, CircleSdf(X(ex + 0.6f), Y(42.6f), X(2.6f)), Col(50, 40, 60 + v * 12));
        Fill(c, all, CircleSdf(X(ex + 1.5f), Y(41.2f), X(0.9f)), Col(255, 255, 255));
        // Brow tilt is -1.2, 0 or +1.2 for v % 3 = 0, 1 or 2.
        float tilt = (v % 3 - 1) * 1.2f;
        Fill(c, all, SegmentSdf(X(ex - 4), Y(35 + tilt), X(ex + 4), Y(35 - tilt), X(1)),
             Scale(hair, 0.8f));
        if (woman)
            Fill(c, all, EllipseSdf(X(ex), Y(50), X(3.5f), Y(1.8f)), Col(250, 150, 150, 0.6f));
    }
    Fill(c, all, SegmentSdf(X(42.5f), Y(45), X(41.5f), Y(50), X(0.8f)), Scale(skin, 0.75f));
    float smile = 2.f + (v % 3);
    // The mouth is an elliptical ring, 6 wide with a height set by smile. The term cy - y removes
    // everything above the centre, leaving only the lower arc. smile runs 2 to 4 with v % 3.
    Fill(
        c, all,
        [=](float x, float y) {
            float cx = X(42.5f), cy = Y(53);
            float d = std::hypot((x - cx) / X(6), (y - cy) / Y(smile));
            return std::max(std::fabs(d - 1) * X(3) - X(0.9f), cy - y);
        },
        woman ? Col(200, 60, 80) : Col(120, 50, 40));
    // Glasses are drawn for men with v = 3 or 7.
    if (!woman && v % 4 == 3) { // glasses
        for (float ex : {34.f, 51.f})
            Fill(c, all, RingSdf(X(ex), Y(42), X(6), X(0.9f)), Col(30, 30, 40));
        Fill(c, all, SegmentSdf(X(40), Y(41), X(45), Y(41), X(0.8f)), Col(30, 30, 40));
    }
    return OnPureRed(c);
}

// A pressed button darkens both gradient ends to 0.8. The result is flattened onto the dialog
// backdrop colour.
Canvas DialogButton(Fonts& fonts, int w, int h, const std::string& label, bool pressed, Rgba top,
                    Rgba bottom) {
    ButtonLook look{pressed ? Scale(top, 0.8f) : top,
                    pressed ? Scale(bottom, 0.8f) : bottom,
                    Col(255, 240, 200),
                    Col(255, 255, 240),
                    13,
                    6.f,
                    false};
    return Opaque(ButtonFace(fonts, w, h, label, look), Col(40, 30, 70));
}

// The knob sits at x = 52 when on and x = 12 when off. The label is centred on the other side of
// the track, at 25 or 39.
Canvas Switch(Fonts& fonts, bool on, const std::string& label) {
    Canvas c(64, 26, Col(40, 30, 70));
    Box all{0, 0, 64, 26};
    Sdf track = RoundRectSdf(2, 4, 62, 22, 9);
    Fill(c, all, track, on ? Col(40, 160, 70) : Col(90, 86, 110));
    Fill(c, all, Outline(track, 0.8f), Col(20, 10, 30));
    float kx = on ? 52 : 12;
    Emboss e;
    e.bevel = 4;
    FillEmbossed(
        c, all, CircleSdf(kx, 13, 8), [](float, float) { return Col(245, 245, 255); }, e);
    TextStyle st;
    st.size = 11;
    st.bold = true;
    st.top = st.bottom = Col(255, 255, 255);
    DrawTextCentred(c, fonts, label, on ? 25 : 39, 13, st);
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

// Fills a vertical gradient with a faint stripe pattern, then adds 14 stars. The fixed seed 9
// places them the same way on every run.
Canvas Border() {
    Canvas c(102, 113);
    for (int y = 0; y < 113; ++y)
        for (int x = 0; x < 102; ++x) {
            float band = 0.5f + 0.5f * std::sin(x * 0.3f);
            c.At(x, y) = Mix(Mix(Col(70, 46, 120), Col(24, 14, 50), y / 113.f), Col(250, 220, 140),
                             0.08f * band);
        }
    Rng rng(9);
    for (int i = 0; i < 14; ++i) {
        float x = rng.Range(8, 94), y = rng.Range(8, 105);
        Fill(c, BoxOf(x - 4, y - 4, x + 4, y + 4), StarSdf(x, y, 3.5f, 1, 4, 0),
             Col(255, 240, 200, 0.8f));
    }
    return c;
}

// Draws level + 1 coins, each shifted 6 right and 2 up. All coins take the colour metal[level], so
// level must be 0, 1 or 2.
Canvas Wealth(Fonts& fonts, int level) {
    Canvas c(70, 29, Col(30, 20, 60));
    const Rgba metal[] = {Col(210, 130, 70), Col(215, 220, 235), Col(255, 205, 60)};
    Emboss e;
    e.bevel = 4;
    e.highlight = 0.6f;
    for (int k = 0; k <= level; ++k) {
        float cx = 12 + k * 6, cy = 16 - k * 2;
        FillEmbossed(
            c, {0, 0, 70, 29}, CircleSdf(cx, cy, 8.5f), [&](float, float) { return metal[level]; },
            e);
        Fill(c, {0, 0, 70, 29}, Outline(CircleSdf(cx, cy, 8.5f), 0.6f), Scale(metal[level], 0.45f));
        Fill(c, {0, 0, 70, 29}, Outline(CircleSdf(cx, cy, 5), 0.5f), Scale(metal[level], 0.6f));
    }
    TextStyle st;
    st.size = 12;
    st.bold = true;
    st.top = Col(255, 255, 230);
    st.bottom = Col(250, 210, 120);
    st.outline = Col(30, 10, 0);
    st.outlineWidth = 1;
    DrawTextCentred(c, fonts, "已准备", 49, 14.5f, st);
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

Canvas Word(Fonts& fonts, const std::string& text, bool hover) {
    Canvas c(57, 13, hover ? Col(250, 200, 90) : Col(40, 26, 80));
    TextStyle st;
    st.size = 11;
    st.bold = hover;
    st.top = st.bottom = hover ? Col(90, 30, 0) : Col(255, 240, 190);
    DrawTextCentred(c, fonts, text, 28.5f, 6.5f, st);
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

} // namespace

void DrawGifPictures(Fonts& fonts, PictureSet& out) {
    const Rgba okTop = Col(80, 190, 100), okBottom = Col(20, 110, 50);
    const Rgba noTop = Col(220, 100, 90), noBottom = Col(140, 30, 30);
    out[170] = DialogButton(fonts, 70, 29, "确定", false, okTop, okBottom);
    out[171] = DialogButton(fonts, 70, 29, "确定", true, okTop, okBottom);
    out[172] = DialogButton(fonts, 70, 29, "取消", false, noTop, noBottom);
    out[173] = DialogButton(fonts, 70, 29, "取消", true, noTop, noBottom);
    out[174] = Switch(fonts, true, "开");
    out[175] = Switch(fonts, false, "关");
    out[176] = Switch(fonts, false, "背景");
    out[177] = Switch(fonts, true, "背景");
    // Each face's size comes from the kGifPictures entry with the matching number. If more than
    // one matches, the loop keeps the last.
    for (int i = 0; i < 20; ++i) {
        const PictureEntry* entry = nullptr;
        for (const auto& s : kGifPictures)
            if (s.number == 240 + i)
                entry = &s;
        out[240 + i] = Face(i, entry->width, entry->height);
    }
    out[263] = Border();
    for (int level = 0; level < 3; ++level)
        out[280 + level] = Wealth(fonts, level);
    // Pictures 516 and 517 are the normal word images, and 518 and 519 are the hover versions of
    // the same two words.
    out[516] = Word(fonts, "快捷回复", false);
    out[517] = Word(fonts, "聊天记录", false);
    out[518] = Word(fonts, "快捷回复", true);
    out[519] = Word(fonts, "聊天记录", true);
}

} // namespace qvrn::assets
