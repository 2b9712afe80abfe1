// The real client on screen: started by the hall stand-in on a bus of its
// own, seated by the table-server program against a raw seat, with the
// media library's dummy video. Its screenshot hook writes the window's
// content, which must be the play screen with the scene. Real clock:
// generous limits, nothing timed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/frames.h"
#include "platform/files.h"
#include "platform/image.h"
#include "services/picture_files.h"
#include "tools/table_server/loopback_seat.h"

extern char** environ;

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int Limit = 60000; // ms for any one step

std::string BuildDir() {
    const char* dir = std::getenv("QVRN_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

// The hall with the client it launches; both killed at the end.
class HallWithClient {
public:
    HallWithClient(const std::string& bus, const std::string& line) {
        int out[2];
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {BuildDir() + "/tools/hall", "--bus", bus, "--launch",
                                         BuildDir() + "/game/qvrn",  line};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&hall, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output = out[0];
    }
    ~HallWithClient() {
        if (ClientPid(0) > 0) {
            kill(client, SIGTERM);
        }
        kill(hall, SIGKILL);
        waitpid(hall, nullptr, 0);
        close(output);
    }

    // The client's pid from the hall's "client started, pid N" line.
    pid_t ClientPid(int ms) {
        const auto end = Steady::now() + std::chrono::milliseconds(ms);
        while (client <= 0) {
            const auto at = text.find("client started, pid ");
            const auto nl = at == std::string::npos ? at : text.find('\n', at);
            if (nl != std::string::npos) {
                client = std::stoi(text.substr(at + 20, nl - at - 20));
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now()).count();
            pollfd p{output, POLLIN, 0};
            char buf[512];
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) {
                break;
            }
            const ssize_t n = read(output, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            text.append(buf, static_cast<std::size_t>(n));
        }
        return client;
    }

private:
    pid_t hall = -1;
    pid_t client = -1;
    int output = -1;
    std::string text;
};

std::uint32_t Pixel(const Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.w + x) * 4;
    return static_cast<std::uint32_t>(image.rgba[at]) << 16 |
           static_cast<std::uint32_t>(image.rgba[at + 1]) << 8 | image.rgba[at + 2];
}

// Pixels of the rectangle that differ between the two pictures.
int Differing(const Image& a, const Image& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            n += Pixel(a, x, y) != Pixel(b, x, y) ? 1 : 0;
        }
    }
    return n;
}

TEST(ScreenClient, ShowsThePlayScreenWithTheSceneAtASeatedTable) {
    const fs::path dir =
        fs::temp_directory_path() / ("qvrn-screen-e2e-" + std::to_string(std::random_device{}()));
    const fs::path bus = dir / "bus";
    fs::create_directories(bus);
    fs::permissions(bus, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path shot = dir / "shot.png";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("QVRN_SCREENSHOT", shot.c_str(), 1);

    TableServerProcess server(BuildDir() + "/tools/table-server",
                              {"--port", "0", "--seed", "7", "--log", (dir / "table.log").string()},
                              Limit);
    ASSERT_NE(server.Port(), 0) << "table-server did not print its port";
    LoopbackSeat bob(server.Port());
    ASSERT_TRUE(bob.Connected());
    ASSERT_TRUE(bob.Send(BuildLogin("bob", "key")));
    ASSERT_TRUE(bob.ReceiveUntil(CmdPlayerInfo, Limit));

    HallWithClient hall(bus.string(),
                        "ann$key$127.0.0.1$" + std::to_string(server.Port()) + "$room$0$");
    ASSERT_GT(hall.ClientPid(Limit), 0) << "the hall did not start the client";
    ASSERT_TRUE(bob.ReceiveUntil(CmdPlayerInfo, Limit)) << "the client was not seated";

    // The client writes the file once both names have been drawn for a while.
    const auto end = Steady::now() + std::chrono::milliseconds(4 * Limit);
    while (!fs::exists(shot) && Steady::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(shot)) << "no screenshot";
    FileContents png = ReadWholeFile(shot.string());
    std::optional<Image> screen = DecodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(png.bytes.data()), png.bytes.size()));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->w, 1024); // the dummy display's size: the unskinned layout
    EXPECT_EQ(screen->h, 768);

    PictureFiles files;
    files.programFolder = ProgramFolder{BuildDir() + "/game"};
    std::optional<Image> background =
        LoadImageFile(files, DiskPath(files.programFolder, "\\image\\6.qk"), "6.qk");
    ASSERT_TRUE(background);
    // The scene's background where nothing is drawn over it (the help
    // pictures blink over the title): "VS".
    EXPECT_EQ(Differing(*screen, *background, 492, 28, 534, 62), 0) << shot;
    // Both nicknames drawn by the scene over their plates.
    EXPECT_GT(Differing(*screen, *background, 414, 87, 484, 104), 0);
    EXPECT_GT(Differing(*screen, *background, 540, 86, 608, 104), 0);
    // The panel below the scene: the chat box's white field.
    EXPECT_EQ(Pixel(*screen, 300, 745), 0xFFFFFFu);
    if (!::testing::Test::HasFailure()) {
        fs::remove_all(dir); // kept for a look when the test fails
    }
}

} // namespace
