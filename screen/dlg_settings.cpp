// The settings window: key bindings, sound ticks and the volume slider.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text.h"
#include "screen/dialogs.h"
#include "services/ini_file.h"
#include "services/key_names.h"

namespace {
// PictureVolumeFirst and the four ids after it are the five slider faces, one per zone, chosen by
// SliderZoneAt and SliderPictureFor.
constexpr int PictureVolumeFirst = 262;
constexpr int PictureTick = 267;
constexpr int PictureSaveHover = 268;
constexpr int PictureCancelHover = 269;
// FocusColour is used both as the window's back colour and as the highlight of the box that has
// focus.
constexpr UiColour FocusColour{255, 192, 128, 255}; // &H0080C0FF
constexpr int KeyTab = 9;

// Boxes in tab order; box 1 is hidden and never reached.
constexpr std::array<int, 6> TabOrder{2, 3, 4, 5, 6, 1};

// Places of the text boxes, indexed by box number. Entry 0 is unused so that index n matches
// Text1_n. Build divides each value by 15 before calling Move.
struct BoxPlace {
    double left, top;
};
constexpr std::array<BoxPlace, 7> BoxPlaces{{
    {0, 0},
    {1100, 1800},
    {1100, 2430},
    {720, 2100},
    {1475, 2100},
    {1470, 3000},
    {1470, 3350},
}};

// Only codes in 16–27, 29–56 or 71–82 can be bound. SettingsKeyTick skips any other pressed key,
// so codes such as 0, 28 or 57 never reach a box.
bool Captured(int code) {
    return (code >= 16 && code <= 27) || (code >= 29 && code <= 56) || (code >= 71 && code <= 82);
}

// Creates a stretched image from sizes that are divided by 15, so a size of 210 becomes 14.
UiImage* AddImage(Form& f, const std::string& name, double l, double t, double w, double h) {
    auto* img = &f.Add<UiImage>(nullptr, name);
    img->stretch = true;
    img->Move(l / 15, t / 15, w / 15, h / 15);
    return img;
}

// A pending tick state returns to the committed switch.
void RevertTick(std::uint8_t& setting, std::int16_t on) {
    // Settings 2 and 3 are the pending off and on states that SettingsTick leaves. The committed
    // state is rebuilt from the sound switch, where -1 means on: a switch of -1 gives 1 and 0
    // gives 0. Settings 0 and 1 are left as they are.
    if (setting == 2 || setting == 3) {
        setting = on == -1 ? 1 : 0;
    }
}

// Turns a pending state into the committed one and sets the switch to match. 2 becomes 0 with the
// switch at 0, and 3 becomes 1 with the switch at -1. Committed states 0 and 1 change nothing.
void CommitTick(std::uint8_t& setting, std::int16_t& on) {
    if (setting == 2) {
        setting = 0;
        on = 0;
    } else if (setting == 3) {
        setting = 1;
        on = -1;
    }
}

// Shared ending of Save and Cancel: it clears the hover sound state, unloads the window and gives
// focus back to the play surface.
void FinishSettings(Dialogs& d) {
    d.screen.state.barHoverSoundState = 0;
    d.frmSet.Unload();
    d.screen.main.SetFocus(d.screen.main.showPic);
}

// Moves focus to the first visible box after this one in TabOrder, wrapping round. From box 6 the
// next entry is box 1, which Build hides, so the loop goes on to box 2. At most one full round is
// tried.
void FocusNext(SettingsForm& f, int box) {
    auto at = std::find(TabOrder.begin(), TabOrder.end(), box);
    for (std::size_t i = 1; i <= TabOrder.size(); ++i) {
        int next =
            TabOrder[(static_cast<std::size_t>(at - TabOrder.begin()) + i) % TabOrder.size()];
        if (f.text1[static_cast<std::size_t>(next)]->Visible()) {
            f.SetFocus(f.text1[static_cast<std::size_t>(next)]);
            return;
        }
    }
}
} // namespace

// The upper bounds 140, 280, 405, 545 and 670 are inclusive, so x = 140 is still the first zone.
// For example, x = 300 lands in the third zone, giving picture PictureVolumeFirst + 2 and volume
// -1500. Outside 0..670 it returns an empty zone.
SliderZone SliderZoneAt(double x) {
    if (x < 0 || x > 670) {
        return {};
    }
    if (x <= 140) {
        return {PictureVolumeFirst, -3000};
    }
    if (x <= 280) {
        return {PictureVolumeFirst + 1, -2000};
    }
    if (x <= 405) {
        return {PictureVolumeFirst + 2, -1500};
    }
    if (x <= 545) {
        return {PictureVolumeFirst + 3, -750};
    }
    return {PictureVolumeFirst + 4, 0};
}

// Uses the same zones as SliderZoneAt but takes a stored whole-number position and gives only the
// picture. The loop stops at the first bound that x does not exceed: 600 passes 140, 280, 405 and
// 545 and stops at 670, giving PictureVolumeFirst + 4, the face OnLoad shows. Returns 0 outside
// 0..670 so callers can keep the current face.
int SliderPictureFor(int x) {
    if (x < 0 || x > 670) {
        return 0;
    }
    const int upper[] = {140, 280, 405, 545, 670};
    int zone = 0;
    while (x > upper[zone]) {
        ++zone;
    }
    return PictureVolumeFirst + zone;
}

SettingsForm::SettingsForm(Dialogs& d) : Form(d.screen.ui, "frmSet"), d_(d) {}

// Each box's handlers capture its number n. Focus therefore sets captureBox to n, and that box is
// the one SettingsKeyTick binds the next key to.
void SettingsForm::Build() {
    SetPicture(d_.screen.host.DesignPicture("frmSet"));
    SetBackColour(FocusColour);
    Move(0, 0, 2850, 4305);
    for (int n = 1; n <= 6; ++n) {
        auto* box = &Add<UiTextBox>(nullptr, "Text1_" + std::to_string(n));
        const BoxPlace& p = BoxPlaces[static_cast<std::size_t>(n)];
        box->Move(p.left / 15, p.top / 15, 670.0 / 15, 220.0 / 15);
        box->align = UiTextAlign::Centre;
        // The boxes only show the window's texts; typing changes nothing.
        box->onKeyPress = [](int& key) { key = 0; };
        // Key presses are discarded, so Tab is read on key down and moves focus through TabOrder
        // via FocusNext.
        box->onKeyDown = [this, n](int key, int) {
            if (key == KeyTab) {
                FocusNext(*this, n);
            }
        };
        // Focus is what steers key capture. Losing focus only restores the white background, so
        // captureBox keeps the last focused box.
        box->onGotFocus = [this, n] {
            captureBox = static_cast<std::int16_t>(n);
            text1[static_cast<std::size_t>(n)]->backColour = FocusColour;
        };
        box->onLostFocus = [this, n] { text1[static_cast<std::size_t>(n)]->backColour = UiWhite; };
        text1[static_cast<std::size_t>(n)] = box;
    }
    // Box 1 stays hidden, and while captureBox is 1 SettingsKeyTick binds nothing.
    text1[1]->SetVisible(false);
    imggou1 = AddImage(*this, "Imggou1", 1890, 640, 210, 210);
    imggou2 = AddImage(*this, "imggou2", 1890, 970, 210, 210);
    imgsound = AddImage(*this, "Imgsound", 1660, 1255, 765, 240);
    imgsave = AddImage(*this, "Imgsave", 570, 3710, 705, 315);
    imgcancel = AddImage(*this, "Imgcancel", 1600, 3710, 705, 315);
    imggou1->onClick = [this] { SettingsTick(d_, 1); };
    imggou2->onClick = [this] { SettingsTick(d_, 2); };
    // Mouse coordinates are multiplied by TwipsPerPixel so the press is tested in the same units
    // as the slider bounds (0..670 across, 0..280 down).
    imgsound->onMouseDown = [this](const UiMouse& m) {
        SettingsSliderPress(d_, m.x * TwipsPerPixel, m.y * TwipsPerPixel);
    };
    // Moving over a button shows its hover face. Moving over the form itself clears both faces, so
    // a hover face lasts only while the pointer is on its button.
    imgsave->onMouseMove = [this](const UiMouse&) {
        imgsave->SetPicture(d_.screen.host.LoadImageFile(PictureSaveHover));
    };
    imgcancel->onMouseMove = [this](const UiMouse&) {
        imgcancel->SetPicture(d_.screen.host.LoadImageFile(PictureCancelHover));
    };
    imgsave->onClick = [this] { SettingsSave(d_); };
    imgcancel->onClick = [this] { SettingsCancel(d_); };
    onMouseMove = [this](const UiMouse&) {
        imgsave->SetPicture({});
        imgcancel->SetPicture({});
    };
    // A press anywhere on the form resets both hover sound states.
    onMouseDown = [this](const UiMouse&) {
        d_.screen.state.barHoverSoundState = 0;
        d_.screen.state.patternHoverSoundState = 0;
    };
    // The key timer polls the keyboard at interval 10. OnLoad enables it.
    tmrKey = &AddTimer("tmrKey", 10);
    tmrKey->onTimer = [this] { SettingsKeyTick(d_); };
}

// Resets capture state on every load and centres the window over the main form. It then loads the
// saved bindings: the callback fills each box's text, and each binding becomes a code, with
// negative results stored as 0. Captured never accepts 0, so such a box never matches a pressed
// key.
void SettingsForm::OnLoad() {
    PlayScreen& s = d_.screen;
    sliderPosition = 0;
    sliderClicked = false;
    conflictBox = 0;
    keyScanCodes.fill(0);
    captureBox = 1;
    // The DirectInput start-up of the original has no failure here: the
    // platform keyboard is always there.
    Move((s.main.Width() - Width()) / 2, (s.main.Height() - Height()) / 2);
    KeyBindings& b = d_.host.Bindings();
    LoadKeyBindings(b, d_.host.Folder(), 1, [this](int box, const std::string& name) {
        text1[static_cast<std::size_t>(box)]->SetText(name);
    });
    for (int n = 1; n <= 6; ++n) {
        int code = BindingScanCode(KeyBinding(b, n));
        keyScanCodes[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(code < 0 ? 0 : code);
    }
    tmrKey->SetEnabled(true);
    // Default faces are the fifth volume picture and both ticks. SettingsOpening may then replace
    // them from the committed settings.
    imgsound->SetPicture(s.host.LoadImageFile(PictureVolumeFirst + 4));
    imggou1->SetPicture(s.host.LoadImageFile(PictureTick));
    imggou2->SetPicture(s.host.LoadImageFile(PictureTick));
    // Focusing box 2 runs its got-focus handler, which sets captureBox to 2, so capture starts on
    // the first visible box.
    SetFocus(text1[2]);
}

// Cancel restores from this copy, so it has to be taken before any key is captured in the window,
// or Cancel cannot undo that key.
void SettingsTakeBackups(Dialogs& d) {
    d.keyBindingBackups = d.host.Bindings();
}

// Ticks are redrawn only for settings 0 and 1, so a pending 2 or 3 keeps the face SettingsTick
// set. A slider position outside 0..670 gives picture 0 and leaves the face unchanged.
void SettingsOpening(Dialogs& d) {
    PlayScreen& s = d.screen;
    SettingsForm& f = d.frmSet;
    f.Touch();
    if (s.state.effectsSetting <= 1) {
        f.imggou1->SetPicture(s.state.effectsSetting == 1 ? s.host.LoadImageFile(PictureTick)
                                                          : UiPicture{});
    }
    if (s.state.gameMusicSetting <= 1) {
        f.imggou2->SetPicture(s.state.gameMusicSetting == 1 ? s.host.LoadImageFile(PictureTick)
                                                            : UiPicture{});
    }
    if (int pic = SliderPictureFor(s.state.volumeSliderX); pic != 0) {
        f.imgsound->SetPicture(s.host.LoadImageFile(pic));
    }
}

// Acts only while this window is active and the application window has focus. Each pressed,
// bindable code is checked against boxes 2 to 6 other than the capture box. With no clash, the
// code is bound to the capture box and the scan stops, so at most one key binds per tick. With a
// clash, the other box is emptied and the scan goes on; if the key is still held at the next tick,
// no box holds it, so it binds then.
void SettingsKeyTick(Dialogs& d) {
    SettingsForm& f = d.frmSet;
    Ui& ui = d.screen.ui;
    if (ui.ActiveForm() != &f || !ui.WindowFocused()) {
        return;
    }
    KeyStates keys{};
    d.host.SettingsKeyboard().GetDeviceStateKeyboard(true, keys);
    KeyBindings& b = d.host.Bindings();
    for (int code = 0; code < 256; ++code) {
        if (keys[static_cast<std::size_t>(code)] == 0 || !Captured(code)) {
            continue;
        }
        // conflictBox is reset for each key so that a clash found for an earlier key in this tick
        // does not carry over.
        f.conflictBox = 0;
        for (int n = 2; n <= 6; ++n) {
            if (n != f.captureBox && f.keyScanCodes[static_cast<std::size_t>(n)] == code) {
                f.conflictBox = static_cast<std::int16_t>(n);
                break;
            }
        }
        // The clash is found before this check, so conflictBox is set even while nothing is being
        // captured.
        if (f.captureBox == 1) {
            continue;
        }
        if (f.conflictBox == 0) {
            auto box = static_cast<std::size_t>(f.captureBox);
            // The binding is stored as the code's decimal text.
            KeyBinding(b, f.captureBox) = std::to_string(code);
            f.keyScanCodes[box] = static_cast<std::int16_t>(code);
            f.text1[box]->SetText(GetKeyName(code));
            break;
        }
        auto box = static_cast<std::size_t>(f.conflictBox);
        f.keyScanCodes[box] = 0;
        f.text1[box]->SetText({});
        // Repaired: the emptied box's binding goes too, so no two actions
        // share a key; the box shows what is saved.
        KeyBinding(b, f.conflictBox).clear();
    }
}

// Presses outside 0..280 vertically, or outside the zones, do nothing. A press applies its volume
// at once, and to the game music too when that switch is -1. The position is rounded half to even,
// so 300.5 becomes 300. sliderClicked tells Save to keep it.
void SettingsSliderPress(Dialogs& d, double x, double y) {
    if (y < 0 || y > 280) {
        return;
    }
    SliderZone zone = SliderZoneAt(x);
    if (zone.picture == 0) {
        return;
    }
    SettingsForm& f = d.frmSet;
    f.imgsound->SetPicture(d.screen.host.LoadImageFile(zone.picture));
    d.host.Sound().soundVolume = zone.volume;
    f.sliderPosition = static_cast<std::int16_t>(RoundHalfEven(x));
    f.sliderClicked = true;
    if (d.host.Sound().gameMusicOn == -1) {
        d.screen.host.ApplyGameMusicVolume();
    }
}

// which = 1 selects the effects tick; any other value selects the game music tick. A setting of 0
// or 2 becomes pending on (3) with the tick shown. A setting of 1 or 3 becomes pending off (2)
// with the picture cleared. For example, two clicks starting from 1 give 2 and then 3, which Save
// commits back to 1.
void SettingsTick(Dialogs& d, int which) {
    std::uint8_t& setting =
        which == 1 ? d.screen.state.effectsSetting : d.screen.state.gameMusicSetting;
    UiImage* img = which == 1 ? d.frmSet.imggou1 : d.frmSet.imggou2;
    // Kept: the tick stays pending until Save; the switch does not change here.
    if (setting == 0 || setting == 2) {
        setting = 3;
        img->SetPicture(d.screen.host.LoadImageFile(PictureTick));
    } else {
        setting = 2;
        img->SetPicture({});
    }
}

// Commits both ticks, keeps the slider position only if it was clicked, and restarts game music
// when it is on. All six bindings, including hidden box 1's, go to set.ini; the bindings in memory
// were already changed during capture.
void SettingsSave(Dialogs& d) {
    PlayScreen& s = d.screen;
    SoundState& sound = d.host.Sound();
    CommitTick(s.state.effectsSetting, sound.soundEffectsOn);
    CommitTick(s.state.gameMusicSetting, sound.gameMusicOn);
    if (d.frmSet.sliderClicked) {
        s.state.volumeSliderX = d.frmSet.sliderPosition;
    }
    if (sound.gameMusicOn == -1) {
        // Kept: the game music starts again from its beginning, in a game or not.
        s.host.PlaySound("sound/game.wav", ChannelGameMusic);
        s.host.ApplyGameMusicVolume();
    }
    std::vector<IniKey> keys;
    for (int n = 1; n <= 6; ++n) {
        keys.push_back({CountKey(n), KeyBinding(d.host.Bindings(), n)});
    }
    classIniFile ini;
    ini.INIFileName = DiskPath(d.host.Folder(), "\\set.ini");
    FileStatus saved = ini.WriteIniKeys(KeyBindingSection(), keys);
    if (!saved.ok) {
        // Repaired: a failed write is reported; the bindings in memory stay.
        d.host.Boxes().ShowMessage("qvrn",
                                   GbkToUtf8(Gbk(u8"按键设置未能保存到 set.ini：")) + saved.error,
                                   DialogButtons::Ok);
    }
    FinishSettings(d);
}

// Pending ticks fall back to their switches, bindings come back from keyBindingBackups, and the
// volume returns to savedVolume, which is reapplied to the game music when it is on.
void SettingsCancel(Dialogs& d) {
    PlayScreen& s = d.screen;
    SoundState& sound = d.host.Sound();
    RevertTick(s.state.effectsSetting, sound.soundEffectsOn);
    RevertTick(s.state.gameMusicSetting, sound.gameMusicOn);
    d.host.Bindings() = d.keyBindingBackups;
    s.state.barHoverSoundState = 0;
    sound.soundVolume = s.state.savedVolume;
    if (sound.gameMusicOn == -1) {
        s.host.ApplyGameMusicVolume();
    }
    FinishSettings(d);
}
