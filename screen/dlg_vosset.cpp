// The sound switches: loaded hidden by the first minimise, never shown.
#include <string>

#include "screen/dialogs.h"

namespace {
constexpr int GifOk = 170;
constexpr int GifCancel = 172;
constexpr int GifSwitchOn = 174;
constexpr int GifSwitchOff = 175;
constexpr int GifBackgroundOff = 176;
constexpr int GifBackgroundOn = 177;

// Any value other than -1 becomes -1, so 0 gives -1 and -1 gives 0.
std::int16_t Flip(std::int16_t on) {
    return on == -1 ? 0 : -1;
}

// Flips row n's switch with its action and shows the new face.
void FlipRow(Dialogs& d, int row) {
    // Turning row 0 on plays music path 1 and applies the game music volume; turning it off stops
    // the music buffer. Rows 1 and 2 only flip their flags. Any other row flips backgroundOn and
    // clears the main picture box. Row 3 shows the background faces, and the other rows show the
    // switch faces.
    VosSetForm& f = d.vosSet;
    SoundState& sound = d.host.Sound();
    std::int16_t now = 0;
    switch (row) {
    case 0:
        now = sound.musicOn = Flip(sound.musicOn);
        if (now == -1) {
            PlayOnMusicBuffer(sound, sound.musicPaths[1], 1);
            d.screen.host.ApplyGameMusicVolume();
        } else {
            StopMusicBuffer(sound);
        }
        break;
    case 1:
        now = sound.soundEffectsOn = Flip(sound.soundEffectsOn);
        break;
    case 2:
        now = sound.soundSystemOn = Flip(sound.soundSystemOn);
        break;
    default:
        now = f.backgroundOn = Flip(f.backgroundOn);
        d.screen.main.pic1->SetPicture({});
        break;
    }
    int face = row == 3 ? (now == -1 ? GifBackgroundOn : GifBackgroundOff)
                        : (now == -1 ? GifSwitchOn : GifSwitchOff);
    f.command2[static_cast<std::size_t>(row)]->SetPicture(d.screen.host.GifPicture(face));
}
} // namespace

VosSetForm::VosSetForm(Dialogs& d) : Form(d.screen.ui, "VosSet"), d_(d) {}

void VosSetForm::Build() {
    // Never shown: no background picture of its own.
    SetBackColour({0, 192, 192, 255}); // &H00C0C000
    Move(0, 0, 3315, 4965);
    for (int n = 0; n < 4; ++n) {
        std::string i = std::to_string(n);
        auto* caption = &Add<UiImage>(nullptr, "Image1_" + i);
        caption->Move(20, 40 + 50 * n, 100, 24);
        image1[static_cast<std::size_t>(n)] = caption;
        auto* sw = &Add<UiImage>(nullptr, "Command2_" + i);
        sw->stretch = true;
        sw->pointer = UiPointer::Hand;
        sw->onClick = [this, n] { VosSetSwitch(d_, n); };
        command2[static_cast<std::size_t>(n)] = sw;
    }
    for (int n = 0; n < 2; ++n) {
        auto* b = &Add<UiImage>(nullptr, "Command1_" + std::to_string(n));
        b->stretch = true;
        b->pointer = UiPointer::Hand;
        b->onClick = [this, n] { VosSetClose(d_, n == 1); };
        command1[static_cast<std::size_t>(n)] = b;
    }
}

// Clears the change flags on each load and lays out the buttons: Cancel sits 1.4 button widths
// right of OK, at 28 + 91 = 119. Each switch goes 20 right of its caption image and 3 lower. Rows
// 0 to 2 start with the on face. Row 3 shows on when OwnVoiceBase is anything but "00".
void VosSetForm::OnLoad() {
    PlayScreen& s = d_.screen;
    changed.fill(0);
    command1[0]->Move(28, 264, 65, 30);
    command1[1]->Move(28 + 1.4 * 65, 264, 65, 30);
    command1[0]->SetPicture(s.host.GifPicture(GifOk));
    command1[1]->SetPicture(s.host.GifPicture(GifCancel));
    for (std::size_t n = 0; n < 4; ++n) {
        const UiImage& c = *image1[n];
        command2[n]->Move(c.Left() + c.Width() + 20, c.Top() + 3, 65, 30);
        command2[n]->SetVisible(true);
    }
    for (std::size_t n = 0; n < 3; ++n) {
        command2[n]->SetPicture(s.host.GifPicture(GifSwitchOn));
    }
    backgroundOn = d_.host.OwnVoiceBase() != "00" ? -1 : 0;
    command2[3]->SetPicture(s.host.GifPicture(backgroundOn ? GifBackgroundOn : GifBackgroundOff));
}

// Rows outside 0..3 are ignored, and row 3 responds only in the large layout. changed[row] flips
// with every click, so two clicks leave it at 0 and the row counts as unchanged.
void VosSetSwitch(Dialogs& d, int row) {
    if (row < 0 || row > 3 || (row == 3 && !d.screen.LargeLayout())) {
        return;
    }
    VosSetForm& f = d.vosSet;
    auto& flag = f.changed[static_cast<std::size_t>(row)];
    flag = Flip(flag);
    FlipRow(d, row);
}

// Hides the window first. On cancel, each changed row is flipped once more, which runs its actions
// again; music changed through row 0 is therefore restarted or stopped to match. The flags are
// cleared in both cases.
void VosSetClose(Dialogs& d, bool cancel) {
    VosSetForm& f = d.vosSet;
    f.Hide();
    if (cancel) {
        for (int row = 0; row < 4; ++row) {
            if (f.changed[static_cast<std::size_t>(row)] != 0) {
                FlipRow(d, row);
            }
        }
    }
    f.changed.fill(0);
}
