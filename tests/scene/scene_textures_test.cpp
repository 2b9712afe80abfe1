/*
 * Tests three things: loading the scene's pictures into texture slots, loading avatars, and the
 * video drawer's frame skip. The loading test reads the default pictures from the build's game
 * folder and checks each slot's size and its changes counter, which rises once per new picture.
 * The avatar fixture replaces face decoding with a counting fake, so the tests see which faces are
 * decoded and where they land. The drawer fixture draws tiny frames on a 64 by 64 headless canvas
 * and reads green bytes back to see whether a frame was replayed, skipped or presented.
 */
#include "scene/scene_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "scene/draw_list.h"
#include "scene/video_drawer.h"
#include "services/picture_files.h"

namespace fs = std::filesystem;

namespace {

// The same folder rule as the rig: the game folder under QVRN_BUILD_DIR, or under the current
// directory.
ProgramFolder GameFolder() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return {(fs::path(dir != nullptr ? dir : ".") / "game").string()};
}

// Builds an opaque single-colour RGBA image, four bytes per pixel in row order.
Image Filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image im{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        im.rgba.insert(im.rgba.end(), {r, g, b, 255});
    return im;
}

TEST(SceneTextures, LoadTexturesFillsEverySlotWithItsPicture) {
    RecordingMessageBoxes boxes;
    PictureFiles files;
    files.programFolder = GameFolder();
    files.messages = &boxes;
    SceneTextures t;
    EXPECT_TRUE(LoadTextures(t, files));
    EXPECT_TRUE(boxes.shown.empty());
    // The expected width and height for each slot that LoadTextures fills.
    const struct {
        int slot, w, h;
    } slots[] = {
        {TexGems, 684, 228},     {TexExplosions, 1200, 1080}, {TexCounters, 912, 152},
        {TexIncoming, 440, 180}, {TexWarning, 288, 36},       {TexBackground, 1024, 768},
        {TexBanner, 800, 625},   {TexWin1, 1000, 250},        {TexWin2, 800, 250},
        {TexLoss, 800, 375},     {TexHelp0, 344, 196},        {TexHelp0 + 5, 344, 196},
    };
    for (const auto& s : slots) {
        const SceneTexture* slot = t.Slot(s.slot);
        ASSERT_TRUE(slot && slot->image) << s.slot;
        EXPECT_EQ(slot->image->w, s.w) << s.slot;
        EXPECT_EQ(slot->image->h, s.h) << s.slot;
        // One load puts one picture in each slot, so each counter reads 1.
        EXPECT_EQ(slot->changes, 1u);
    }
    // LoadTextures leaves the avatar slot alone, so its counter stays 0, and Slot returns null for
    // index 20.
    EXPECT_EQ(t.Slot(TexOwnAvatar)->changes, 0u);
    EXPECT_EQ(t.Slot(20), nullptr);

    // Patterns 1..16 are pictures 8..23; other numbers leave the slot.
    EXPECT_TRUE(LoadPatternTexture(t, files, true, 16));
    EXPECT_EQ(t.ownPatternTexture.image->w, 42);
    // Each rejected number returns false and leaves the other pattern slot empty; the own slot's
    // counter still reads 1 from pattern 16.
    for (int bad : {0, 17, -1, 255})
        EXPECT_FALSE(LoadPatternTexture(t, files, false, bad)) << bad;
    EXPECT_FALSE(t.otherPatternTexture.image);
    EXPECT_EQ(t.ownPatternTexture.changes, 1u);

    // A missing picture is reported and leaves the slot as it was.
    files.programFolder.path += "/nowhere";
    // Slot 0 with picture 1 fails, shows exactly one message box and keeps the counter at 1.
    EXPECT_FALSE(LoadSlotPicture(t.textures[0], files, 1));
    EXPECT_EQ(t.textures[0].changes, 1u);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// Seats 4 and 8 belong to the own and the opponent player slot. The fake decodes an 85 by 90 image
// whose blue byte is the id less 240 and counts every call.
struct AvatarFixture : ::testing::Test {
    SceneTextures t;
    SceneFields scene;
    LinkFields link;
    int decodes = 0;
    void SetUp() override {
        link.playerSlots[0].seat = 4;
        link.playerSlots[1].seat = 8;
        t.decodeFace = [this](const std::string& id) {
            ++decodes;
            Image im = Filled(85, 90, 0, 0, static_cast<std::uint8_t>(std::stoi(id) - 240));
            im.rgba[0] = 255; // pixel (0, 0) pure red
            // Blue is zeroed as well, because the fill put the face value in that byte.
            im.rgba[2] = 0;
            return std::optional<Image>(im);
        };
    }
};

// faceOrder reads as two faces followed by two seats. With count 1 only face 12 at seat 8 is used,
// and seat 8 is the opponent's, so only the other avatar fills.
TEST_F(AvatarFixture, EachFaceIsDecodedOnceAndGoesToItsSeatsSlot) {
    scene.avatarCount = 1;
    scene.faceOrder = {12, 0, 8, 100};
    // Thirty calls with the same order decode once, so a slot that already holds the face is not
    // decoded again.
    for (int f = 0; f < 30; ++f)
        LoadAvatarTextures(t, scene, link);
    EXPECT_EQ(decodes, 1);
    ASSERT_TRUE(t.otherAvatarTexture.image);
    EXPECT_EQ(t.otherAvatarTexture.changes, 1u);       // not replaced by the same face
    // rgba[3] is the alpha of pixel (0,0). rgba[6] is the blue of pixel (1,0), which equals the
    // face number, so the id handed to the decoder was the face plus 240.
    EXPECT_EQ(t.otherAvatarTexture.image->rgba[3], 0); // pure red keyed out
    EXPECT_EQ(t.otherAvatarTexture.image->rgba[6], 12);
    EXPECT_FALSE(t.ownAvatarTexture.image);

    // Count 2 adds face 3 at seat 4, the own slot; face 12 is still in place, so decodes rises by
    // only one.
    scene.avatarCount = 2;
    scene.faceOrder = {12, 3, 8, 4};
    LoadAvatarTextures(t, scene, link);
    EXPECT_EQ(decodes, 2);
    ASSERT_TRUE(t.ownAvatarTexture.image);
    EXPECT_EQ(t.ownAvatarTexture.image->rgba[6], 3);

    // An empty seat, an unknown seat and a face outside 0..19 make nothing.
    SceneTextures fresh;
    fresh.decodeFace = t.decodeFace;
    // Faces 20 and 255 fall outside 0..19, and seats 100 and 2 match neither player's seat.
    for (auto order :
         {std::array<std::uint8_t, 4>{1, 0, 100, 0}, std::array<std::uint8_t, 4>{1, 0, 2, 0},
          std::array<std::uint8_t, 4>{20, 0, 4, 0}, std::array<std::uint8_t, 4>{255, 0, 8, 0}}) {
        scene.avatarCount = 1;
        scene.faceOrder = order;
        LoadAvatarTextures(fresh, scene, link);
    }
    EXPECT_FALSE(fresh.ownAvatarTexture.image);
    EXPECT_FALSE(fresh.otherAvatarTexture.image);
    EXPECT_EQ(decodes, 2);
    // Any other count loads nothing.
    scene.avatarCount = 3;
    // Face 5 at seat 4 would be valid, yet count 3 decodes nothing.
    scene.faceOrder = {5, 6, 4, 8};
    LoadAvatarTextures(fresh, scene, link);
    EXPECT_EQ(decodes, 2);
}

// An 8 by 8 green picture sits in the gem slot with changes 1, as a load would leave it. There is
// no HUD font.
struct DrawerFixture : ::testing::Test {
    std::unique_ptr<Video> video;
    SurfaceId surface = 0;
    SceneTextures textures;
    std::unique_ptr<VideoDrawer> drawer;
    void SetUp() override {
        video = OpenHeadlessVideo(64, 64).video;
        ASSERT_TRUE(video);
        surface = video->CreateSurface(64, 64, 0);
        textures.textures[TexGems].image = Filled(8, 8, 0, 255, 0);
        textures.textures[TexGems].changes = 1;
        drawer = std::make_unique<VideoDrawer>(*video, surface, textures, nullptr);
    }
    void Frame(int x) {
        // Clears the canvas to a colour with green byte 0x40, draws the gem at x, then a sprite
        // from the empty avatar slot.
        drawer->Clear({{{0, 0, 64, 64}}, 0x00404000});
        DrawSpriteAt(*drawer, TexGems, 0, 0, 8, 8, x, 0, 1.0f, 1.0f);
        DrawSpriteAt(*drawer, TexOwnAvatar, 0, 0, 8, 8, 20, 20, 1.0f, 1.0f); // empty slot
        ASSERT_EQ(drawer->Status(), DeviceStatus::Ok);
        drawer->Present();
    }
    std::uint8_t Green(int x, int y) {
        const Image im = video->ReadCanvas();
        // Rows of w pixels, four bytes each: offset (y * w + x) * 4 + 1 is the green byte.
        return im.rgba[(static_cast<std::size_t>(y) * im.w + x) * 4 + 1];
    }
};

// The drawer compares each frame's commands with the last frame's. An equal frame is skipped and
// not presented. A moved sprite, or a slot whose changes counter rose, is replayed. After
// ResetDevice the next frame is replayed even if it is equal.
TEST_F(DrawerFixture, AFrameEqualToTheLastIsNeitherReplayedNorPresented) {
    Frame(0);
    EXPECT_EQ(drawer->replayed, 1);
    EXPECT_EQ(video->PresentCount(), 1);
    EXPECT_EQ(Green(0, 0), 255);
    EXPECT_EQ(Green(20, 20), 0x40); // the empty slot drew nothing over the clear
    Frame(0);
    EXPECT_EQ(drawer->skipped, 1);
    EXPECT_EQ(video->PresentCount(), 1);
    Frame(4);
    EXPECT_EQ(drawer->replayed, 2);
    EXPECT_EQ(video->PresentCount(), 2);
    // A changed picture in a slot counts as a change of the frame.
    textures.textures[TexGems].image = Filled(8, 8, 0, 128, 0);
    // Bumping changes is all that marks the new picture; the commands are the same as the last
    // frame's.
    ++textures.textures[TexGems].changes;
    Frame(4);
    EXPECT_EQ(drawer->replayed, 3);
    EXPECT_EQ(Green(4, 0), 128);
    // A reset redraws the next frame whatever it holds.
    EXPECT_TRUE(drawer->ResetDevice());
    Frame(4);
    EXPECT_EQ(drawer->replayed, 4);
    EXPECT_EQ(Green(4, 0), 128);
    VideoFaults f;
    f.failReset = true;
    // With resets set to fail, ResetDevice reports false.
    video->SetFaults(f);
    EXPECT_FALSE(drawer->ResetDevice());
}

} // namespace
