// The keep-alive and the automatic reconnection on the virtual clock.
#include <gtest/gtest.h>

#include "link/hall_link.h"
#include "link/keep_alive.h"
#include "link/reconnect.h"
#include "link/session.h"
#include "link/startup.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The command byte of each frame from index `from` on. The tests pass 1 to skip the login frame
// that Connect sent.
std::vector<std::uint8_t> Commands(const std::vector<WireFrame>& frames, std::size_t from = 0) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = from; i < frames.size(); ++i)
        out.push_back(frames[i].command());
    return out;
}

// An attack frame for the given seat, with sub-kind 2.
WireFrame AttackFor(std::uint8_t seat) {
    AttackFrame a;
    a.seat = seat;
    a.subKind = 2;
    return BuildAttack(a);
}

class KeepAliveTest : public ::testing::Test, public LinkFixture {
protected:
    // The client is connected and logged in, holds own seat 3 against seat 4, and its keep-alive
    // timer is on.
    KeepAliveTest() {
        Connect();
        Seat(3, 4);
        loop.SetTimerEnabled(c().timerKeepAlive, true);
    }
};

// In 18.1 s three idle frames go out six seconds apart, each carrying own seat 3. After the close,
// a minute of ticks queues nothing, but the timer stays on.
TEST_F(KeepAliveTest, OutsideAGameAnIdleFrameGoesEverySixSeconds) {
    loop.RunFor(18'100);
    const auto frames = peer.Frames();
    EXPECT_EQ(Commands(frames, 1), (Bytes{CmdKeepAliveIdle, CmdKeepAliveIdle, CmdKeepAliveIdle}));
    EXPECT_EQ(frames.back().seat(), 3);
    c().socket.Close();
    loop.RunFor(60'000);
    EXPECT_EQ(c().link.sendRing.Used(), 0); // nothing queued while not connected
    EXPECT_TRUE(loop.TimerEnabled(c().timerKeepAlive));
}

// The six in-game frames by 36.1 s plus the login make six; the tick at 42 s sends no seventh
// keep-alive. Instead it ends the game, loads the exit notice and stops the timer, while the TCP
// connection stays up.
TEST_F(KeepAliveTest, AGameWithoutAnswersIsGivenUpOnTheSeventhTick) {
    c().link.inGame = -1;
    loop.RunFor(36'100);
    EXPECT_EQ(Commands(peer.Frames(), 1), Bytes(6, CmdKeepAliveInGame));
    EXPECT_EQ(c().link.inGame, -1);
    loop.RunFor(6'000); // 42 s
    EXPECT_EQ(c().link.inGame, 0);
    EXPECT_EQ(peer.Frames().size(), 7u);
    EXPECT_TRUE(c().screen.otherExitLoaded);
    EXPECT_EQ(c().launch.otherExitText, Gbk(u8"由于您的网络不稳定，游戏已经自动结束。"));
    EXPECT_FALSE(loop.TimerEnabled(c().timerKeepAlive));
    EXPECT_EQ(socket.State(), TcpConnected); // the connection stays
}

// An attack for own seat 3 every 30 s keeps the count below seven ticks, so the game continues.
// Opponent attacks alone for 45 s after the last own one let the count run out.
TEST_F(KeepAliveTest, AnAttackForTheOwnSeatResetsTheCount) {
    c().link.inGame = -1;
    for (int i = 0; i < 8; ++i) {
        loop.RunFor(15'000);
        Write(AttackFor(i % 2 == 0 ? 3 : 4));
    }
    EXPECT_EQ(c().link.inGame, -1);
    for (int i = 0; i < 3; ++i) {
        loop.RunFor(15'000);
        Write(AttackFor(4)); // the opponent's attacks do not count
    }
    EXPECT_EQ(c().link.inGame, 0);
}

// A server that keeps what the client sends and can answer a reconnect.
class ReconnectTest : public ::testing::Test, public LinkFixture {
protected:
    // The client is in a verified game. An opponent attack carrying echo bytes 7, 1 is read within
    // three ticks, and the reconnect frame must later carry those bytes.
    ReconnectTest() {
        Connect();
        Seat(3, 4);
        c().link.inGame = -1;
        c().link.verified = -1;
        WireFrame last = AttackFor(4);
        SetEcho(last, {7, 1});
        Write(last);
        RunTicks(3);
    }

    // Polls in 10 ms steps until the peer holds `frames` frames; the time taken.
    std::uint32_t UntilFrames(std::size_t frames, std::uint32_t limitMs) {
        const std::uint32_t start = loop.Now();
        while (peer.Frames().size() < frames && loop.Now() - start < limitMs)
            loop.RunFor(10);
        return loop.Now() - start;
    }

    // The far side drops the connection as a reset.
    void Lose() { socket.PeerReset(); }
};

// The reconnect frame arrives between 3.2 and 3.5 s after the loss. It carries the stored echo and
// byte 16 of the login frame. A LoginOk reconnect reply then marks the client verified and
// reconnected after the second connect.
TEST_F(ReconnectTest, TheFirstReconnectFrameComesAfterThreeSecondsWithTheEcho) {
    Lose();
    const std::uint32_t took = UntilFrames(2, 10'000);
    EXPECT_GE(took, 3200u);
    EXPECT_LT(took, 3500u);
    const WireFrame f = peer.Frames()[1];
    EXPECT_EQ(f.command(), CmdReconnect);
    EXPECT_EQ(f[FrameAt::echo], 7);
    EXPECT_EQ(f[FrameAt::echo + 1], 1);
    EXPECT_EQ(f[16], c().link.loginFrame[16]); // the login frame's account
    EXPECT_EQ(c().screen.sysmsg[0], std::vector<std::string>{Gbk(u8"正在重新连接服务器...")});

    Write(BuildReconnectReply(LoginOk));
    loop.RunFor(3'000);
    EXPECT_EQ(c().link.verified, -1);
    EXPECT_EQ(c().link.reconnected, -1);
    EXPECT_FALSE(c().link.reconnect.loaded); // the connected attempt unloads the window
    EXPECT_EQ(socket.connects, 2);

    // Every later connection sends the reconnect frame as it stands, also
    // one the hall orders.
    c().link.inGame = 0;
    HallWindowProc(c(), BusMessage{HallConnecting, 0, 0, 0});
    UntilFrames(peer.Frames().size() + 1, 1'000);
    EXPECT_EQ(peer.Frames().back().command(), CmdReconnect);
    EXPECT_EQ(peer.Frames().back()[FrameAt::echo], 7);
}

// The peer refuses every connect. By 62 s twenty attempts follow the first connect, and the
// twenty-first comes within five more seconds. It ends the series: the exit notice loads, the hall
// is restored, the countdown display is 2, 2 and the count timer stops. No attempt follows in the
// next 30 s.
TEST_F(ReconnectTest, TwentyOneAttemptsThenBackToTheHallWithTheNotice) {
    c().onKeepAlive = nullptr; // else its give-up at 42 s ends the series first
    peer.accept = false;
    Lose();
    loop.RunFor(62'000);
    EXPECT_EQ(socket.connects, 1 + 20);
    EXPECT_FALSE(c().screen.otherExitLoaded);
    loop.RunFor(5'000);
    EXPECT_EQ(socket.connects, 1 + 21);
    EXPECT_TRUE(c().screen.otherExitLoaded);
    EXPECT_EQ(c().launch.otherExitText, Gbk(u8"网络已断开,请退出大厅重新登陆游戏"));
    EXPECT_EQ(hall.calls.back(), "restore");
    EXPECT_EQ(c().engine.scene.countdownDisplay, (std::array<std::int16_t, 2>{2, 2}));
    EXPECT_FALSE(loop.TimerEnabled(c().timerCount));
    EXPECT_FALSE(c().link.gates.connectPending); // the last connect wait was abandoned
    loop.RunFor(30'000);
    EXPECT_EQ(socket.connects, 22);
}

// With the keep-alive left on, its give-up at 42 s stops the reconnect series. After at least
// thirteen attempts none follow, and the window unloads. A later game on a fresh connection starts
// a new series on its next loss.
TEST_F(ReconnectTest, TheKeepAlivesGiveUpEndsTheSeriesAndALaterLossStartsANewOne) {
    peer.accept = false;
    Lose();
    loop.RunFor(50'000);
    EXPECT_EQ(c().link.inGame, 0); // the keep-alive gave the game up at 42 s
    const int made = socket.connects;
    EXPECT_GE(made, 1 + 13);
    loop.RunFor(30'000);
    EXPECT_EQ(socket.connects, made);
    EXPECT_FALSE(c().link.reconnect.loaded);

    // A new game on a new connection, lost again: a new series.
    peer.accept = true;
    Connect();
    c().link.inGame = -1;
    c().link.verified = -1;
    const std::size_t before = peer.Frames().size();
    Lose();
    UntilFrames(before + 1, 10'000);
    EXPECT_EQ(peer.Frames().back().command(), CmdReconnect);
    EXPECT_TRUE(c().link.reconnect.loaded);
}

// With no game running, a lost connection loads no reconnect window and makes no new connect.
TEST_F(ReconnectTest, ALossOutsideAGameStartsNoSeries) {
    c().link.inGame = 0;
    Lose();
    loop.RunFor(10'000);
    EXPECT_FALSE(c().link.reconnect.loaded);
    EXPECT_EQ(socket.connects, 1);
}

// Reconnect-now with 50 seconds left sets the label to 0 seconds and restarts the count timer.
// Cancel unloads the window, stops that timer, restores the hall and clears the prepared table.
TEST_F(ReconnectTest, CancelGoesBackToTheHallAndNowStartsTheAttempts) {
    Lose();
    RunTicks(3);
    ASSERT_TRUE(c().link.reconnect.loaded);
    c().loop.SetTimerEnabled(c().timerCount, false);
    c().loop.SetTimerEnabled(c().timerReconnect, true);
    c().link.reconnect.reconnectSeconds = 50;
    ClickReconnectNow(c());
    EXPECT_EQ(c().link.reconnect.lbTime, Gbk(u8"0 秒后自动重连"));
    EXPECT_TRUE(loop.TimerEnabled(c().timerCount));
    ClickCancelReconnect(c());
    EXPECT_FALSE(c().link.reconnect.loaded);
    EXPECT_FALSE(loop.TimerEnabled(c().timerCount));
    EXPECT_EQ(hall.calls.back(), "restore");
    EXPECT_EQ(c().link.tablePrepared, 0);
}

// A proxy that answers every exchange; the first `refusals` greetings get 5, 255.
class AnsweringProxy final : public MemoryPeer {
public:
    explicit AnsweringProxy(MemoryLink& s) : socket(s) {}
    // How many of the next greetings are refused. The post-decrement lets it go negative, after
    // which every greeting is accepted.
    int refusals = 0;
    int greetings = 0;
    std::vector<WireFrame> frames;

    // Each new connection starts at the greeting step with an empty frame cutter, so bytes from a
    // dropped connection do not mix into the next one.
    bool OnConnect(const std::string&, std::uint16_t) override {
        phase = 0;
        pending.Clear();
        return true;
    }
    // Phase 0 answers the greeting, and a refusal moves to phase 3, where all later bytes are
    // ignored. Phase 1 answers the connect with an all-zero IPv4 bound address. Phase 2 cuts whole
    // frames out of what follows.
    void OnReceive(std::span<const std::uint8_t> b) override {
        if (phase == 0) {
            ++greetings;
            const bool refuse = refusals-- > 0;
            Answer(refuse ? Bytes{5, 0xFF} : Bytes{5, 0});
            phase = refuse ? 3 : 1;
        } else if (phase == 1) {
            Answer({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
            phase = 2;
        } else if (phase == 2) {
            pending.Add(b.data(), b.size(), [this](const WireFrame& f) { frames.push_back(f); });
        }
    }

private:
    void Answer(const Bytes& bytes) { socket.PeerWrite(bytes); }
    MemoryLink& socket;
    int phase = 0;
    FrameCutter pending;
};

// The first proxy connect sends the login as the only frame. After a reset with two refusals, the
// two refused greetings each show a box but the series goes on: the initial greeting plus three
// attempts make four. The third attempt sends the reconnect frame, connects, and the window
// unloads with no further greeting.
TEST(ProxyReconnectTest, AProxyFailingMidSeriesLeavesTheSeriesRunning) {
    LinkFixture f;
    AnsweringProxy proxy(f.socket);
    f.socket.peer = &proxy;
    f.c().launch.connectionMode = ModeSocks5;
    f.c().launch.proxyHost = "10.0.0.9";
    f.c().launch.proxyPort = 1080;
    StartProxyConnect(f.c());
    f.RunTicks(2);
    ASSERT_EQ(proxy.frames.size(), 1u);
    f.Seat(3, 4);
    f.c().link.inGame = -1;
    f.c().link.verified = -1;

    proxy.refusals = 2;
    f.socket.PeerReset();
    f.loop.RunFor(10'000);
    EXPECT_EQ(f.messages.shown.size(), 2u); // a box at each failure
    EXPECT_EQ(proxy.greetings, 1 + 3);
    ASSERT_GE(proxy.frames.size(), 2u);
    EXPECT_EQ(proxy.frames[1].command(), CmdReconnect); // the third attempt's
    EXPECT_EQ(f.socket.State(), TcpConnected);
    f.loop.RunFor(3'000);
    EXPECT_FALSE(f.c().link.reconnect.loaded); // connected: the window unloaded
    EXPECT_EQ(proxy.greetings, 4);
}

} // namespace
