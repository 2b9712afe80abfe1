// Each dialog on the software renderer, reached, used and closed by injected
// events; each shot is compared with its golden and its key pixels checked.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/text.h"
#include "platform/ui/video_window.h"
#include "platform/video.h"
#include "services/design_pictures.h"
#include "tests/screen/screen_shot.h"
#include "tests/support/golden.h"

namespace {

// Solid pictures of the sizes the dialogs use, one colour per number.
struct ShotHost : RecordingHost {
    // Builds a w by h RGBA image filled with one colour, four bytes per pixel in row order.
    static UiPicture Solid(int w, int h, UiColour c) {
        auto img = std::make_shared<Image>();
        img->w = w;
        img->h = h;
        for (int i = 0; i < w * h; ++i) {
            img->rgba.insert(img->rgba.end(), {c.r, c.g, c.b, c.a});
        }
        return img;
    }
    // Records each requested number. Numbers 8 to 23 give 60 by 60 tiles whose red channel is ten
    // times the number, 80 to 230, so a pixel identifies its picture. Numbers 198 and 199 give the
    // 800 by 190 strip, and any other number gives an empty picture.
    UiPicture LoadImageFile(int number) override {
        imageFiles.push_back(number);
        if (number >= 8 && number <= 23) {
            return Solid(60, 60, {static_cast<std::uint8_t>(number * 10), 200, 40, 255});
        }
        if (number == 198 || number == 199) {
            return Solid(800, 190, {20, 20, 90, 255});
        }
        return {};
    }
    UiPicture DesignPicture(const std::string&) override { return {}; }
    // The id goes into the blue channel.
    UiPicture GifPicture(int id) override {
        return Solid(65, 30, {0, 0, static_cast<std::uint8_t>(id), 255});
    }
};

struct ShotRig : DialogFixture {
    explicit ShotRig(std::unique_ptr<RecordingHost> pictures = std::make_unique<ShotHost>())
        : DialogFixture(1024, 768, std::move(pictures)) {}

    // Hides DialogFixture::ClickAt so that every click made here is followed by a 600 ms wait.
    void ClickAt(const UiControl& c, int x, int y) {
        DialogFixture::ClickAt(c, x, y);
        input.Wait(600); // no double-click with the next one
    }
    // Clicks the centre of the control's form rectangle, in the control's own pixels.
    void Click(const UiControl& c) {
        UiRect r = c.FormRect();
        ClickAt(c, r.w / 2, r.h / 2);
    }

    // The window as the software renderer draws it, compared exactly with
    // its golden.
    Image Shot(const std::string& name) {
        // Opens an offscreen video the size of the window; if that fails, the expectation fails
        // and an empty image is returned.
        VideoOpen open = OpenHeadlessVideo(ui.WindowWidth(), ui.WindowHeight());
        EXPECT_TRUE(open.video) << open.error;
        if (!open.video) {
            return {};
        }
        UiLayer layer(*open.video, ui, 1);
        // The whole window is invalidated before Redraw so the shot holds a full frame.
        ui.Invalidate();
        layer.Redraw();
        open.video->Present();
        Image shot = ScreenPixels(open.video->ReadCanvas());
        EXPECT_TRUE(MatchesGolden(shot, "screen", "dialog_" + name));
        return shot;
    }
};

// Rows are w pixels of four bytes each, so pixel (x, y) starts at byte (y * w + x) * 4. Alpha is
// reported as 255 whatever is stored.
UiColour PixelAt(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * img.w + x) * 4)];
    return {p[0], p[1], p[2], 255};
}

// Pixels of the rectangle whose colour is near c.
int CountNear(const Image& img, const UiRect& r, UiColour c) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            UiColour p = PixelAt(img, x, y);
            // A pixel counts when its red, green and blue each differ from c by less than 40.
            n += std::abs(p.r - c.r) < 40 && std::abs(p.g - c.g) < 40 && std::abs(p.b - c.b) < 40;
        }
    }
    return n;
}

// The colour the tests expect under a selected list line.
constexpr UiColour Selected{0, 0, 128, 255};

// A sheet from the link, then the score board's button.
ScoreForm& OpenScoreBoardWithASheet(ShotRig& r) {
    ScoreBoard sheet;
    sheet.State[0] = {Gbk(u8"连击：3"), Gbk(u8"得分：+12")};
    sheet.State[1] = {Gbk(u8"连击：1"), Gbk(u8"得分：-12")};
    sheet.State[4] = {Gbk(u8"总分：12")};
    sheet.State[5] = {Gbk(u8"总分：-12")};
    sheet.id = {"Ann", "Bob"};
    // Only the score sheet is filled; the hall of fame is passed empty.
    ApplyResultWindows(r.dialogs, sheet, {});
    r.Click(*r.screen.main.anNiu[ButtonScoreBoard]);
    return r.dialogs.score;
}

TEST(DialogShots, ScoreBoardWithASheet) {
    ShotRig r;
    ScoreForm& s = OpenScoreBoardWithASheet(r);
    ASSERT_TRUE(s.Visible());
    // Point (20, 5) lies in the first line of state[0].
    r.ClickAt(*s.state[0], 20, 5); // the first line selected
    Image shot = r.Shot("score_board");
    UiRect f = s.PixelRect();
    EXPECT_EQ(PixelAt(shot, f.x + 305, f.y + 75), (UiColour{96, 64, 32, 255}));
    // The selected line is highlighted inside the first list, while at the same height 154 pixels
    // further right the background stays white.
    EXPECT_EQ(PixelAt(shot, f.x + 8 + 140, f.y + 80 + 5), Selected);
    EXPECT_EQ(PixelAt(shot, f.x + 162 + 140, f.y + 80 + 5), UiWhite);
    EXPECT_GT(CountNear(shot, {f.x + 8, f.y + 80, 144, 26}, UiBlack), 20); // the lines' text
    r.ClickAt(*s.image1[1], 20, 20);
    EXPECT_FALSE(s.Visible());
}

TEST(DialogShots, HallOfFameWithThreeGamesAndASelection) {
    ShotRig r;
    HallOfFame fame;
    fame.Num = {"  1", "  2", "  3"};
    fame.Grade[0] = {"+12", "-8", "+20"};
    fame.Grade[1] = {"-12", "+8", "-20"};
    fame.sunScore = {"24", "-24"};
    ApplyResultWindows(r.dialogs, {}, fame);
    r.Click(*r.screen.main.anNiu[ButtonHeroBoard]);
    HeroForm& h = r.dialogs.hero;
    ASSERT_TRUE(h.Visible());
    r.ClickAt(*h.num, 20, 13 + 5); // game 2
    Image shot = r.Shot("hall_of_fame");
    for (UiListBox* list : {h.num, h.grade[0], h.grade[1]}) {
        // Sampling 3 pixels in from each list's right edge reads the row background.
        auto [x, y] = r.At(*list, list->FormRect().w - 3, 13 + 5);
        EXPECT_EQ(PixelAt(shot, x, y), Selected) << list->Name();
        auto [ux, uy] = r.At(*list, list->FormRect().w - 3, 5);
        EXPECT_EQ(PixelAt(shot, ux, uy), UiWhite) << list->Name();
    }
    r.ClickAt(*h.image1[0], 10, 20);
    EXPECT_FALSE(h.Visible());
}

TEST(DialogShots, ChooserWithItsThumbnails) {
    ShotRig r;
    r.Click(*r.screen.main.anNiu[ButtonPattern]);
    PatternForm& p = r.dialogs.frmPaiLie;
    ASSERT_TRUE(p.Visible());
    Image shot = r.Shot("pattern_chooser");
    for (int k = 1; k <= 16; ++k) {
        // Thumbnail k sits at x 100k - 70 in the top row and at 100k - 870 in the bottom row. So k
        // 1 and 9 are at 30, k 8 and 16 are at 730, and the rows are at y 24 and 124. The expected
        // colour is that of picture k + 7, so pictures 8 to 23 fill slots 1 to 16.
        double x = k <= 8 ? 100.0 * k - 70 : 100.0 * k - 870;
        double y = k <= 8 ? 24 : 124;
        auto [wx, wy] = r.At(*p.paiLiePic, static_cast<int>(x) + 20, static_cast<int>(y) + 20);
        EXPECT_EQ(PixelAt(shot, wx, wy),
                  (UiColour{static_cast<std::uint8_t>((k + 7) * 10), 200, 40, 255}))
            << k;
    }
    auto [bx, by] = r.At(*p.paiLiePic, 20, 100); // the strip between the rows
    EXPECT_EQ(PixelAt(shot, bx, by), (UiColour{20, 20, 90, 255}));
    // x 541 in the bottom row falls within slot 14's span, 530 to 590, so the click chooses
    // pattern 14 and closes the chooser.
    r.ClickAt(*p.paiLiePic, 541, 124 + 20);
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(r.screen.engine.screen.chosenPattern, 14);
}

TEST(DialogShots, SettingsWithBoxThreeFocusedAfterAConflict) {
    ShotRig r;
    // count( 4 ) holds 16, the same key pressed next in box 3, and the test expects box 4 to be
    // emptied when box 3 takes it.
    r.dhost.WriteSetIni("[sezhi:6]\r\ncount( 2 )=31\r\ncount( 3 )=30\r\ncount( 4 )=16\r\n");
    r.Click(*r.screen.main.anNiu[ButtonSettings]);
    SettingsForm& s = r.dialogs.frmSet;
    ASSERT_TRUE(s.Visible());
    r.Click(*s.text1[3]);
    r.dhost.keyboard.Press(16);
    // The key stays down for 30 ms of input time before it is released.
    r.input.Wait(30);
    r.dhost.keyboard.ReleaseAll();
    ASSERT_EQ(s.text1[3]->Text(), "Q");
    Image shot = r.Shot("settings_conflict");
    const UiColour focus{255, 192, 128, 255};
    auto [fx, fy] = r.At(*s.text1[3], 2, 2);
    EXPECT_EQ(PixelAt(shot, fx, fy), focus);
    auto [wx, wy] = r.At(*s.text1[4], 2, 2);
    EXPECT_EQ(PixelAt(shot, wx, wy), UiWhite);
    UiRect box3 = s.text1[3]->FormRect();
    UiRect f = s.PixelRect();
    // Box 3 shows its letter, while box 4's interior, 2 pixels in from each side, has no
    // near-black pixel.
    EXPECT_GT(CountNear(shot, {f.x + box3.x, f.y + box3.y, box3.w, box3.h}, UiBlack), 5); // "Q"
    UiRect box4 = s.text1[4]->FormRect();
    EXPECT_EQ(
        CountNear(shot, {f.x + box4.x + 2, f.y + box4.y + 2, box4.w - 4, box4.h - 4}, UiBlack),
        0); // emptied
    r.Click(*s.imgcancel);
    EXPECT_FALSE(s.Loaded());
}

TEST(DialogShots, NoticeWithATwoHundredByteText) {
    ShotRig r;
    std::string text;
    // The notice text is repeated until it reaches 200 bytes, then cut to exactly 200.
    while (text.size() < 200) {
        text += Gbk(u8"服务器通知：本桌游戏结束。");
    }
    text.resize(200);
    ShowNotice(r.dialogs, text);
    NoticeForm& n = r.dialogs.frmOtherExit;
    Image shot = r.Shot("notice_200");
    UiRect f = n.PixelRect();
    const UiColour yellow{255, 255, 192, 255};
    // Yellow text must fill the label's 257 by 44 area at (32, 40). None may appear below it, the
    // 28 rows from y 84, or to its right, from x 289.
    EXPECT_GT(CountNear(shot, {f.x + 32, f.y + 40, 257, 44}, yellow), 100);
    // Nothing runs out of the label's box.
    EXPECT_EQ(CountNear(shot, {f.x, f.y + 84, 319, 28}, yellow), 0);
    EXPECT_EQ(CountNear(shot, {f.x + 289, f.y + 40, 30, 44}, yellow), 0);
    EXPECT_EQ(PixelAt(shot, f.x + 5, f.y + 5), (UiColour{60, 40, 20, 255}));
    r.Click(*n.imgOk);
    EXPECT_FALSE(n.Loaded());
    EXPECT_EQ(r.dhost.noticeCloses, 1);
}

// Form pixels (x, y) of the shot that show the design picture of that name
// unchanged.
void ExpectDesignPicture(const Image& shot, const UiRect& form, const std::string& name,
                         std::initializer_list<std::pair<int, int>> points) {
    // The design picture must match the form's size exactly, so the same form coordinates index
    // both images.
    std::optional<Image> design = LoadDesignPicture(name);
    ASSERT_TRUE(design) << name;
    ASSERT_EQ(design->w, form.w) << name;
    ASSERT_EQ(design->h, form.h) << name;
    for (auto [x, y] : points) {
        EXPECT_EQ(PixelAt(shot, form.x + x, form.y + y), PixelAt(*design, x, y))
            << name << " at " << x << "," << y;
    }
}

// The same windows over the default pictures: a broken or missing picture shows.
TEST(DialogShots, SettingsOverTheDefaultPictures) {
    // PictureHost supplies the default pictures instead of ShotHost's solid tiles.
    ShotRig r(std::make_unique<PictureHost>());
    r.dhost.WriteSetIni("[sezhi:6]\r\ncount( 2 )=31\r\ncount( 3 )=30\r\ncount( 4 )=32\r\n"
                        "count( 5 )=36\r\ncount( 6 )=37\r\n");
    r.Click(*r.screen.main.anNiu[ButtonSettings]);
    SettingsForm& s = r.dialogs.frmSet;
    ASSERT_TRUE(s.Visible());
    // 30 pixels is 450 twips at 15 twips a pixel, and the test expects that point to select volume
    // -750.
    r.ClickAt(*s.imgsound, 30, 8); // 450 twips: the fourth zone
    EXPECT_EQ(r.dhost.sound.soundVolume, -750);
    Image shot = r.Shot("settings_design");
    // The title, the labels, the rim and Save's face, which the empty image shows.
    ExpectDesignPicture(shot, s.PixelRect(), "frmSet",
                        {{20, 14}, {40, 50}, {20, 147}, {95, 278}, {61, 257}});
    // The checkbox and sound images load a picture, while imgsave alone stays empty.
    EXPECT_TRUE(s.imggou1->Picture() && s.imgsound->Picture() && s.imgsave->Picture() == nullptr);
    r.Click(*s.imgcancel);
    EXPECT_FALSE(s.Loaded());
}

TEST(DialogShots, ScoreBoardOverTheDefaultPictures) {
    ShotRig r(std::make_unique<PictureHost>());
    ScoreForm& s = OpenScoreBoardWithASheet(r);
    ASSERT_TRUE(s.Visible());
    Image shot = r.Shot("score_board_design");
    // The title, the close mark in the corner and the rim.
    ExpectDesignPicture(shot, s.PixelRect(), "Score", {{20, 14}, {299, 14}, {303, 10}, {2, 200}});
    r.ClickAt(*s.image1[0], 12, 22); // on the close mark
    EXPECT_FALSE(s.Visible());
}

} // namespace
