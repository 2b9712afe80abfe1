/*
 * Tests UiLayer, which paints the Ui over a video's scene. The layer draws only when something has
 * changed, skips a repaint whose drawing matches the last one, and paints again after a video
 * reset. A headless 64 x 48 video shows a blue form with a see-through hole and a stretched
 * picture, and pixels read back from its canvas are compared with expected colours.
 */
#include <gtest/gtest.h>

#include "platform/ui/video_window.h"

namespace {

std::uint32_t PixelAt(const Image& img, int x, int y) {
    // Pixels are stored as four bytes in RGBA order, row by row, so pixel (x, y) starts at byte (y
    // * w + x) * 4.
    const std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * img.w + x) * 4)];
    // Packs alpha, red, green and blue from the high byte to the low one, so opaque blue reads
    // 0xFF0000FF.
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[2];
}

class Plain final : public Form {
public:
    explicit Plain(Ui& ui) : Form(ui, "Main", UiBand::Main) {}
    UiPictureBox* hole = nullptr;
    UiImage* img = nullptr;

protected:
    void Build() override {
        SetBackColour({0, 0, 255, 255});
        hole = &Add<UiPictureBox>(nullptr, "Hole");
        hole->Move(10, 10, 20, 20);
        // A see-through box shows the scene beneath the layer instead of its own colour.
        hole->seeThrough = true;
        img = &Add<UiImage>(nullptr, "Img");
        img->stretch = true;
        // The 2 x 1 picture set later is stretched over these 8 x 4 pixels.
        img->Move(40, 0, 8, 4);
    }
};

// The plain form as the whole 64 x 48 window of a headless video.
struct PlainWindow {
    // Members are built in declaration order, so the video opens first, and the loop, the Ui and
    // the form each find what they need already built.
    VideoOpen open = OpenHeadlessVideo(64, 48);
    VirtualClock clock;
    EventLoop loop{clock};
    Ui ui{loop, 64, 48};
    Plain main{ui};
    PlainWindow() {
        ui.SetMainForm(&main);
        // 64 and 48 pixels times 15 twips cover the whole window.
        main.Move(0, 0, 64 * 15, 48 * 15);
        main.Show();
    }
};

TEST(UiLayer, PaintsOverTheSceneOnlyWhenChanged) {
    PlainWindow w;
    ASSERT_TRUE(w.open.video) << w.open.error;
    Video& video = *w.open.video;
    Ui& ui = w.ui;
    Plain& main = w.main;
    SurfaceId scene = video.CreateSurface(64, 48, 0);
    video.FillRect(scene, {0, 0, 64, 48}, 0xFFFF0000);
    auto pic = std::make_shared<Image>();
    pic->w = 2;
    pic->h = 1;
    pic->rgba = {0, 255, 0, 255, 255, 255, 255, 255}; // green, white
    main.img->SetPicture(pic);
    UiLayer layer(video, ui, 10);
    // The first redraw paints; the second finds nothing changed.
    EXPECT_TRUE(layer.Redraw());
    EXPECT_FALSE(layer.Redraw()); // nothing changed
    video.Present();
    Image shot = video.ReadCanvas();
    EXPECT_EQ(PixelAt(shot, 5, 5), 0xFF0000FFu);   // the form's colour
    EXPECT_EQ(PixelAt(shot, 15, 15), 0xFFFF0000u); // the scene through the hole
    // Stretched across 8 columns, the green pixel covers x 40 to 43 and the white one covers x 44
    // to 47.
    EXPECT_EQ(PixelAt(shot, 41, 1), 0xFF00FF00u);  // the picture stretched to 8 x 4
    EXPECT_EQ(PixelAt(shot, 46, 3), 0xFFFFFFFFu);
    main.hole->seeThrough = false;
    main.hole->SetBackColour({0, 0, 0, 255});
    // Closing the hole and giving it a colour is a change, so the layer paints again.
    EXPECT_TRUE(layer.Redraw());
}

TEST(UiLayer, RepaintOfTheSameDrawingIsSkippedUntilAReset) {
    PlainWindow w;
    ASSERT_TRUE(w.open.video) << w.open.error;
    Video& video = *w.open.video;
    Ui& ui = w.ui;
    Plain& main = w.main;
    UiLayer layer(video, ui, 10);
    ASSERT_TRUE(layer.Redraw());
    video.Present();
    const int presents = video.PresentCount();
    // An animation frame painted again: changed, yet the same drawing.
    main.SetBackColour({255, 0, 0, 255});
    main.SetBackColour({0, 0, 255, 255});
    ASSERT_TRUE(ui.Dirty());
    // The form ended back at its old colour, so the layer skips painting but still clears the
    // dirty flag.
    EXPECT_FALSE(layer.Redraw());
    EXPECT_FALSE(ui.Dirty());
    // With nothing painted, Present reports no work and the present count stays the same.
    EXPECT_FALSE(video.Present());
    EXPECT_EQ(video.PresentCount(), presents);
    // A reset empties the surface: the same drawing is painted again.
    ASSERT_TRUE(video.ResetVideo());
    EXPECT_TRUE(layer.Redraw());
    video.Present();
    EXPECT_EQ(PixelAt(video.ReadCanvas(), 5, 5), 0xFF0000FFu);
}

} // namespace
