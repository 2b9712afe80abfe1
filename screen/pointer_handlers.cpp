/*
 * Wires the pointer handlers of the play area. Moving over the scene (showPic) or the lower
 * picture (picXia) clears every bar hover picture and both hover-sound states, and resets the
 * item-icon hover. Over the scene it also sets the tooltip. Each fasongTimer tick runs
 * onFasongTick, then repaints the three item icons, animating the ones under the pointer.
 */
#include "screen/play_screen.h"

namespace {
struct TipRect {
    double x0, x1, y0, y1;
    int player; // 0 own, 1 opponent
    bool cash;
};

constexpr TipRect TipRects[] = {
    {340, 488, 80, 104, 0, false},
    {340, 488, 105, 129, 0, true},
    {538, 682, 80, 104, 1, false},
    {538, 682, 105, 129, 1, true},
};

// Example at scale 1: a pointer at (400, 110) falls in the second rectangle, own cash. The tip
// becomes cash[0]'s caption only when cashLength0 exceeds 7; otherwise the tooltip is cleared. The
// first matching rectangle ends the search either way.
void SceneTooltip(PlayScreen& s, double x, double y) {
    const ScreenState& st = s.state;
    MainForm& m = s.main;
    std::string tip;
    for (const auto& r : TipRects) {
        if (x >= r.x0 * s.ScaleX() && x <= r.x1 * s.ScaleX() && y >= r.y0 * s.ScaleY() &&
            y <= r.y1 * s.ScaleY()) {
            int cut = r.cash ? (r.player == 0 ? st.cashLength0 : st.cashLength1)
                             : (r.player == 0 ? st.nameWidth0 : st.nameWidth1);
            if (cut > 7) {
                tip = r.cash ? m.cash[r.player]->Caption() : m.nid[r.player]->Caption();
            }
            break;
        }
    }
    m.showPic->toolTipText = tip;
}

void HoverReset(PlayScreen& s, bool scene, double x, double y) {
    ScreenState& st = s.state;
    st.barHoverSoundState = 0;
    st.patternHoverSoundState = 0;
    for (int i = 0; i < ButtonCount; ++i) {
        if (st.buttonHover[i]) {
            st.buttonHover[i] = false;
            s.main.anNiu[i]->SetPicture(nullptr);
        }
    }
    if (scene) {
        SceneTooltip(s, x, y);
    }
    // Uses 2, not 1: every icon shows frame 0 until a move over an icon sets it to 1 again.
    st.itemIconHover = {2, 2, 2};
}

void ItemIconFrame(PlayScreen& s) {
    ScreenState& st = s.state;
    MainForm& m = s.main;
    UiPicture strip = s.itemIconStrip;
    bool large = s.LargeLayout();
    for (int i = 0; i < 3; ++i) {
        // The strip holds six 43-pixel frames side by side, so frame 5 reads from x 215. All
        // hovered icons share one counter, which advances on every tick even with no hover.
        int sx = st.itemIconHover[i] == 1 ? st.itemIconFrame * 43 : 0;
        m.daojuPic[i]->Cls();
        m.daojuPic[i]->PaintPicture(strip, {0, 0, large ? 43.0 : 35.0, large ? 57.0 : 49.0},
                                    {sx, 0, 43, 57});
    }
    st.itemIconFrame = static_cast<std::uint8_t>((st.itemIconFrame + 1) % 6);
}
} // namespace

void AttachPointerHandlers(PlayScreen& s) {
    MainForm& m = s.main;
    m.showPic->onMouseMove = [&s](const UiMouse& e) { HoverReset(s, true, e.x, e.y); };
    m.picXia->onMouseMove = [&s](const UiMouse& e) { HoverReset(s, false, e.x, e.y); };
    for (int i = 0; i < 3; ++i) {
        m.daojuPic[i]->onMouseMove = [&s, i](const UiMouse&) { s.state.itemIconHover[i] = 1; };
    }
    m.showPic->onMouseDown = [&s](const UiMouse&) { HideIfLoaded(&s.talk); };
    m.showPic->onClick = [&s] { s.state.chatHasFocus = 0; };
    m.lbchat->onClick = [&s] {
        if (s.talk.Visible()) {
            s.talk.Hide();
            return;
        }
        s.talk.Show();
        s.talk.MakeTopmost();
        PlaceTalk(s);
    };
    s.itemIconStrip = s.host.LoadImageFile(261);
    m.fasongTimer->onTimer = [&s] {
        if (s.onFasongTick) {
            s.onFasongTick();
        }
        ItemIconFrame(s);
    };
    m.fasongTimer->SetEnabled(true);

    s.talk.Touch();
    s.talk.text1->onKeyDown = [&s](int key, int) {
        ScreenState& st = s.state;
        // Alt and C pressed one right after the other, in either order, hide the log. Any other
        // key between them clears both flags.
        if (key == 18) {
            st.chatAltCFlags[0] = 1;
        } else if (key == 67) {
            st.chatAltCFlags[1] = 1;
        } else {
            st.chatAltCFlags = {0, 0};
        }
        if (st.chatAltCFlags[0] == 1 && st.chatAltCFlags[1] == 1) {
            st.chatAltCFlags = {0, 0};
            s.talk.Hide();
        }
    };
}

void PlaceTalk(PlayScreen& s) {
    TalkForm& t = s.talk;
    double w = s.main.Width();
    double h = s.main.Height();
    // The large layout offsets from the main form's position and scales. The small one uses the
    // form's size alone, unscaled: a 12000 x 9000 form puts the log at (874, 5310).
    if (s.LargeLayout()) {
        t.Move((w * 0.102 + s.main.Left() + 850) * s.ScaleX(),
               (h * 0.66 + s.main.Top()) * s.ScaleY());
    } else {
        t.Move(w * 0.102 - 350, h * 0.59);
    }
}
