// The program's main window on an X server of the test's own, with and
// without a window manager: it opens minimised and follows the link's window
// state (restored when the second player sits, minimised when the player
// leaves), and the window's own changes reach the link, each change running
// the resize handler once. The link's state is set directly on a stand-alone
// client; each body runs in a child process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/screen_app.h"
#include "tests/app/x_window.h"
#include "tests/support/x_display.h"

namespace fs = std::filesystem;

namespace {

constexpr int WithinSeconds = 90;
constexpr int IconicState = 3;
constexpr int NormalState = 1;

std::string BuildDir() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

// The real program's screen on the stand-alone launch line.
struct ProgramWindow {
    ScreenApp screen{ProgramFolder{BuildDir() + "/game"}};
    int resizes = 0; // resize handler runs after the start-up

    bool Start() {
        if (!screen.Start("@ann$key$127.0.0.1$1$room$0$")) {
            return false;
        }
        std::function<void()> handler = screen.ui.onResize;
        screen.ui.onResize = [this, handler] {
            ++resizes;
            handler();
        };
        return true;
    }
    unsigned long XWindow() const { return XWindowOf(screen.video->WindowHandle()); }
    XWindowState X() const { return QueryXWindow(XWindow()); }
    WindowState Link() const { return screen.client.screen.mainWindow; }
    UiWindowState Toolkit() const { return screen.ui.WindowState(); }
    // Turns the loop until `done` holds, for at most 10 s.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            screen.app.loop.RunFor(20);
        }
        return true;
    }
    // Real time for late events (the window manager's, the toolkit's wait).
    void Settle() { screen.app.loop.RunFor(800); }
};

class ProgramWindowX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path bus =
            fs::temp_directory_path() / ("qvrn-window-" + std::to_string(std::random_device{}()));
        fs::create_directories(bus);
        fs::permissions(bus, fs::perms::owner_all, fs::perm_options::replace);
        setenv("QVRN_BUS_DIR", bus.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ready = StartOwnXServer(why);
    }
    void SetUp() override {
        if (!ready) {
            GTEST_SKIP() << why;
        }
    }
    static inline bool ready = false;
    static inline std::string why;
};

TEST_F(ProgramWindowX11, WithoutAWindowManagerHiddenUntilTheLinkRestoresIt) {
    if (WindowManagerRunning()) {
        GTEST_SKIP() << "a window manager runs already";
    }
    RunInChildWithin(WithinSeconds, [] {
        ProgramWindow w;
        ASSERT_TRUE(w.Start());
        // Opened shown; the minimise does nothing here, so the toolkit hides it.
        ASSERT_TRUE(w.Until([&] { return w.Toolkit() == UiWindowState::Hidden; }));
        EXPECT_FALSE(w.X().viewable);
        EXPECT_EQ(w.Link(), WindowState::Minimised);

        // The second player sits.
        w.screen.client.screen.mainWindow = WindowState::Normal;
        ASSERT_TRUE(w.Until([&] { return w.X().viewable; }));
        w.Settle();
        EXPECT_TRUE(w.X().viewable);
        EXPECT_EQ(w.Toolkit(), UiWindowState::Normal);
        EXPECT_EQ(w.Link(), WindowState::Normal);
        EXPECT_EQ(w.resizes, 1);

        // Back to the hall.
        w.screen.client.screen.mainWindow = WindowState::Minimised;
        ASSERT_TRUE(w.Until([&] { return !w.X().viewable; }));
        w.Settle();
        EXPECT_EQ(w.Toolkit(), UiWindowState::Hidden);
        EXPECT_EQ(w.resizes, 2); // the hide after the wait runs none

        // Seated again, then the chrome's minimise image: the link learns it.
        w.screen.client.screen.mainWindow = WindowState::Normal;
        ASSERT_TRUE(w.Until([&] { return w.X().viewable; }));
        w.screen.ui.Minimise();
        EXPECT_EQ(w.Link(), WindowState::Minimised);
        ASSERT_TRUE(w.Until([&] { return !w.X().viewable; }));
        w.Settle();
        EXPECT_EQ(w.Link(), WindowState::Minimised);
        EXPECT_EQ(w.resizes, 4);
    });
}

TEST_F(ProgramWindowX11, UnderOpenboxIconicUntilTheLinkRestoresIt) {
    // openbox starts before any window of this process connects.
    if (!StartOpenbox(why)) {
        GTEST_SKIP() << why;
    }
    RunInChildWithin(WithinSeconds, [] {
        ProgramWindow w;
        ASSERT_TRUE(w.Start());
        ASSERT_TRUE(w.Until([&] { return w.X().wmState == IconicState; }));
        w.Settle();
        EXPECT_EQ(w.X().wmState, IconicState);
        EXPECT_EQ(w.Toolkit(), UiWindowState::Minimised); // not hidden by the toolkit
        EXPECT_EQ(w.Link(), WindowState::Minimised);
        EXPECT_EQ(w.resizes, 0);

        // The second player sits.
        w.screen.client.screen.mainWindow = WindowState::Normal;
        ASSERT_TRUE(w.Until([&] { return w.X().viewable && w.X().wmState == NormalState; }));
        w.Settle();
        EXPECT_TRUE(w.X().viewable);
        EXPECT_EQ(w.X().wmState, NormalState);
        EXPECT_EQ(w.Toolkit(), UiWindowState::Normal);
        EXPECT_EQ(w.Link(), WindowState::Normal);
        EXPECT_EQ(w.resizes, 1);

        // The player iconifies it through the window manager.
        ASSERT_TRUE(RunXdotool("windowminimize " + std::to_string(w.XWindow())));
        ASSERT_TRUE(w.Until([&] { return w.Link() == WindowState::Minimised; }));
        w.Settle();
        EXPECT_EQ(w.X().wmState, IconicState);
        EXPECT_EQ(w.resizes, 2);

        // Seated again, then back to the hall.
        w.screen.client.screen.mainWindow = WindowState::Normal;
        ASSERT_TRUE(w.Until([&] { return w.X().wmState == NormalState; }));
        w.screen.client.screen.mainWindow = WindowState::Minimised;
        ASSERT_TRUE(w.Until([&] { return w.X().wmState == IconicState; }));
        w.Settle();
        EXPECT_EQ(w.Toolkit(), UiWindowState::Minimised);
        EXPECT_EQ(w.Link(), WindowState::Minimised);
        EXPECT_EQ(w.resizes, 4);
    });
}

} // namespace
