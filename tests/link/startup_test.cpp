// The start-up in its order, the launch line's effects, the layout scale and
// the resize handler.
#include "link/startup.h"

#include <unistd.h>

#include <filesystem>

#include "engine/frames.h"
#include "tests/link/login_fixture.h"

namespace {

// The expected order of recorded startup calls for a full run; ShowMainWindow appears twice, once
// before and once after the pictures load.
const std::vector<std::string> FullTrace = {
    "OnlyInstance",    "ResetWindowChrome", "GetScreenSize",  "PlaceMainWindow", "StartSound",
    "FillGifIdTables", "LayoutPlayScreen",  "PlaceSceneArea", "CreateKeyboard",  "ShowMainWindow",
    "InitDirect3D",    "LoadScenePictures", "ShowMainWindow", "LayoutChatArea",
};

class StartupTest : public LoginTest {
public:
    RecordingStartup ports;
    // Runs the whole startup on the fixture's client with the recording ports.
    bool Start(std::string_view line) { return RunStartup(c(), ports, line); }
};

TEST_F(StartupTest, DirectLineRunsInOrderAndLogsIn) {
    // Fields are separated by $: id, key, host, port, location and mode. The spaces around the
    // line are dropped, since the id comes out as abc, and mode 0 makes the direct connection.
    ASSERT_TRUE(Start("  abc$k7$127.0.0.1$7000$" + G(u8"房间") + "$0$ "));
    EXPECT_EQ(ports.trace, FullTrace);
    EXPECT_EQ(hall.calls, (std::vector<std::string>{"restore"}));
    // The timers end switched off but were toggled at least once during startup.
    EXPECT_FALSE(timers.on);
    EXPECT_GE(timers.switches, 1);
    EXPECT_TRUE(scene.frameTimerOn);
    EXPECT_EQ(c().link.standalone, 0);
    EXPECT_EQ(c().link.spectator, 0);
    EXPECT_EQ(c().engine.link.playerSlots[0].seatId, "abc");
    EXPECT_EQ(c().launch.locationCaption, G(u8"房间"));
    // The login frame is built from the id and key fields and kept until the connection opens.
    EXPECT_EQ(c().link.loginFrame.bytes, BuildLogin("abc", "k7").bytes);
    EXPECT_EQ(Ticker(0), G(u8"正在连接服务器..."));
    EXPECT_EQ(c().launch.quickSendAllowed, -1);
    EXPECT_TRUE(c().link.gates.connectPending);
    EXPECT_EQ(c().engine.pivotMarker.texture, 1);

    // Six ticks connect and send only the login frame, and the hall is told connecting, then
    // connected.
    RunTicks(6);
    ASSERT_EQ(peer.Frames().size(), 1u);
    EXPECT_EQ(peer.Frames()[0].bytes, BuildLogin("abc", "k7").bytes);
    EXPECT_EQ(hall.posts, (std::vector<std::uint32_t>{HallConnecting, HallConnected}));
    EXPECT_FALSE(Ended());
}

TEST_F(StartupTest, StandAloneSkipsTheHallAndTheSound) {
    // A leading @ on the id selects stand-alone mode: the id keeps its @, and the sound, the hall
    // calls, the timerBong timer and the hall procedure are all skipped.
    ASSERT_TRUE(Start("@acc$k$127.0.0.1$7000$room$0$"));
    std::vector<std::string> expected = FullTrace;
    std::erase(expected, "StartSound");
    EXPECT_EQ(ports.trace, expected);
    EXPECT_TRUE(hall.calls.empty());
    EXPECT_EQ(c().engine.link.playerSlots[0].seatId, "@acc");
    EXPECT_FALSE(loop.TimerEnabled(c().timerBong));
    EXPECT_FALSE(c().launch.hallProcInstalled);
    RunTicks(10);
    EXPECT_TRUE(peer.Frames().empty()); // connected, but no frame goes
}

TEST_F(StartupTest, SpectatorKeepsItsNumber) {
    // A nonzero last field, here without a trailing $, makes the client a spectator and stores the
    // number as extraValue, while the direct connection still starts.
    ASSERT_TRUE(Start("abc$k$127.0.0.1$7000$room$1234"));
    EXPECT_EQ(c().link.spectator, -1);
    EXPECT_EQ(c().link.playerInfo[0].extraValue, 1234);
    EXPECT_TRUE(c().link.gates.connectPending);
}

TEST_F(StartupTest, ModesThatMakeNoDirectConnection) {
    struct Case {
        const char* line;
        int state;
        std::vector<std::uint8_t> sent;
    };
    // Mode 5 with four extra fields reaches TcpConnected and sends the proxy greeting 5,2,0,2
    // instead of starting the direct connection; mode 3 leaves the socket closed.
    const Case cases[] = {
        {"abc$k$127.0.0.1$7000$room$5$10.0.0.9$1080$u$secret$", TcpConnected, {5, 2, 0, 2}},
        {"abc$k$127.0.0.1$7000$room$3$", TcpClosed, {}},
    };
    for (const Case& k : cases) {
        // Each case uses a fresh client, because a startup run changes the client's state.
        LoginClient t;
        RecordingStartup p;
        ASSERT_TRUE(RunStartup(t.c(), p, k.line));
        EXPECT_FALSE(t.c().link.gates.connectPending) << k.line;
        EXPECT_FALSE(t.loop.TimerEnabled(t.c().timerBong));
        EXPECT_EQ(t.socket.State(), k.state);
        EXPECT_EQ(t.socket.sent, k.sent); // the proxy's greeting
    }
}

TEST_F(StartupTest, EndsEarly) {
    struct Case {
        const char* name;
        bool second;
        bool hallThere;
        std::string line;
        std::size_t traceLength;
        std::size_t messages;
    } cases[] = {
        {"second instance", true, true, "abc$k$h$1$r$0$", 1, 1},
        {"no hall", false, false, "abc$k$h$1$r$0$", 1, 0},
        {"empty line", false, true, "   ", FullTrace.size() - 2, 0},
        {"refused line", false, true, "abc$" + std::string(229, 'k') + "$h$1$r$0$",
         FullTrace.size() - 2, 1},
    };
    // A second instance or a missing hall stops right after OnlyInstance; an empty or refused line
    // stops two steps short of the full trace, at 12 calls.
    for (const Case& k : cases) {
        LoginClient t;
        RecordingStartup p;
        // onlyInstance false makes the recording ports report that another instance is running.
        p.onlyInstance = !k.second;
        t.hall.present = k.hallThere;
        EXPECT_FALSE(RunStartup(t.c(), p, k.line)) << k.name;
        EXPECT_TRUE(t.Ended()) << k.name;
        EXPECT_EQ(t.c().launch.exitCode, 1) << k.name;
        EXPECT_EQ(p.trace.size(), k.traceLength) << k.name;
        ASSERT_EQ(t.messages.shown.size(), k.messages) << k.name;
        if (k.second) {
            EXPECT_EQ(t.messages.shown[0].title, "警告");
            EXPECT_EQ(t.messages.shown[0].text, " Quorvane已经运行！");
        }
        // No message may quote the oversized key.
        for (const auto& m : t.messages.shown) {
            EXPECT_EQ(m.text.find("kkkk"), std::string::npos);
        }
    }
}

TEST(StartupLayout, ScaleAndWindowFromTheScreen) {
    struct Case {
        ScreenSize screen;
        WindowLayout layout;
    } cases[] = {
        {{800, 600}, {800, 600, 0, 0, 800, 600, 0, 0.78125f, 0.78125f}},
        {{1024, 768}, {1024, 768, 0, 0, 1024, 768, 0, 1.0f, 1.0f}},
        {{1280, 1024}, {1040, 796, 8, 20, 1024, 768, 2, 1.0f, 1.0f}},
    };
    // At 800×600 the scale is 800/1024 = 600/768 = 0.78125. At 1280×1024 the layout keeps the
    // 1024×768 area and the window grows by 16 and 28, to 1040×796.
    for (const Case& k : cases) {
        EXPECT_EQ(LayoutForScreen(k.screen), k.layout) << k.screen.width;
    }
}

TEST_F(StartupTest, LocationTypeSize) {
    // An eleven-character location gets font 8 on an 800×600 screen and 12 on a fresh client's
    // default screen.
    const std::string eleven = G(u8"一二三四五六七八九十一");
    ports.screen = {800, 600};
    ASSERT_TRUE(Start("abc$k$h$1$" + eleven + "$0$"));
    EXPECT_EQ(c().launch.locationFontSize, 8);
    LoginClient large;
    RecordingStartup p;
    ASSERT_TRUE(RunStartup(large.c(), p, "abc$k$h$1$" + eleven + "$0$"));
    EXPECT_EQ(large.c().launch.locationFontSize, 12);
}

TEST_F(StartupTest, HallProcedureTakesOverTheBusWindow) {
    namespace fs = std::filesystem;
    // A directory per process, open only to its owner, holds the bus endpoint so that runs of this
    // test do not share one.
    fs::path dir = fs::temp_directory_path() / ("qvrn-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    {
        BusWindow window(loop, dir.string(), "qvrn");
        c().launch.mainWindowBus = &window;
        ASSERT_TRUE(Start("abc$k$127.0.0.1$7000$room$0$"));
        EXPECT_TRUE(c().launch.hallProcInstalled);
        ASSERT_TRUE(c().launch.oldWindowProc);
        // HallInGame posted from outside reaches the installed hall procedure, which then posts
        // HallIdle to the hall within 10 ms of loop time.
        EXPECT_EQ(PostBusMessage(dir.string(), "qvrn", HallInGame).result, BusResult::Delivered);
        loop.RunFor(10);
        EXPECT_EQ(hall.posts.back(), HallIdle);
    }
    // Removal comes after the block so the BusWindow is destroyed before its directory.
    fs::remove_all(dir);
}

TEST_F(StartupTest, ResizeHandler) {
    ASSERT_TRUE(Start("abc$k$h$1$r$0$"));
    c().screen.hero.visible = true;
    c().screen.score.visible = true;
    // With true the handler hides the hero and score views and applies the sound settings as its
    // last port call.
    OnMainWindowResize(c(), true);
    EXPECT_FALSE(c().screen.hero.visible);
    EXPECT_FALSE(c().screen.score.visible);
    EXPECT_EQ(ports.trace.back(), "ApplySoundSettings");
    c().launch.bossKeyActive = -1;
    hall.calls.clear();
    // With false and the boss key active, it minimises the hall, clears the boss key and sets the
    // turn countdown back to 10.
    OnMainWindowResize(c(), false);
    EXPECT_EQ(hall.calls, (std::vector<std::string>{"minimize"}));
    EXPECT_EQ(c().launch.bossKeyActive, 0);
    EXPECT_EQ(c().launch.turnCountdownStart, 10);
}

} // namespace
