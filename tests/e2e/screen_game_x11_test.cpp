// A whole game on screen: the table-server program, a bot seat behind a hall
// on a private bus and the real client in a window on an X server of the
// test's own under openbox, behind a hall on a bus of its own, with the
// media library's disk audio. The test presses ready with xdotool, reads the
// window's pixels during the game, waits for the result in the client's
// history file and the sound file, then the hall sends the client away.
// Real processes and the real clock: generous limits, nothing timed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "services/picture_files.h"
#include "tests/e2e/bot_seats.h"
#include "tests/support/x_display.h"
#include "tools/table_server/loopback_seat.h"

using e2e::BuildDir;
using e2e::FileText;
using e2e::HallProcess;
using e2e::WaitUntil;

namespace fs = std::filesystem;

namespace {

constexpr int StartLimit = 60000;  // ms from the launch to both players seated
constexpr int MapLimit = 60000;    // ms for the window manager to map the window
constexpr int GameLimit = 240000;  // ms from the ready to the result
constexpr int AnswerLimit = 20000; // ms for a hall's answer or the log to show a frame

// The first viewable top-level window (or one a window manager's frame
// holds) named `name`; 0 when there is none.
Window FindViewable(Display* d, Window under, const std::string& name, int depth) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &title) != 0 && title != nullptr) {
            if (name == title && XGetWindowAttributes(d, children[i], &a) != 0 &&
                a.map_state == IsViewable) {
                found = children[i];
            }
            XFree(title);
        }
        if (found == 0 && depth > 0) {
            found = FindViewable(d, children[i], name, depth - 1);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The client's main window ("qvrn") once it is viewable; 0 when it is not.
Window ClientWindow(Display* d) {
    return FindViewable(d, DefaultRootWindow(d), "qvrn", 2);
}

// The window's content as it is on screen (RGBA, alpha 255).
std::optional<Image> Grab(Display* d, Window w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) == 0) {
        return std::nullopt;
    }
    XImage* x = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (x == nullptr) {
        return std::nullopt;
    }
    Image image;
    image.w = a.width;
    image.h = a.height;
    image.rgba.resize(static_cast<std::size_t>(a.width) * a.height * 4);
    for (int y = 0; y < a.height; ++y) {
        for (int col = 0; col < a.width; ++col) {
            const unsigned long p = XGetPixel(x, col, y);
            std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * a.width + col) * 4];
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
            out[3] = 255;
        }
    }
    XDestroyImage(x);
    return image;
}

std::uint32_t Pixel(const Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.w + x) * 4;
    return static_cast<std::uint32_t>(image.rgba[at]) << 16 |
           static_cast<std::uint32_t>(image.rgba[at + 1]) << 8 | image.rgba[at + 2];
}

// A rectangle of the scene's background picture.
struct Box {
    int left, top, right, bottom;
};

// Pixels of the box that differ between the background and the screen,
// where the scene's origin lies at (dx, dy) of the screen.
int Differing(const Image& screen, const Image& background, const Box& b, int dx, int dy) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            n += Pixel(screen, x + dx, y + dy) != Pixel(background, x, y) ? 1 : 0;
        }
    }
    return n;
}

// Peak of the 16-bit samples in the file from byte `from`.
int Peak(const std::string& path, std::uintmax_t from) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    int peak = 0;
    char two[2];
    while (in.read(two, 2)) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(two[0]) |
                                                      static_cast<std::uint8_t>(two[1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// A step's time since the test began, on the test's output, for a look at
// where a slow run spent its time.
void Step(const e2e::Steady::time_point& begin, const std::string& what) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(e2e::Steady::now() - begin);
    std::printf("screen game: %s after %d s\n", what.c_str(), static_cast<int>(s.count()));
    std::fflush(stdout);
}

class ScreenGameX11 : public e2e::BotSeats {
protected:
    static void SetUpTestSuite() { serverReady = StartOwnXServer(why) && StartOpenbox(why); }
    void SetUp() override {
        if (!serverReady) {
            GTEST_SKIP() << why;
        }
        BotSeats::SetUp();
    }
    static inline bool serverReady = false;
    static inline std::string why;
};

TEST_F(ScreenGameX11, PlaysAWholeGameInAWindowWithSoundAndLeavesOnTheHallsOrder) {
    const auto begin = e2e::Steady::now();
    const std::string logPath = (dir / "table.log").string();
    TableServerProcess server(BuildDir() + "/tools/table-server",
                              {"--port", "0", "--seed", "5", "--log", logPath}, AnswerLimit);
    ASSERT_NE(server.Port(), 0) << "table-server did not print its port";
    auto bot = Launch("bot", server.Port(), "1");
    ASSERT_GT(bot->ClientPid(), 0);

    // The player's program folder holds the client itself: the history file
    // lies beside the executable.
    const fs::path folder = Seat("player");
    std::error_code linked;
    fs::create_hard_link(fs::path(BuildDir()) / "game/qvrn", folder / "qvrn", linked);
    if (linked) {
        fs::copy_file(fs::path(BuildDir()) / "game/qvrn", folder / "qvrn");
    }
    const fs::path audio = dir / "audio.raw";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    HallProcess player((dir / "player" / "bus").string(),
                       "player$hall-key-of-player$127.0.0.1$" + std::to_string(server.Port()) +
                           "$local$0$",
                       (folder / "qvrn").string());
    const int client = player.ClientPid();
    ASSERT_GT(client, 0) << "the hall did not start the client";

    // Both seated: the bot readies and names its seat.
    ASSERT_TRUE(bot->WaitFor("bot-seat: ready at seat", StartLimit));
    int botSeat = 0;
    for (const std::string& l : bot->lines) {
        if (l.find("bot-seat: ready at seat") != std::string::npos) {
            botSeat = std::stoi(l.substr(l.rfind(' ') + 1));
        }
    }
    const int playerSeat = 3 - botSeat;
    Step(begin, "both seated");

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // A window gone between the look-up and its use is a failed call, not
    // the end of the test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window window = 0;
    if (!WaitUntil([&] { return (window = ClientWindow(display)) != 0; }, MapLimit)) {
        XCloseDisplay(display);
        GTEST_SKIP() << "the window manager did not map the window within a minute";
    }

    // Ready by F5 on the focused window; a key lost before the focus is
    // pressed again.
    const std::string f5 = "windowactivate " + std::to_string(window) + " sleep 0.5 key F5";
    Step(begin, "window mapped");
    int presses = 0;
    bool started = false;
    while (presses < 6 && !started) {
        RunXdotool(f5);
        ++presses;
        started = bot->WaitFor("bot-seat: game 1 started", 10000);
    }
    ASSERT_TRUE(started) << "F5 did not start the game";
    Step(begin, "game started by F5 press " + std::to_string(presses));
    const std::uintmax_t soundAtStart = SizeOf(audio);

    // During the game: the play screen with the scene and both names. The
    // scene's origin is where its background's "VS" lies untouched.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    window = ClientWindow(display);
    ASSERT_NE(window, 0u) << "the window was not on screen during the game";
    std::optional<Image> screen = Grab(display, window);
    ASSERT_TRUE(screen);
    PictureFiles files;
    files.programFolder = ProgramFolder{folder.string()};
    std::optional<Image> background =
        LoadImageFile(files, DiskPath(files.programFolder, "\\image\\6.qk"), "6.qk");
    ASSERT_TRUE(background);
    const Box vs{492, 28, 534, 62};
    std::optional<std::pair<int, int>> origin;
    for (int dy = 0; dy <= screen->h - 768 && !origin; ++dy) {
        for (int dx = 0; dx <= screen->w - 1024 && !origin; ++dx) {
            if (Differing(*screen, *background, vs, dx, dy) == 0) {
                origin = {dx, dy};
            }
        }
    }
    const auto [dx, dy] = origin.value_or(std::pair{0, 0});
    EXPECT_TRUE(origin) << "no scene in the " << screen->w << " x " << screen->h << " window";
    EXPECT_GT(Differing(*screen, *background, {414, 87, 484, 104}, dx, dy), 0) << "own name";
    EXPECT_GT(Differing(*screen, *background, {540, 86, 608, 104}, dx, dy), 0) << "other's name";
    EXPECT_EQ(Pixel(*screen, 300 + dx, 745 + dy), 0xFFFFFFu) << "the chat box below the scene";
    if (::testing::Test::HasFailure()) {
        // Kept in the working folder for a look.
        const std::vector<std::uint8_t> png = EncodePng(*screen);
        std::ofstream("screen_game.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        FAIL() << "the window as seen: screen_game.png";
    }

    // The result in the history file, read before the client leaves (which
    // deletes it); the bot's sheet is the same game seen from the other side.
    const fs::path history = folder / "info.qk";
    ASSERT_TRUE(WaitUntil(
        [&] {
            return FileText(history.string()).find("[juNum:1]") != std::string::npos &&
                   FileText(History("bot").string()).find("[juNum:1]") != std::string::npos;
        },
        GameLimit))
        << "no result in the history file";
    Step(begin, "result");
    e2e::ExpectHistoriesAgree(history, History("bot"), "juNum:1");
    EXPECT_GT(SizeOf(audio), soundAtStart) << "no sound written during the game";
    EXPECT_GT(Peak(audio.string(), soundAtStart), 1000) << "silent during the game";

    // Between games the hall's leave order: one leave frame, the answer, and
    // the client stays for the hall's next connection.
    player.Order("771");
    EXPECT_TRUE(player.WaitFor("<- 1024 HallIdle", AnswerLimit));
    std::string log;
    EXPECT_TRUE(WaitUntil(
        [&] { return e2e::LoggedFrames(log = FileText(logPath), playerSeat, 16, "leave") >= 1; },
        AnswerLimit));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(e2e::LoggedFrames(FileText(logPath), playerSeat, 16, "leave"), 1);
    EXPECT_FALSE(fs::exists(history)) << "leaving keeps the history file";
    EXPECT_FALSE(e2e::Gone(client, 500)) << "the client ended on the leave order";
    XCloseDisplay(display);
}

} // namespace
