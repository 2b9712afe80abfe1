/*
 * Checks the drawing layer against a headless 128×96 video device. Each fixture test creates one
 * full-size surface at z 0, fills it opaque black, draws into it with textures, fills or text,
 * then reads the composed canvas back as RGBA bytes and compares pixels. Small helpers build solid
 * images, set and read single pixels, and find where a row differs from the black background.
 * Faults set through SetFaults make presents, resets and clears fail on demand, so the tests can
 * assert the failure paths too.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/font.h"

namespace {

// Components are ints rather than bytes, so gtest prints them as numbers. The defaulted ==
// compares all four.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Lets EXPECT_EQ and streamed messages show a colour as "(r,g,b,a)" when a check fails.
std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Pixels are row-major, four bytes each, so (x, y) starts at byte (y*w + x)*4, computed in size_t.
// In a 42-wide image, (21, 1) starts at byte (42 + 21)*4 = 252. Nothing checks bounds, so x and y
// must lie inside the image.
Rgba At(const Image& im, int x, int y) {
    const std::uint8_t* p = im.rgba.data() + (static_cast<std::size_t>(y) * im.w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Appends one four-byte pixel per iteration, so rgba ends with exactly w*h*4 bytes. A component
// outside 0–255 is cut down by the uint8_t cast.
Image Solid(int w, int h, Rgba c) {
    Image im{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        im.rgba.insert(im.rgba.end(),
                       {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                        static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.a)});
    return im;
}

// Uses the same indexing and has the same in-range precondition as At.
void Put(Image& im, int x, int y, Rgba c) {
    std::uint8_t* p = im.rgba.data() + (static_cast<std::size_t>(y) * im.w + x) * 4;
    p[0] = static_cast<std::uint8_t>(c.r);
    p[1] = static_cast<std::uint8_t>(c.g);
    p[2] = static_cast<std::uint8_t>(c.b);
    p[3] = static_cast<std::uint8_t>(c.a);
}

// Columns [first, last] of row y whose pixel differs from `bg`; -1 when none.
std::pair<int, int> Span(const Image& im, int y, Rgba bg) {
    int first = -1, last = -1;
    for (int x = 0; x < im.w; ++x)
        if (!(At(im, x, y) == bg)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// These are r,g,b,a. The packed 32-bit colours given to FillRect and SpriteDraw::colour in these
// tests read as AARRGGBB; for example, 0xFF0000FF compares equal to Blue.
constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

struct VideoFixture : ::testing::Test {
    std::unique_ptr<Video> video;
    SurfaceId surface = 0;
    // The ASSERTs end the test before its body runs if the device, surface or first fill fails.
    void SetUp() override {
        VideoOpen open = OpenHeadlessVideo(128, 96);
        ASSERT_TRUE(open.video) << open.error;
        video = std::move(open.video);
        // The last argument is the z order. Surfaces created later with a higher z compose above
        // this one.
        surface = video->CreateSurface(128, 96, 0);
        ASSERT_NE(surface, 0);
        ASSERT_TRUE(video->FillRect(surface, {0, 0, 128, 96}, 0xFF000000));
    }
    // Returns the composed picture of the visible surfaces, not a single surface; the z-order test
    // relies on this.
    Image Canvas() { return video->ReadCanvas(); }
};

// The expected counts are the pixels i whose centre i+0.5 lies below size*scale. 42*0.78125 =
// 32.8125 gives 33, and 41*0.78125 = 32.03 gives 32. 38*smallGem ≈ 28.96 gives 29, and size 0
// gives 0.
TEST(ScaledExtent, CoversThePixelsWhoseCentresLieInside) {
    const float small = 0.78125f;
    const float smallGem = static_cast<float>(40.0 / 41.0 * small);
    const struct {
        int size;
        float scale;
        int want;
    } cases[] = {{40, 1.0f, 40},  {42, 1.0f, 42},  {38, smallGem, 29},
                 {41, small, 32}, {42, small, 33}, {0, 1.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaledExtent(c.size, c.scale), c.want) << c.size << " x " << c.scale;
}

TEST_F(VideoFixture, ScaledSpritesCoverTheirExtentWithNearestTexels) {
    // A 42-wide strip, left half red and right half blue, in the small layout.
    Image strip = Solid(42, 2, Red);
    for (int x = 21; x < 42; ++x)
        for (int y = 0; y < 2; ++y)
            Put(strip, x, y, Blue);
    const TextureId t = video->CreateTexture(strip);
    SpriteDraw d;
    d.width = 42;
    d.height = 2;
    d.dstX = 10;
    d.dstY = 5;
    d.scaleX = d.scaleY = 0.78125f;
    video->DrawSprite(surface, t, d);
    d.dstY = 20;
    d.scaleX = d.scaleY = 1.0f;
    video->DrawSprite(surface, t, d);
    const Image im = Canvas();
    // ScaledExtent(42, 0.78125) is 33, so row 5 runs from column 10 to 10+33-1 = 42. Unscaled, row
    // 20 runs to 10+42-1 = 51.
    EXPECT_EQ(Span(im, 5, Black), std::make_pair(10, 42));  // 33 columns
    EXPECT_EQ(Span(im, 20, Black), std::make_pair(10, 51)); // 42 columns
    // Nearest sampling: no blend of the two colours at the seam.
    for (int x = 10; x <= 42; ++x) {
        // Every covered column must hold one of the two texel colours exactly; any mixed value
        // would fail here.
        const Rgba c = At(im, x, 5);
        EXPECT_TRUE(c == Red || c == Blue) << x << c;
    }
}

// The background is blue. Pixel 0 is opaque red, matching the key exactly, so it is removed and
// shows blue. Pixel 2 has alpha 128, so it is kept and blended: r ≈ 255*128/255 = 128 and b ≈
// 255*127/255 = 127. Pixel 3 differs from the key by one in red, so it stays.
TEST_F(VideoFixture, ColourKeyAndAlphaBlendOverTheSurface) {
    ASSERT_TRUE(video->FillRect(surface, {0, 0, 128, 96}, 0xFF0000FF));
    Image face = Solid(4, 1, Red);
    Put(face, 1, 0, White);
    Put(face, 2, 0, {255, 0, 0, 128}); // translucent red is not the key
    Put(face, 3, 0, {254, 0, 0, 255});
    KeyOutColour(face, 255, 0, 0);
    const TextureId t = video->CreateTexture(face);
    SpriteDraw d;
    d.width = 4;
    d.height = 1;
    video->DrawSprite(surface, t, d);
    const Image im = Canvas();
    EXPECT_EQ(At(im, 0, 0), Blue); // keyed out
    EXPECT_EQ(At(im, 1, 0), White);
    const Rgba half = At(im, 2, 0); // source alpha over inverse source alpha
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_NEAR(half.b, 127, 1);
    EXPECT_EQ(At(im, 3, 0), (Rgba{254, 0, 0, 255}));
}

TEST_F(VideoFixture, ColourModulatesTexelsAndItsAlphaBlendsOpaqueTextures) {
    const TextureId t = video->CreateTexture(Solid(2, 1, White));
    SpriteDraw d;
    d.width = 2;
    d.height = 1;
    // As AARRGGBB this is alpha FF, red 80, green FF, blue 00. Modulating white texels by it gives
    // (128, 255, 0).
    d.colour = 0xFF80FF00;
    video->DrawSprite(surface, t, d);
    d.dstY = 1;
    // Alpha 0x80 in the colour blends even an opaque texture, so white over black gives green ≈
    // 128 in row 1.
    d.colour = 0x80FFFFFF;
    video->DrawSprite(surface, t, d);
    const Image im = Canvas();
    const Rgba tinted = At(im, 0, 0);
    EXPECT_NEAR(tinted.r, 128, 1);
    EXPECT_EQ(tinted.g, 255);
    EXPECT_EQ(tinted.b, 0);
    EXPECT_NEAR(At(im, 0, 1).g, 128, 1);
}

// Tracing the first draw: srcX -2 with width 8 skips two columns before the texture, so only
// destination columns 12..15 are drawn. srcY 2 with height 4 leaves only texture rows 2 and 3,
// which land on rows 10 and 11, and row 12 stays black. The second draw starts at the texture's
// right edge and draws nothing. Texture id 999 is ignored.
TEST_F(VideoFixture, SourceOutsideTheTextureIsCutWithItsDestination) {
    const TextureId t = video->CreateTexture(Solid(4, 4, White));
    SpriteDraw d;
    d.srcX = -2;
    d.srcY = 2;
    d.width = 8;  // 2 before the texture, 4 inside, 2 after
    d.height = 4; // rows 2 and 3 inside
    d.dstX = 10;
    d.dstY = 10;
    video->DrawSprite(surface, t, d);
    d.srcX = 4; // wholly outside
    d.dstY = 30;
    video->DrawSprite(surface, t, d);
    video->DrawSprite(surface, 999, d); // no such texture
    const Image im = Canvas();
    EXPECT_EQ(Span(im, 10, Black), std::make_pair(12, 15));
    EXPECT_EQ(Span(im, 11, Black), std::make_pair(12, 15));
    EXPECT_EQ(Span(im, 12, Black), std::make_pair(-1, -1));
    EXPECT_EQ(Span(im, 30, Black), std::make_pair(-1, -1));
}

// A clockwise quarter turn about (20,20) moves texel (0,0) from offset (-20,-20) to (+20,-20), the
// top-right corner. The red pixel therefore lands in column 30+40-1 = 69 of row 30, while the
// top-left corner (30,30) is white.
TEST_F(VideoFixture, RotationTurnsAboutTwentyTwentyOfTheScaledPicture) {
    Image cell = Solid(40, 40, White);
    Put(cell, 0, 0, Red);
    const TextureId t = video->CreateTexture(cell);
    SpriteDraw d;
    d.width = 40;
    d.height = 40;
    d.dstX = 30;
    d.dstY = 30;
    d.rotation = static_cast<float>(std::numbers::pi / 2); // a quarter turn clockwise
    video->DrawSprite(surface, t, d);
    const Image im = Canvas();
    EXPECT_EQ(At(im, 69, 30), Red);
    EXPECT_EQ(At(im, 30, 30), White);
}

TEST_F(VideoFixture, PresentShowsOnlyChangesAndKeepsTheContent) {
    // The fill in SetUp counts as a change, so the first Present draws and the second, with
    // nothing new, returns false.
    EXPECT_TRUE(video->Present());
    EXPECT_FALSE(video->Present()); // nothing changed
    const TextureId t = video->CreateTexture(Solid(2, 2, White));
    SpriteDraw d;
    d.width = 2;
    d.height = 2;
    video->DrawSprite(surface, t, d);
    EXPECT_TRUE(video->Present());
    d.dstX = 5;
    video->DrawSprite(surface, t, d);
    EXPECT_TRUE(video->Present());
    // An exposure forces a present even though nothing was drawn. PresentCount then counts the
    // four presents that returned true.
    video->NoteExposed();
    EXPECT_TRUE(video->Present());
    EXPECT_EQ(video->PresentCount(), 4);
    const Image im = Canvas();
    EXPECT_EQ(At(im, 0, 0), White); // the first draw survived three presents
    EXPECT_EQ(At(im, 5, 1), White);
    VideoFaults f;
    // With failPresent set, a pending change still makes Present return false, and
    // LastPresentFailed records the failure.
    f.failPresent = true;
    video->SetFaults(f);
    video->DrawSprite(surface, t, d);
    EXPECT_FALSE(video->Present());
    EXPECT_TRUE(video->LastPresentFailed());
}

// Tracing the layout: top covers columns 20..29 at z 5, and middle covers 15..24 at z 2 with
// 15..19 transparent. Column 16 shows the black base through the clear half, and column 21 is red
// because top is higher. Raising middle to z 9 makes 21 blue, and hiding middle brings the red
// back.
TEST_F(VideoFixture, SurfacesComposeInZOrderWithPositionAndVisibility) {
    const SurfaceId top = video->CreateSurface(10, 10, 5);
    const SurfaceId middle = video->CreateSurface(10, 10, 2);
    video->FillRect(top, {0, 0, 10, 10}, 0xFFFF0000);
    video->FillRect(middle, {0, 0, 10, 10}, 0xFF0000FF);
    video->FillRect(middle, {0, 0, 5, 10}, 0x00000000); // a transparent half
    video->SetSurfacePosition(top, 20, 0);
    video->SetSurfacePosition(middle, 15, 0);
    Image im = Canvas();
    EXPECT_EQ(At(im, 16, 0), Black);
    EXPECT_EQ(At(im, 21, 0), Red);
    EXPECT_EQ(At(im, 29, 0), Red);
    video->SetSurfaceZ(middle, 9);
    im = Canvas();
    EXPECT_EQ(At(im, 21, 0), Blue);
    video->SetSurfaceVisible(middle, false);
    im = Canvas();
    EXPECT_EQ(At(im, 21, 0), Red);
    // A clip limits drawing into the surface.
    video->SetClip(top, VideoRect{0, 0, 2, 2});
    // The 2×2 clip confines this fill to (0..1, 0..1). ReadSurface reads top's own pixels, not the
    // canvas, so (2,2) keeps its earlier red.
    video->FillRect(top, {0, 0, 10, 10}, 0xFFFFFFFF);
    im = video->ReadSurface(top);
    EXPECT_EQ(At(im, 1, 1), White);
    EXPECT_EQ(At(im, 2, 2), Red);
}

TEST_F(VideoFixture, TextIsClippedToItsRectangleAndCentred) {
    std::unique_ptr<Font> font = OpenSongFont(11);
    ASSERT_TRUE(font) << "no Song face";
    EXPECT_GT(font->TextWidth("AB"), font->TextWidth("A"));
    TextDraw d;
    d.utf8 = "WWWWWWWW";
    // The text box covers columns 10..29 and rows 10..17. Eight W glyphs are wider than 20 pixels,
    // so the scan of rows 0..39 must end exactly at column 29.
    d.rect = {10, 10, 20, 8};
    video->DrawText(surface, *font, d);
    d.utf8 = "II";
    d.rect = {0, 40, 128, 20};
    d.centred = true;
    video->DrawText(surface, *font, d);
    d.utf8 = "宋体";
    d.rect = {0, 70, 128, 20};
    d.centred = false;
    video->DrawText(surface, *font, d);
    const Image im = Canvas();
    int minX = 999, maxX = -1, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < im.w; ++x)
            if (!(At(im, x, y) == Black)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    EXPECT_GE(minX, 10);
    EXPECT_EQ(maxX, 29); // cut at the right edge
    EXPECT_LE(maxY, 17);
    int left = 999, right = -1;
    for (int y = 40; y < 60; ++y) {
        const auto [f, l] = Span(im, y, Black);
        if (f >= 0) {
            left = std::min(left, f);
            right = std::max(right, l);
        }
    }
    ASSERT_GE(right, 0);
    // Centring means the gap left of the leftmost drawn column and the gap right of the rightmost
    // one, out of 128 columns, differ by at most 3.
    EXPECT_NEAR(left, 127 - right, 3);
    EXPECT_GE(Span(im, 75, Black).second, 10); // CJK glyphs drawn
}

TEST_F(VideoFixture, StatusHookAndResetRebuildTheTextures) {
    EXPECT_EQ(video->Status(), DeviceStatus::Ok);
    // A forced status overrides what Status reports. failReset makes ResetVideo return false even
    // while NotReset is reported.
    video->SetFaults({.forcedStatus = DeviceStatus::Lost});
    EXPECT_EQ(video->Status(), DeviceStatus::Lost);
    video->SetFaults({.forcedStatus = DeviceStatus::NotReset, .failReset = true});
    EXPECT_EQ(video->Status(), DeviceStatus::NotReset);
    const TextureId t = video->CreateTexture(Solid(2, 2, White));
    EXPECT_FALSE(video->ResetVideo());
    video->SetFaults({});
    EXPECT_TRUE(video->ResetVideo());
    // Surfaces come back cleared; textures still draw.
    EXPECT_EQ(At(video->ReadSurface(surface), 0, 0), (Rgba{0, 0, 0, 0}));
    SpriteDraw d;
    d.width = 2;
    d.height = 2;
    video->DrawSprite(surface, t, d);
    EXPECT_EQ(At(Canvas(), 1, 1), White);
    VideoFaults f;
    f.failClear = true;
    video->SetFaults(f);
    // failClear makes FillRect report failure.
    EXPECT_FALSE(video->FillRect(surface, {0, 0, 1, 1}, 0));
}

} // namespace
