/*
 * Implements RecordingHost's pictures and the ScreenFixture helpers. Image files are fake pictures
 * whose width is the number asked for, so `NumberOf` can tell which file was loaded. The fixture
 * constructor attaches its stub dialogs to the screen and then starts the screen.
 */
#include <algorithm>

#include "screen_fixture.h"

UiPicture RecordingHost::LoadImageFile(int number) {
    // The number is recorded even when that file is reported missing.
    imageFiles.push_back(number);
    if (std::find(missingImages.begin(), missingImages.end(), number) != missingImages.end()) {
        return {};
    }
    auto img = std::make_shared<Image>();
    img->w = number; // tells the tests which file it was
    img->h = 1;
    // A one-pixel-high row of RGBA, 4 bytes per pixel, all zero.
    img->rgba.assign(static_cast<std::size_t>(number) * 4, 0);
    return img;
}

UiPicture RecordingHost::DesignPicture(const std::string& name) {
    // `design[name]` inserts before `size` is read, so the first name gets height 1 and the second
    // gets height 2. Every new name gets a distinct picture, and repeating a name returns the
    // cached one.
    auto& p = design[name];
    if (!p) {
        auto img = std::make_shared<Image>();
        img->w = 1;
        img->h = static_cast<int>(design.size());
        img->rgba.assign(static_cast<std::size_t>(img->h) * 4, 0);
        p = img;
    }
    return p;
}

ScreenFixture::ScreenFixture(int screenWidth, int screenHeight,
                             std::unique_ptr<RecordingHost> recordingHost)
    : ownHost(recordingHost ? std::move(recordingHost) : std::make_unique<RecordingHost>()),
      host(*ownHost) {
    // Set before `StartPlayScreen` so the start sees the stub dialogs.
    screen.dialogs.score = &score;
    screen.dialogs.hero = &hero;
    screen.dialogs.frmPaiLie = &paiLie;
    screen.dialogs.frmweb = &web;
    StartPlayScreen(screen, screenWidth, screenHeight);
}

std::pair<int, int> ScreenFixture::Centre(const UiControl& c) {
    UiRect r = c.FormRect();
    UiRect f = c.Owner().PixelRect();
    // Form-relative rect offset by the owner's window rect. Halves round down, so a 41-pixel-wide
    // control is clicked 20 pixels in.
    return {f.x + r.x + r.w / 2, f.y + r.y + r.h / 2};
}

void ScreenFixture::ClickOn(const UiControl& c) {
    auto [x, y] = Centre(c);
    input.Click(x, y);
}

std::vector<std::string> ScreenFixture::TickerLines() const {
    std::vector<std::string> out;
    for (auto* l : screen.main.sysmsg) {
        out.push_back(l->ListCount() ? l->Item(0) : "");
    }
    return out;
}
