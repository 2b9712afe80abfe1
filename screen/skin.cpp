/*
 * Paints the skin's title strip and border onto the main form and drives the close and minimise
 * buttons. imgClose and imgMin hold the shown button at index 0 and the normal, hover and pressed
 * pictures at 1 to 3; the handlers copy one of these into index 0. chromeNormal is -1 while the
 * normal pictures show. Hovering a button sets it to 0, and moving over the form or the drag strip
 * restores the normal pictures.
 */
#include "screen/play_screen.h"

namespace {
struct SkinPiece {
    UiRect src; // skin pixels
    int dx, dy; // destination in twips; negative = from the right or bottom edge
    int dw, dh; // destination size in twips; negative = the window size less that
};

// The skin picture is 690 x 3300 twips (46 x 220 pixels).
constexpr SkinPiece SkinPieces[] = {
    {{0, 0, 8, 20}, 0, 0, 120, 300},          {{8, 0, 8, 20}, 120, 0, -240, 300},
    {{38, 0, 8, 20}, -120, 0, 120, 300},      {{0, 20, 8, 192}, 0, 300, 120, -420},
    {{38, 20, 8, 192}, -120, 300, 120, -420}, {{0, 212, 8, 8}, 0, -120, 120, 120},
    {{8, 212, 8, 8}, 120, -120, -240, 120},   {{38, 212, 8, 8}, -120, -120, 120, 120},
};

// Example for a window 12000 twips wide: the top edge piece starts at 120 and spans Extent(-240) =
// 11760. The right corner starts at Edge(-120) = 11880, so each corner keeps 120 twips.
double Edge(int v, double size) {
    return v < 0 ? size + v : v;
}

double Extent(int v, double size) {
    return v < 0 ? size + v : v;
}

void SetPicture(UiImage* img, const UiImage* from) {
    img->SetPicture(from->Picture());
}

void Normal(PlayScreen& s) {
    MainForm& m = s.main;
    if (s.state.chromeNormal == 0) {
        s.state.chromeNormal = -1;
        SetPicture(m.imgClose[0], m.imgClose[1]);
        SetPicture(m.imgMin[0], m.imgMin[1]);
    }
}
} // namespace

void PaintWindowSkin(PlayScreen& s) {
    MainForm& m = s.main;
    double w = m.Width();
    double h = m.Height();
    UiPicture skin = s.host.DesignPicture("Skin");
    m.skin->SetPicture(skin);
    // This image only carries the picture; the pieces are painted onto the form itself.
    m.skin->SetVisible(false);
    for (const auto& p : SkinPieces) {
        m.PaintPicture(skin, {Edge(p.dx, w), Edge(p.dy, h), Extent(p.dw, w), Extent(p.dh, h)},
                       p.src);
    }
    const char* states[] = {"normal", "hover", "pressed"};
    for (int i = 1; i <= 3; ++i) {
        m.imgClose[i]->SetPicture(s.host.DesignPicture(std::string("ImgClose.") + states[i - 1]));
        m.imgMin[i]->SetPicture(s.host.DesignPicture(std::string("ImgMin.") + states[i - 1]));
    }
    if (UiPicture icon = s.host.DesignPicture("Icon")) {
        m.imgIcon->SetPicture(icon);
        m.imgIcon->Move(50 / 15.0, 50 / 15.0, 16, 16);
    }
    // These values are twips, and dividing by 15 gives pixels. For w = 12000 the close button sits
    // at 11690 twips (about 779 pixels) and the minimise button 270 twips to its left. The drag
    // strip fills the space from 290 twips up to the minimise button.
    double closeLeft = w - 240 - 70;
    m.imgClose[0]->Move(closeLeft / 15, 25 / 15.0, 16, 16);
    SetPicture(m.imgClose[0], m.imgClose[1]);
    m.imgClose[0]->BringToFront();
    double minLeft = closeLeft - 240 - 30;
    m.imgMin[0]->Move(minLeft / 15, 25 / 15.0, 16, 16);
    SetPicture(m.imgMin[0], m.imgMin[1]);
    m.imgMin[0]->BringToFront();
    m.lbMove->Move(290 / 15.0, 0, (minLeft - 290) / 15, (240 + 50) / 15.0);
    m.lcaption->Move(300 / 15.0, 25 / 15.0);
    m.lcaption->foreColour = UiWhite;
}

void AttachChrome(PlayScreen& s) {
    MainForm& m = s.main;
    for (int which = 0; which < 2; ++which) {
        auto& imgs = which == 0 ? m.imgClose : m.imgMin;
        UiImage* b = imgs[0];
        b->onMouseDown = [b, &imgs](const UiMouse&) { SetPicture(b, imgs[3]); };
        b->onMouseUp = [b, &imgs](const UiMouse&) { SetPicture(b, imgs[2]); };
        b->onMouseMove = [&s, b, &imgs](const UiMouse&) {
            if (s.state.chromeNormal == -1) {
                SetPicture(b, imgs[2]);
                s.state.chromeNormal = 0;
            }
        };
    }
    m.imgClose[0]->onClick = [&s] { AnNiu_Click(s, ButtonExit); };
    m.imgMin[0]->onClick = [&s] { s.ui.Minimise(); };
    m.onMouseMove = [&s](const UiMouse&) { Normal(s); };
    m.lbMove->onMouseMove = [&s](const UiMouse&) {
        s.main.lbMove->pointer = UiPointer::Arrow;
        Normal(s);
    };
    // The window manager moves the window (see Ui::HitTestDrag); this runs on the press.
    m.lbMove->onMouseDown = [&s](const UiMouse& e) {
        // Only the left button hides the chat windows and shows the move pointer.
        if (e.button != MouseLeft) {
            return;
        }
        HideIfLoaded(&s.talk);
        HideIfLoaded(s.dialogs.huifu);
        s.main.lbMove->pointer = UiPointer::Move;
    };
}
