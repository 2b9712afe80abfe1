// The attack-pattern chooser.
#include "screen/dialogs.h"

namespace {
constexpr int PicturePatternStrip = 199;
constexpr int PicturePatternStripSmall = 198;
constexpr int PicturePatternFirst = 8;
constexpr int ThumbnailSize = 42;

// State 0 is promoted to 1, and state 1 plays the sound and becomes 2. OnLoad resets the state to
// 0, so the sound plays once per load of the chooser.
void HoverSound(Dialogs& d) {
    ScreenState& st = d.screen.state;
    if (st.patternHoverSoundState == 0) {
        st.patternHoverSoundState = 1;
    }
    if (st.patternHoverSoundState == 1) {
        if (d.screen.host.SoundEffectsOn()) {
            d.screen.host.PlaySound("sound/slippailie.wav", 0);
            d.screen.host.ApplyGameMusicVolume();
        }
        st.patternHoverSoundState = 2;
    }
}
} // namespace

PatternForm::PatternForm(Dialogs& d) : Form(d.screen.ui, "frmPaiLie"), d_(d) {}

void PatternForm::Build() {
    paiLiePic = &Add<UiPictureBox>(nullptr, "PaiLie_Pic");
    paiLiePic->SetBackColour({0, 0, 0, 255});
    picture1 = &Add<UiPictureBox>(nullptr, "Picture1");
    picture1->Move(0, 0, ThumbnailSize, ThumbnailSize);
    picture1->SetVisible(false);
    // The timer draws the thumbnails once and then disables itself, so each start gives one
    // redraw.
    timer1 = &AddTimer("Timer1", 10);
    timer1->onTimer = [this] {
        DrawPatternThumbnails(d_);
        timer1->SetEnabled(false);
    };
    paiLiePic->onMouseMove = [this](const UiMouse& m) {
        HoverSound(d_);
        pointerX = static_cast<float>(m.x);
        pointerY = static_cast<float>(m.y);
    };
    // Repaired: the press gives the click its own position; the last move's
    // may be stale when no move came before it.
    paiLiePic->onMouseDown = [this](const UiMouse& m) {
        // The press stores its own position, so ChoosePattern uses the click point even when no
        // move came first.
        pointerX = static_cast<float>(m.x);
        pointerY = static_cast<float>(m.y);
    };
    paiLiePic->onClick = [this] { ChoosePattern(d_); };
}

void PatternForm::OnLoad() {
    PlayScreen& s = d_.screen;
    s.state.patternHoverSoundState = 0;
    Move(Left(), Top(), 12000 * s.ScaleX(), 2850 * s.ScaleY());
    // The height, 2895 twips divided by 15, is about 193 pixels and is not scaled; the width
    // follows ScaleX.
    paiLiePic->Move(0, 0, 800 * s.ScaleX(), 2895.0 / 15);
    paiLiePic->SetPicture(
        s.host.LoadImageFile(s.LargeLayout() ? PicturePatternStrip : PicturePatternStripSmall));
}

// Draws thumbnails k = 1 to 16 from pictures k+7, so 8 to 23. Row one puts k at 100k-70, so k=1
// lands at 30 and k=8 at 730. Row two uses 100k-870, so k=9 lands at 30 again. Rows start at y 24
// and 124, scaled.
void DrawPatternThumbnails(Dialogs& d) {
    PatternForm& f = d.frmPaiLie;
    PlayScreen& s = d.screen;
    float sx = s.ScaleX();
    float sy = s.ScaleY();
    f.paiLiePic->Cls();
    for (int k = 1; k <= 16; ++k) {
        // Kept: a picture that cannot be loaded was reported by the loader; its
        // box keeps the background.
        UiPicture pic = s.host.LoadImageFile(k + PicturePatternFirst - 1);
        // Picture1 ends up holding the last picture loaded.
        f.picture1->SetPicture(pic);
        if (!pic) {
            continue;
        }
        double x = (k <= 8 ? 100.0 * k - 70 : 100.0 * k - 870) * sx;
        double y = (k <= 8 ? 24.0 : 124.0) * sy;
        f.paiLiePic->PaintPicture(pic, {x, y, ThumbnailSize * sx, ThumbnailSize * sy},
                                  {0, 0, ThumbnailSize, ThumbnailSize});
    }
}

// Matches the click against boxes from 100c-59 to 100c-18 across and 24-66 or 124-166 down, all
// scaled; gaps return 0. At scale 1, (50, 30) gives 1 and (250, 130) gives 8+3 = 11.
int PatternAt(float x, float y, float sx, float sy) {
    int row = 0;
    if (24 * sy <= y && y <= 66 * sy) {
        row = 1;
    } else if (124 * sy <= y && y <= 166 * sy) {
        row = 2;
    } else {
        return 0;
    }
    for (int c = 1; c <= 8; ++c) {
        if (static_cast<float>(100 * c - 59) * sx <= x &&
            x <= static_cast<float>(100 * c - 18) * sx) {
            return row == 1 ? c : 8 + c;
        }
    }
    return 0;
}

void ChoosePattern(Dialogs& d) {
    PlayScreen& s = d.screen;
    PatternForm& f = d.frmPaiLie;
    // While locked, a click changes nothing and the chooser stays open.
    if (s.engine.screen.patternChoiceLocked != 0) {
        return;
    }
    int k = PatternAt(f.pointerX, f.pointerY, s.ScaleX(), s.ScaleY());
    if (k == 0) {
        return;
    }
    s.engine.screen.chosenPattern = static_cast<std::uint8_t>(k);
    f.Hide();
    s.engine.scene.ownPatternSet = 1;
    s.engine.scene.ownPatternNumber = static_cast<std::uint8_t>(k);
    s.host.LoadOwnPatternTexture(k);
}

void PatternAutoHide(Dialogs& d) {
    ScreenFields& sf = d.screen.engine.screen;
    if (sf.patternAutoHideArmed != 1) {
        return;
    }
    // Ticks count only while armed and keep their value while disarmed. Every 100th armed tick
    // hides the chooser and restarts the count.
    sf.patternAutoHideTicks = static_cast<std::uint8_t>(sf.patternAutoHideTicks + 1);
    if (sf.patternAutoHideTicks >= 100) {
        d.frmPaiLie.Hide(); // creates the chooser hidden when it does not exist yet
        sf.patternAutoHideTicks = 0;
    }
}
