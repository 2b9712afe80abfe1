/*
 * Implements PictureHost, which loads real pictures from disk and the picture services instead of
 * fakes. Also implements ScreenShotRig, which starts a play screen at a given size and renders its
 * window through the toolkit's layer on a headless video device. The golden tests compare that
 * rendering.
 */
#include "tests/screen/screen_shot.h"

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "services/design_pictures.h"
#include "services/gif_pictures.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

// Moves the image into a shared const picture, or gives null when loading produced nothing.
UiPicture Shared(std::optional<Image> image) {
    return image ? std::make_shared<const Image>(std::move(*image)) : nullptr;
}

} // namespace

PictureHost::PictureHost() {
    const char* build = std::getenv("QVRN_BUILD_DIR");
    // With `QVRN_BUILD_DIR` unset, pictures come from `./game`.
    files.programFolder = {(fs::path(build != nullptr ? build : ".") / "game").string()};
    files.messages = &boxes;
}

UiPicture PictureHost::LoadImageFile(int number) {
    imageFiles.push_back(number);
    const std::string name = std::to_string(number) + ".qk";
    // Still records the number before loading `<number>.qk` from the `image` folder of the program
    // folder.
    return Shared(::LoadImageFile(files, DiskPath(files.programFolder, "\\image\\" + name), name));
}

UiPicture PictureHost::DesignPicture(const std::string& name) {
    return Shared(LoadDesignPicture(name));
}

UiPicture PictureHost::GifPicture(int id) {
    // The id is narrowed to 16 bits before the lookup.
    return Shared(LoadGifPicture(static_cast<std::int16_t>(id)));
}

ScreenShotRig::ScreenShotRig(int screenWidth, int screenHeight) {
    StartPlayScreen(screen, screenWidth, screenHeight);
}

std::pair<int, int> ScreenShotRig::Centre(const UiControl& c) const {
    UiRect r = c.FormRect();
    UiRect f = c.Owner().PixelRect();
    return {f.x + r.x + r.w / 2, f.y + r.y + r.h / 2};
}

Image ScreenShotRig::Shot(Video* video) {
    std::unique_ptr<Video> own;
    if (video == nullptr) {
        // With no device passed in, a headless one at the window's current size is owned by `own`
        // for this call only.
        own = OpenHeadlessVideo(ui.WindowWidth(), ui.WindowHeight()).video;
        video = own.get();
    }
    UiLayer layer(*video, ui, 1);
    layer.Redraw();
    video->Present();
    return ScreenPixels(video->ReadCanvas());
}
