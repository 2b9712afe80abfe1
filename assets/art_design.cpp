// The window-design pictures of the forms: the main window's skin and its
// close and minimise buttons, the icon, the dialog backgrounds and the notice
// buttons.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "assets/art.h"

namespace qvrn::assets {

namespace {

const Rgba kDeep = Col(34, 26, 64);
const Rgba kBody = Col(58, 44, 104);
const Rgba kRim = Col(230, 196, 120);
const Rgba kTitleTop = Col(120, 92, 200);
const Rgba kTitleBottom = Col(64, 44, 130);

// The frame of the borderless main window: a 20-pixel title strip, 8-pixel
// sides and bottom. The middle columns stretch, so they are alike along x.
Canvas Skin() {
    const int w = 46, h = 220;
    Canvas c(w, h, kDeep);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba p;
            if (y < 20) {
                p = Mix(kTitleTop, kTitleBottom, y / 19.f);
                if (y == 0)
                    p = Mix(p, Col(255, 255, 255), 0.35f);
            } else {
                // a bevelled side: light outside, dark inside
                int d = std::min({x, w - 1 - x, h - 1 - y});
                p = Mix(Col(110, 88, 180), kDeep, Clamp01(d / 7.f));
            }
            if (x == 0 || y == h - 1 || x == w - 1)
                p = Col(20, 14, 40);
            c.At(x, y) = p;
        }
    }
    // the gold rule under the title strip and inside the sides
    for (int x = 1; x < w - 1; ++x)
        c.At(x, 19) = kRim;
    for (int y = 19; y < h - 1; ++y)
        c.At(7, y) = c.At(w - 8, y) = Scale(kRim, 0.8f);
    for (int x = 7; x < w - 7; ++x)
        c.At(x, h - 8) = Scale(kRim, 0.8f);
    return c;
}

// 16x16 title buttons: 0 normal, 1 hover, 2 pressed.
Canvas TitleButton(bool close, int state) {
    Canvas c(16, 16);
    Box all{0, 0, 16, 16};
    Rgba top = close ? Col(230, 90, 80) : Col(150, 130, 230);
    Rgba bottom = close ? Col(160, 30, 30) : Col(80, 60, 160);
    if (state == 1) {
        top = Scale(top, 1.2f);
        bottom = Scale(bottom, 1.25f);
    } else if (state == 2) {
        std::swap(top, bottom);
        top = Scale(top, 0.8f);
    }
    Sdf body = RoundRectSdf(0.5f, 0.5f, 15.5f, 15.5f, 3);
    Fill(c, all, body, [=](float, float y) { return Mix(top, bottom, Clamp01(y / 16)); });
    Fill(c, all, Outline(body, 0.6f), Col(20, 14, 40));
    float o = state == 2 ? 0.7f : 0.f;
    Rgba mark = Col(255, 255, 255);
    if (close) {
        Fill(c, all, SegmentSdf(5 + o, 5 + o, 11 + o, 11 + o, 1.1f), mark);
        Fill(c, all, SegmentSdf(11 + o, 5 + o, 5 + o, 11 + o, 1.1f), mark);
    } else {
        Fill(c, all, SegmentSdf(4.5f + o, 11 + o, 11.5f + o, 11 + o, 1.1f), mark);
    }
    return c;
}

// 32x32: a red gem over a blue one.
Canvas Icon() {
    Canvas c(32, 32);
    Canvas red = Resample(GemSprite(1), 20, 20);
    Canvas blue = Resample(GemSprite(3), 20, 20);
    Composite(c, blue, 11, 11);
    Composite(c, red, 1, 1);
    return c;
}

// A dialog background: a rounded dark plate with a gold rim and a title.
Canvas Plate(Fonts& fonts, int w, int h, const std::string& title) {
    Canvas c(w, h, kDeep);
    Box all{0, 0, w, h};
    Sdf body = RoundRectSdf(1.5f, 1.5f, w - 1.5f, h - 1.5f, 8);
    Fill(c, all, body, [=](float x, float y) {
        float glow = std::exp(-std::hypot(x - w * 0.3f, y) / (w * 0.8f));
        return Mix(kBody, kTitleTop, 0.45f * glow);
    });
    Fill(c, all, Outline(body, 1.2f), kRim);
    Fill(c, all, Outline(Inset(body, 4), 0.5f), Col(230, 196, 120, 0.45f));
    if (!title.empty()) {
        TextStyle st;
        st.size = 13;
        st.bold = true;
        st.top = Col(255, 240, 200);
        st.bottom = Col(230, 190, 110);
        st.outline = Col(20, 10, 30, 0.8f);
        st.outlineWidth = 1;
        DrawTextLeft(c, fonts, title, 12, 14, st);
    }
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

void Label(Canvas& c, Fonts& fonts, const std::string& text, float x, float cy) {
    TextStyle st;
    st.size = 12;
    st.top = st.bottom = Col(255, 240, 200);
    DrawTextLeft(c, fonts, text, x, cy, st);
}

// The face of the dialogs' buttons.
ButtonLook DialogButton(int textSize) {
    return {Col(120, 96, 210),
            Col(60, 40, 140),
            Col(255, 230, 170),
            Col(255, 255, 240),
            textSize,
            6.f,
            false};
}

// The settings window carries the labels of its controls, the boxes under
// the two ticks and the faces of Save and Cancel (the images show only the
// hover faces).
Canvas Settings(Fonts& fonts) {
    Canvas c = Plate(fonts, 190, 287, "游戏设置");
    Label(c, fonts, "游戏音效", 40, 50);
    Label(c, fonts, "游戏音乐", 40, 72);
    Label(c, fonts, "音量", 40, 92);
    Label(c, fonts, "快捷键", 14, 118);
    Label(c, fonts, "左移", 14, 147);
    Label(c, fonts, "右移", 148, 147);
    Label(c, fonts, "加速", 14, 169);
    Label(c, fonts, "旋转", 62, 207);
    Label(c, fonts, "旋转", 62, 230);
    for (int top : {43, 65}) {
        Box at{126, top, 140, top + 14};
        Sdf box = RoundRectSdf(126.5f, top + 0.5f, 139.5f, top + 13.5f, 2);
        Fill(c, at, box, Col(244, 236, 214));
        Fill(c, at, Outline(box, 0.6f), kRim);
    }
    ButtonLook look = DialogButton(11);
    Composite(c, ButtonFace(fonts, 47, 21, "保存", look), 38, 247);
    Composite(c, ButtonFace(fonts, 47, 21, "取消", look), 107, 247);
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

// A board whose top right corner is its close image: the plate carries the
// close mark there.
Canvas Board(Fonts& fonts, int w, int h, const std::string& title) {
    Canvas c = Plate(fonts, w, h, title);
    Composite(c, TitleButton(true, 0), w - 24, 6);
    for (Rgba& p : c.px)
        p.a = 1;
    return c;
}

} // namespace

void DrawDesignPictures(Fonts& fonts, DesignSet& out) {
    out["Skin"] = Skin();
    const char* states[] = {"normal", "hover", "pressed"};
    for (int s = 0; s < 3; ++s) {
        out[std::string("ImgClose.") + states[s]] = TitleButton(true, s);
        out[std::string("ImgMin.") + states[s]] = TitleButton(false, s);
    }
    out["Icon"] = Icon();
    out["frmSet"] = Settings(fonts);
    out["frmExit"] = Plate(fonts, 319, 180, "退出");
    out["frmOtherExit"] = Plate(fonts, 319, 180, "退出");
    out["Score"] = Board(fonts, 315, 350, "本局成绩");
    out["Hero"] = Board(fonts, 340, 350, "英雄榜");
    out["Talk"] = Plate(fonts, 318, 180, ""); // its list covers the top
    out["frmweb"] = Plate(fonts, 796, 476, "");
    ButtonLook look = DialogButton(13);
    for (const auto& [name, label] : {std::pair{"imgOK", "确定"}, {"imgCancel", "取消"}}) {
        Canvas face(70, 30, kBody);
        Composite(face, ButtonFace(fonts, 70, 30, label, look), 0, 0);
        for (Rgba& p : face.px)
            p.a = 1;
        out[name] = std::move(face);
    }
}

} // namespace qvrn::assets
