/*
 * Handles the play area's keyboard shortcuts and the window-state changes. Pic1 and the scene
 * share PlayAreaKeyDown: Esc toggles the exit box and stops there, F1 runs the boss key, Alt and C
 * in a row open the chat log, and F5 presses Ready only from the scene. The boss key sets
 * bossKeyActive and minimises; a resize back to normal clears that state.
 */
#include "platform/text.h"
#include "screen/play_screen.h"

namespace {
constexpr int KeyEsc = 27;
constexpr int KeyAlt = 18;
constexpr int KeyC = 67;
constexpr int KeyF1 = 112;
constexpr int KeyF5 = 116;

void UnloadForm(Form* f) {
    if (f) {
        f->Unload();
    }
}

void PlayAreaKeyDown(PlayScreen& s, int key, bool scene) {
    ScreenState& st = s.state;
    if (key == KeyEsc) {
        ToggleExitBox(s, false);
        return;
    }
    if (key == KeyF1) {
        BossKey(s, false);
    }
    if (key == KeyAlt) {
        st.chatAltCFlags[0] = 1;
    } else if (key == KeyC) {
        st.chatAltCFlags[1] = 1;
    } else {
        st.chatAltCFlags = {0, 0};
    }
    // Opened this way, the log is placed from the form's size alone, scaled, rather than through
    // PlaceTalk.
    if (st.chatAltCFlags[0] == 1 && st.chatAltCFlags[1] == 1) {
        st.chatAltCFlags = {0, 0};
        s.talk.Show();
        s.talk.MakeTopmost();
        s.talk.Move(s.main.Width() * 0.102 * s.ScaleX(), s.main.Height() * 0.66 * s.ScaleY());
    }
    if (scene && key == KeyF5) {
        AnNiu_Click(s, ButtonReady);
    }
}
} // namespace

void BossKey(PlayScreen& s, bool chatBoxForm) {
    DialogForms& d = s.dialogs;
    // From the chat box every dialog is only hidden. From the play area, information, vosSet and
    // the exit box are unloaded and the rest are hidden.
    if (chatBoxForm) {
        for (Form* f : {d.information, static_cast<Form*>(&s.talk), d.huifu, d.vosSet,
                        static_cast<Form*>(&s.frmExit), d.hero, d.score}) {
            HideIfLoaded(f);
        }
    } else {
        UnloadForm(d.information);
        HideIfLoaded(&s.talk);
        HideIfLoaded(d.huifu);
        UnloadForm(d.vosSet);
        UnloadForm(&s.frmExit);
        HideIfLoaded(d.hero);
        HideIfLoaded(d.score);
    }
    s.state.bossKeyActive = -1;
    s.ui.Minimise(); // the toolkit hides a window that no window manager minimises
    s.host.MinimizeHallWindow();
}

void OnMainWindowResize(PlayScreen& s) {
    // When the window is not normal, the dialogs hide and the restore steps below do not run.
    if (s.ui.WindowState() != UiWindowState::Normal) {
        DialogForms& d = s.dialogs;
        for (Form* f : {d.hero, d.score, static_cast<Form*>(&s.talk), d.vosSet,
                        static_cast<Form*>(&s.frmExit), d.frmPaiLie, d.frmSet, d.huifu}) {
            HideIfLoaded(f);
        }
        return;
    }
    s.main.BringToFront();
    if (!s.host.Standalone()) {
        s.host.MinimizeHallWindow();
    }
    if (s.state.bossKeyActive != 0) {
        s.state.bossKeyMark = 0;
        s.state.turnCountdownStart = 10;
        s.state.bossKeyActive = 0;
        s.state.bossKeyPressed = 0;
    }
}

void AttachShortcuts(PlayScreen& s) {
    MainForm& m = s.main;
    m.pic1->onKeyDown = [&s](int key, int) { PlayAreaKeyDown(s, key, false); };
    m.showPic->onKeyDown = [&s](int key, int) { PlayAreaKeyDown(s, key, true); };
    m.chat->onKeyDown = [&s](int key, int) {
        if (key == KeyF1) {
            BossKey(s, true);
        }
    };
    m.pic1->onClick = [&s] {
        if (s.frmExit.Visible()) {
            s.frmExit.Hide();
        }
    };
    m.SetFocus(m.showPic);
}
