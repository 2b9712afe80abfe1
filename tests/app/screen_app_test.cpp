// The program's screen on the media library's dummy video: a device reset
// empties every surface, and the backdrop under the scene (Show_Pic's
// picture) and the toolkit's layer are drawn again after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/screen_app.h"

namespace fs = std::filesystem;

namespace {

std::string BuildDir() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

bool AnyPixel(const Image& image) {
    for (std::size_t at = 3; at < image.rgba.size(); at += 4) {
        if (image.rgba[at] != 0) {
            return true;
        }
    }
    return false;
}

TEST(ScreenApp, DeviceResetLaysTheBackdropAndTheToolkitLayerAgain) {
    const fs::path bus =
        fs::temp_directory_path() / ("qvrn-screen-app-" + std::to_string(std::random_device{}()));
    fs::create_directories(bus);
    fs::permissions(bus, fs::perms::owner_all, fs::perm_options::replace);
    setenv("QVRN_BUS_DIR", bus.c_str(), 1);
    {
        ScreenApp s{ProgramFolder{BuildDir() + "/game"}};
        ASSERT_TRUE(s.Start("@ann$key$127.0.0.1$1$room$0$"));
        s.app.loop.RunFor(200);
        ASSERT_NE(s.backdrop, 0u);
        const Image before = s.video->ReadSurface(s.backdrop);
        ASSERT_TRUE(AnyPixel(before));
        // A mark on the backdrop, gone once the surface has been rebuilt.
        s.video->FillRect(s.backdrop, {0, 0, 4, 4}, 0xFF123456);

        VideoFaults reset;
        reset.forcedStatus = DeviceStatus::NotReset;
        s.video->SetFaults(reset);
        s.app.loop.RunFor(150); // a scene frame every 35 ms, each resetting
        s.video->SetFaults({});
        s.app.loop.RunFor(100);

        EXPECT_TRUE(s.video->ReadSurface(s.backdrop).rgba == before.rgba);
        EXPECT_TRUE(AnyPixel(s.video->ReadSurface(s.layer->Surface())));
    }
    fs::remove_all(bus);
}

} // namespace
