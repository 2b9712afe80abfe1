/*
 * Tests the settings window. Set.ini entries fill key boxes 2–6, and keys captured from the dialog
 * host's simulated keyboard replace them, with conflicts emptying the other box. The effect and
 * music ticks stay pending until Save, and Cancel reverts them. Also covered: the volume slider
 * zones, a save that cannot write, hover faces, and standalone mode. `Hold` presses scan codes,
 * lets the window poll for them, then releases and waits once more. `WriteBindings` writes an ini
 * whose box 1 is empty.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_fixture.h"

namespace {

// Scan codes the boxes show as Q, A and S; set.ini's 16 in `count( 4 )` reads back as Q.
constexpr int ScanQ = 16;
constexpr int ScanA = 30;
constexpr int ScanS = 31;

struct SettingsFixture : ::testing::Test, DialogFixture {
    SettingsForm& Set() { return dialogs.frmSet; }
    std::string Box(int n) { return Set().text1[static_cast<std::size_t>(n)]->Text(); }
    void Open() { AnNiu_Click(screen, ButtonSettings); }
    // Keys stay down for 30 ms by default. The 10 ms after releasing means the next step starts
    // with no key held.
    void Hold(std::initializer_list<int> codes, std::uint32_t ms = 30) {
        for (int c : codes) {
            dhost.keyboard.Press(c);
        }
        input.Wait(ms);
        dhost.keyboard.ReleaseAll();
        input.Wait(10);
    }
    void WriteBindings() {
        dhost.WriteSetIni("[sezhi:6]\r\ncount( 1 )=\r\ncount( 2 )=31\r\ncount( 3 )=30\r\n"
                          "count( 4 )=16\r\ncount( 5 )=44\r\ncount( 6 )=45\r\n");
    }
};

TEST_F(SettingsFixture, OpensCentredTopmostWithTheSetIniBindings) {
    WriteBindings();
    Open();
    ASSERT_TRUE(Set().Visible());
    EXPECT_EQ(Set().Band(), UiBand::Topmost);
    // The 2850-wide window is centred in 15360, the 1024-pixel screen width at 15 units per pixel.
    EXPECT_DOUBLE_EQ(Set().Left(), (15360 - 2850) / 2.0);
    EXPECT_EQ(Box(2), "S");
    EXPECT_EQ(Box(4), "Q");
    EXPECT_EQ(Set().keyScanCodes, (std::array<std::int16_t, 7>{0, 0, 31, 30, 16, 44, 45}));
    EXPECT_FALSE(Set().text1[1]->Visible());
    EXPECT_EQ(Set().Focus(), Set().text1[2]);
    // Box 1 is hidden, so focus and capture start on box 2. The focused box is painted orange
    // while the others stay white.
    EXPECT_EQ(Set().captureBox, 2);
    // Tab goes 2, 3, 4, 5, 6 and back to 2 past the hidden box 1.
    for (int n : {3, 4, 5, 6, 2}) {
        input.Key(9);
        EXPECT_EQ(Set().Focus(), Set().text1[static_cast<std::size_t>(n)]);
    }
    EXPECT_EQ(Set().text1[2]->backColour, (UiColour{255, 192, 128, 255}));
    EXPECT_EQ(Set().text1[6]->backColour, UiWhite);
}

TEST_F(SettingsFixture, AConflictEmptiesTheOtherBoxAndItsBindingThenTheKeyLands) {
    WriteBindings();
    Open();
    ClickOn(*Set().text1[3]);
    ASSERT_EQ(Set().captureBox, 3);
    // Q is already bound in box 4. The first poll empties box 4 while box 3 still shows A, and the
    // next poll writes Q into box 3. Save then writes `count( 3 )=16` and an empty `count( 4 )`,
    // and focus returns to the scene picture.
    dhost.keyboard.Press(ScanQ);
    input.Wait(10);
    EXPECT_EQ(Box(4), "");
    EXPECT_EQ(Box(3), "A");
    input.Wait(10);
    EXPECT_EQ(Box(3), "Q");
    dhost.keyboard.ReleaseAll();
    ClickOn(*Set().imgsave);
    EXPECT_FALSE(Set().Loaded());
    // Repaired: the emptied box is saved empty instead of keeping Q.
    EXPECT_EQ(dhost.SetIni(), "[sezhi:6]\r\ncount( 1 )=\r\ncount( 2 )=31\r\ncount( 3 )=16\r\n"
                              "count( 4 )=\r\ncount( 5 )=44\r\ncount( 6 )=45\r\n");
    EXPECT_EQ(dhost.bindings.keyBinding4, "");
    EXPECT_EQ(screen.main.Focus(), screen.main.showPic);
}

TEST_F(SettingsFixture, IgnoredKeysChangeNoBox) {
    WriteBindings();
    Open();
    // Esc, a digit, Enter, the space bar, F1, an arrow and the keypad Enter.
    for (int code : {1, 2, 11, 28, 57, 59, 200, 156}) {
        Hold({code});
        // Each ignored code leaves box 2 at S and its binding at 31.
        EXPECT_EQ(Box(2), "S") << code;
    }
    EXPECT_EQ(dhost.bindings.keyBinding2, "31");
}

TEST_F(SettingsFixture, WithoutSetIniTheFirstKeyBindsToBoxTwoAndTheLowerCodeWins) {
    Open();
    for (int n = 2; n <= 6; ++n) {
        EXPECT_EQ(Box(n), "");
    }
    EXPECT_EQ(Set().keyScanCodes, (std::array<std::int16_t, 7>{}));
    // S (31) and A (30) are held together, and box 2 takes A, the lower code. The binding is
    // stored at once, before Save.
    Hold({ScanS, ScanA});
    EXPECT_EQ(Box(2), "A");
    EXPECT_EQ(dhost.bindings.keyBinding2, "30");
    ClickOn(*Set().imgsave);
    // The exact file a first save writes.
    EXPECT_EQ(dhost.SetIni(), "[sezhi:6]\r\ncount( 1 )=\r\ncount( 2 )=30\r\ncount( 3 )=\r\n"
                              "count( 4 )=\r\ncount( 5 )=\r\ncount( 6 )=\r\n");
}

// Q is captured only when the settings form is the active form and the window has focus; failing
// either check leaves box 2 empty.
TEST_F(SettingsFixture, KeysAreReadOnlyWhileTheWindowIsActive) {
    Open();
    ui.Activate(&screen.main);
    Hold({ScanQ});
    EXPECT_EQ(Box(2), "");
    ui.Activate(&Set());
    ui.SetWindowFocused(false);
    Hold({ScanQ});
    EXPECT_EQ(Box(2), "");
    ui.SetWindowFocused(true);
    Hold({ScanQ});
    EXPECT_EQ(Box(2), "Q");
}

TEST_F(SettingsFixture, TicksStayPendingUntilSaveAndCancelRevertsThem) {
    Open();
    // The first tick click sets the pending state to 2 and shows no picture. The second click, 600
    // ms later so it is not a double click, sets 3 and shows picture 267. Cancel restores 1, and
    // the sound setting reads -1.
    ClickOn(*Set().imggou1);
    EXPECT_EQ(screen.state.effectsSetting, 2);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imggou1->Picture()), 0);
    input.Wait(600);
    ClickOn(*Set().imggou1);
    EXPECT_EQ(screen.state.effectsSetting, 3);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imggou1->Picture()), 267);
    ClickOn(*Set().imgcancel);
    EXPECT_EQ(screen.state.effectsSetting, 1);
    EXPECT_EQ(dhost.sound.soundEffectsOn, -1);

    Open();
    ClickOn(*Set().imggou2);
    ClickOn(*Set().imgsave);
    EXPECT_EQ(screen.state.gameMusicSetting, 0);
    EXPECT_EQ(dhost.sound.gameMusicOn, 0);
    // Music saved as off shows its tick with no picture, while the effects tick shows 267 again.
    Open(); // the next opening shows the committed state
    EXPECT_EQ(RecordingHost::NumberOf(Set().imggou2->Picture()), 0);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imggou1->Picture()), 267);
}

TEST(SliderZones, BoundsAndPictures) {
    struct Case {
        double x;
        int picture;
        std::int32_t volume;
    };
    // The zones are bounded as follows. x 0–140 gives picture 262 at volume -3000, 141 gives 263
    // at -2000, 405 gives 264 at -1500, 545 gives 265 at -750, and 546–670 gives 266 at 0. A point
    // at 671 or a negative x is outside: picture 0 and volume 0. `SliderPictureFor` uses the same
    // edges.
    const Case cases[] = {{0, 262, -3000},   {140, 262, -3000}, {141, 263, -2000},
                          {405, 264, -1500}, {545, 265, -750},  {546, 266, 0},
                          {670, 266, 0},     {671, 0, 0},       {-1, 0, 0}};
    for (const Case& c : cases) {
        SliderZone z = SliderZoneAt(c.x);
        EXPECT_EQ(z.picture, c.picture) << c.x;
        EXPECT_EQ(z.volume, c.volume) << c.x;
    }
    EXPECT_EQ(SliderPictureFor(600), 266);
    EXPECT_EQ(SliderPictureFor(140), 262);
    EXPECT_EQ(SliderPictureFor(141), 263);
    EXPECT_EQ(SliderPictureFor(671), 0);
}

TEST_F(SettingsFixture, TheSliderChangesTheVolumeAtOnceAndCancelBringsItBack) {
    dhost.sound.soundVolume = -750;
    host.inGame = true;
    Open();
    int applies = host.volumeApplies;
    // A press at x 300 lands in the -1500 zone, changes the volume at once and applies the music
    // volume once. Cancel restores -750, applies the volume a second time and leaves the slider x
    // at 600.
    SettingsSliderPress(dialogs, 100, 281); // below the slider's rows
    EXPECT_EQ(dhost.sound.soundVolume, -750);
    SettingsSliderPress(dialogs, 300, 0);
    EXPECT_EQ(dhost.sound.soundVolume, -1500);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imgsound->Picture()), 264);
    EXPECT_EQ(host.volumeApplies, applies + 1); // the game music follows at once
    ClickOn(*Set().imgcancel);
    EXPECT_EQ(dhost.sound.soundVolume, -750);
    EXPECT_EQ(host.volumeApplies, applies + 2);
    EXPECT_EQ(screen.state.volumeSliderX, 600);
}

TEST_F(SettingsFixture, ASliderClickAtZeroIsKeptAtSave) {
    Open();
    auto [x, y] = At(*Set().imgsound, 0, 5);
    input.Click(x, y);
    EXPECT_EQ(dhost.sound.soundVolume, -3000);
    host.sounds.clear();
    ClickOn(*Set().imgsave);
    // Repaired: x 0 is a click, so the next opening shows its zone.
    EXPECT_EQ(screen.state.volumeSliderX, 0);
    // Kept: Save restarts the game music, in a game or not.
    EXPECT_EQ(host.sounds, (std::vector<std::string>{"sound/game.wav 4"}));
    Open();
    EXPECT_EQ(RecordingHost::NumberOf(Set().imgsound->Picture()), 262);
}

TEST_F(SettingsFixture, ASaveThatCannotWriteSaysSoAndKeepsTheBindings) {
    // A directory named `set.ini` makes the file unwritable. Save shows one message naming the
    // file and still closes the form, and the Q binding (16) stays in place.
    std::filesystem::create_directory(dhost.dir / "set.ini");
    Open();
    Hold({ScanQ});
    ClickOn(*Set().imgsave);
    ASSERT_EQ(dhost.boxes.shown.size(), 1u);
    EXPECT_NE(dhost.boxes.shown[0].text.find("set.ini"), std::string::npos);
    EXPECT_FALSE(Set().Loaded());
    EXPECT_EQ(dhost.bindings.keyBinding2, "16");
}

TEST_F(SettingsFixture, HoverFacesAndTheBackgroundClick) {
    Open();
    auto [sx, sy] = Centre(*Set().imgsave);
    input.Move(sx, sy);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imgsave->Picture()), 268);
    auto [cx, cy] = Centre(*Set().imgcancel);
    input.Move(cx, cy);
    EXPECT_EQ(RecordingHost::NumberOf(Set().imgcancel->Picture()), 269);
    // A click near the form's top-left corner clears both button faces and resets both hover sound
    // states to 0.
    screen.state.barHoverSoundState = 2;
    screen.state.patternHoverSoundState = 2;
    UiRect r = Set().PixelRect();
    input.Click(r.x + 3, r.y + 3);
    EXPECT_EQ(Set().imgsave->Picture(), nullptr);
    EXPECT_EQ(Set().imgcancel->Picture(), nullptr);
    EXPECT_EQ(screen.state.barHoverSoundState, 0);
    EXPECT_EQ(screen.state.patternHoverSoundState, 0);
}

TEST_F(SettingsFixture, HidingKeepsThePendingStateAndReopeningTakesNewBackups) {
    Open();
    Hold({ScanQ});
    ClickOn(*Set().imggou1);
    // A second press on the button hides the form without unloading it. Reopening keeps the
    // pending tick and Q, and Cancel reverts only to the backups taken at that reopening.
    Open(); // hides
    EXPECT_TRUE(Set().Loaded());
    EXPECT_FALSE(Set().Visible());
    Open();
    EXPECT_EQ(screen.state.effectsSetting, 2);
    EXPECT_EQ(Box(2), "Q");
    ClickOn(*Set().imgcancel);
    EXPECT_EQ(dhost.bindings.keyBinding2, "16"); // the backups of the reopening
}

TEST_F(SettingsFixture, StandaloneModeOnlyTakesTheBackups) {
    host.standalone = true;
    // In standalone mode, opening copies the bindings into the backups without loading the form or
    // playing a sound.
    dhost.bindings.keyBinding3 = "30";
    Open();
    EXPECT_EQ(dialogs.keyBindingBackups.keyBinding3, "30");
    EXPECT_FALSE(Set().Loaded());
    EXPECT_TRUE(host.sounds.empty());
}

} // namespace
