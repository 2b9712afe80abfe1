/*
 * Links the Dialogs forms into the play screen's dialog pointers and hooks, and handles the
 * dialogs' share of a main-window resize.
 */
#include "screen/dialogs.h"

void AttachDialogs(Dialogs& d) {
    DialogForms& f = d.screen.dialogs;
    f.score = &d.score;
    f.hero = &d.hero;
    f.frmPaiLie = &d.frmPaiLie;
    f.frmSet = &d.frmSet;
    f.vosSet = &d.vosSet;
    f.settingsBackups = [&d] { SettingsTakeBackups(d); };
    f.settingsOpening = [&d] { SettingsOpening(d); };
    // Opening the chooser starts Timer1, which redraws the thumbnails once, and hides Picture1.
    f.patternToggled = [&d] {
        d.frmPaiLie.timer1->SetEnabled(true);
        d.frmPaiLie.picture1->SetVisible(false);
    };
    d.screen.onFasongTick = [&d] { PatternAutoHide(d); };
}

void DialogsOnMainWindowResize(Dialogs& d) {
    PlayScreen& s = d.screen;
    // Any window state other than Normal loads the sound-switch form hidden.
    if (s.ui.WindowState() != UiWindowState::Normal) {
        d.vosSet.Touch(); // hiding a window that is not loaded loads it hidden
    }
    SoundState& sound = d.host.Sound();
    // A setting of 1 switches the matching sound on (-1).
    if (s.state.effectsSetting == 1) {
        sound.soundEffectsOn = -1;
    }
    if (s.state.gameMusicSetting == 1) {
        sound.gameMusicOn = -1;
    }
}
