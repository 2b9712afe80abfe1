// The client as a process, started by the hall stand-in on a bus of its own,
// against a listener that plays the game server. Real clock: generous limits
// (the client opens its window, fonts and pictures before it connects).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/frames.h"
#include "tests/e2e/hall_process.h"

namespace fs = std::filesystem;
using e2e::BuildDir;
using e2e::Gone;
using e2e::HallProcess;
using e2e::Steady;
using std::chrono::milliseconds;

namespace {

// The game server's side: one listener, one connection at a time.
class FakeServer {
public:
    // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads it
    // back into port, which Line() puts into the launch line so the client dials this listener.
    FakeServer() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener, 4);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~FakeServer() {
        Drop();
        close(listener);
    }
    // Waits up to ms for a pending connection and returns false on timeout, keeping any current
    // connection; only after a connection is ready is the previous one dropped, so there is at
    // most one.
    bool Accept(int ms = 60000) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) {
            return false;
        }
        Drop();
        conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return conn >= 0;
    }
    // The next whole frame, or nothing when the connection ends or time runs out.
    std::optional<WireFrame> ReadFrame(int ms = 10000) {
        auto end = Steady::now() + milliseconds(ms);
        // recv may bring part of a frame or more than one, so bytes pile up in pending until a
        // whole FrameSize is there; bytes past the first frame stay for the next call.
        while (pending.size() < FrameSize) {
            // The time left is recomputed on each pass, so ms bounds the whole wait rather than
            // each recv.
            int left = static_cast<int>(
                std::chrono::duration_cast<milliseconds>(end - Steady::now()).count());
            pollfd p{conn, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) != 1) {
                return std::nullopt;
            }
            std::uint8_t buf[1024];
            ssize_t n = recv(conn, buf, sizeof buf, 0);
            // 0 means the client closed the connection, which is how LeaveFramesUntilClose learns
            // the close has come.
            if (n <= 0) {
                return std::nullopt;
            }
            pending.insert(pending.end(), buf, buf + n);
        }
        WireFrame f;
        std::copy_n(pending.begin(), FrameSize, f.bytes.begin());
        pending.erase(pending.begin(), pending.begin() + FrameSize);
        return f;
    }
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE and ending the test process; a failed
    // send is ignored.
    void Send(const WireFrame& f) { (void)send(conn, f.bytes.data(), FrameSize, MSG_NOSIGNAL); }
    // Clearing pending keeps leftover bytes of an old connection from being read as the start of
    // the next connection's first frame.
    void Drop() {
        if (conn >= 0) {
            close(conn);
            conn = -1;
        }
        pending.clear();
    }

    std::uint16_t port = 0;

private:
    int listener = -1;
    int conn = -1;
    std::vector<std::uint8_t> pending;
};

class HallLinkTest : public ::testing::Test {
public:
    fs::path bus;
    FakeServer server;

    void SetUp() override {
        // The bus folder is named by process id and test name, so concurrent runs and tests never
        // share a bus; removing it first clears what a crashed run left behind, and owner-only
        // permissions are set on it.
        bus = fs::temp_directory_path() /
              ("qvrn-hall-e2e-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(bus);
        fs::create_directories(bus);
        fs::permissions(bus, fs::perms::owner_all, fs::perm_options::replace);
        // The dummy drivers let the client open its window and audio with no display or sound
        // device; spawned processes inherit these variables.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { fs::remove_all(bus); }

    // Account "abc" and key "key", which ConnectsAndLogsInAfterTellingTheHall expects in the login
    // frame, then the loopback host, the fake server's port, the room caption and "0".
    std::string Line() const {
        return "abc$key$127.0.0.1$" + std::to_string(server.port) + "$房间$0$";
    }

    // Starts the hall with the client and takes the login frame.
    std::unique_ptr<HallProcess> StartLoggedIn() {
        // The order matters: the client connects only after the hall starts it, and both notices
        // are awaited after the login frame is read.
        auto hall = std::make_unique<HallProcess>(bus.string(), Line());
        EXPECT_TRUE(server.Accept());
        auto login = server.ReadFrame();
        EXPECT_TRUE(login && login->command() == CmdLogin);
        EXPECT_TRUE(hall->WaitFor("<- 22 HallConnecting"));
        EXPECT_TRUE(hall->WaitFor("<- 771 HallConnected"));
        return hall;
    }

    void Verify(HallProcess& hall) {
        LoginReplyFrame r;
        r.value = LoginOk;
        server.Send(BuildLoginReply(r));
        EXPECT_TRUE(hall.WaitFor("<- 771 HallConnected"));
    }

    // Every byte of the pair sequence is the same; these tests only need the client to see a game
    // start.
    void StartGame() {
        std::array<std::uint8_t, PairSequenceSize> pairs{};
        pairs.fill(0x11);
        server.Send(BuildGameStart(pairs));
    }

    // Counts the leave frames that reach the server before it sees the close.
    int LeaveFramesUntilClose() {
        int n = 0;
        // ReadFrame ends the loop on close or after 5 s without a whole frame; only player-status
        // frames with the leave value are counted.
        while (auto f = server.ReadFrame(5000)) {
            n += f->command() == CmdPlayerStatus && f->value() == StatusLeave ? 1 : 0;
        }
        return n;
    }
};

TEST_F(HallLinkTest, ConnectsAndLogsInAfterTellingTheHall) {
    HallProcess hall(bus.string(), Line());
    ASSERT_TRUE(server.Accept());
    auto login = server.ReadFrame();
    ASSERT_TRUE(login);
    // The whole login frame must match byte for byte what BuildLogin makes from the launch line's
    // first two fields.
    EXPECT_EQ(login->bytes, BuildLogin("abc", "key").bytes);
    // Both notices were posted before the login frame went out.
    EXPECT_TRUE(hall.WaitFor("SC_RESTORE"));
    EXPECT_TRUE(hall.WaitFor("<- 22 HallConnecting"));
    EXPECT_TRUE(hall.WaitFor("<- 771 HallConnected"));
}

TEST_F(HallLinkTest, InGameQuestionAndIdleOrderDuringAGame) {
    auto hall = StartLoggedIn();
    Verify(*hall);
    // Before any game, the in-game question is answered with idle.
    hall->Order("1125");
    EXPECT_TRUE(hall->WaitFor("<- 1024 HallIdle"));
    StartGame();
    // Gives the client time to take the game start before the next order is asked.
    std::this_thread::sleep_for(milliseconds(300));
    hall->Order("1125");
    EXPECT_TRUE(hall->WaitFor("<- 1125 HallInGame"));
    hall->Order("771"); // ignored in a game
    // Quiet fails if any idle answer shows within 800 ms, so the 771 order must leave no idle
    // answer during a game.
    EXPECT_TRUE(hall->Quiet("<- 1024", 800));
    hall->Order("1024");
    // Exactly one leave frame must reach the server before the client closes the socket.
    EXPECT_EQ(LeaveFramesUntilClose(), 1);
    EXPECT_TRUE(hall->WaitFor("<- 1024 HallIdle"));
}

TEST_F(HallLinkTest, LeaveOrderWhileVerifyingConnectedAndClosed) {
    auto hall = StartLoggedIn();
    // The reply to the login has not been sent yet, so the hall is told the client is verifying.
    hall->Order("771"); // the login reply is still awaited
    EXPECT_TRUE(hall->WaitFor("<- 1126 HallVerifying"));
    Verify(*hall);
    hall->Order("771");
    EXPECT_EQ(LeaveFramesUntilClose(), 1);
    EXPECT_TRUE(hall->WaitFor("<- 1024 HallIdle"));
    // The link is already closed, so the order only repeats the idle answer and no new connection
    // comes.
    hall->Order("771"); // not connected: no frame, the same answer
    EXPECT_TRUE(hall->WaitFor("<- 1024 HallIdle"));
    EXPECT_FALSE(server.Accept(300));
}

TEST_F(HallLinkTest, ConnectOrderWithTheSocketOpen) {
    auto hall = StartLoggedIn();
    Verify(*hall);
    // With the socket open, 22 makes the client open a new connection and log in again; Accept
    // drops the old one.
    hall->Order("22");
    ASSERT_TRUE(server.Accept());
    auto login = server.ReadFrame();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->command(), CmdLogin);
    EXPECT_TRUE(hall->WaitFor("<- 22 HallConnecting"));
}

TEST_F(HallLinkTest, SecondClientOnTheBusEnds) {
    auto hall = StartLoggedIn();
    std::string client = BuildDir() + "/game/qvrn";
    std::string err = (bus / "second.err").string();
    // A second client on the same bus folder, through QVRN_BUS_DIR, must exit with code 1 and
    // print the already-running message on stderr.
    std::string cmd =
        "QVRN_BUS_DIR='" + bus.string() + "' '" + client + "' '" + Line() + "' 2>'" + err + "'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" Quorvane已经运行！"), std::string::npos) << text;
    hall->Order("1125");
    // Any idle answer shows that the first client still holds the bus.
    EXPECT_TRUE(hall->WaitFor("<- 1024")); // the first one is still there
}

TEST_F(HallLinkTest, VanishedHallEndsTheClient) {
    auto hall = StartLoggedIn();
    int pid = hall->ClientPid();
    ASSERT_GT(pid, 0);
    hall->Order("quit");
    EXPECT_TRUE(hall->WaitFor("hall window gone"));
    // Dropping the server connection wakes the client's link watch, which finds the hall gone and
    // ends.
    server.Drop(); // the link watch looks for the hall
    EXPECT_TRUE(Gone(pid, 10000));
}

TEST_F(HallLinkTest, AHallThatDoesNotAnswerHoldsTheClientTwoSeconds) {
    auto hall = StartLoggedIn();
    Verify(*hall);
    // A muted hall stops answering, so the client's wait for it is measured below.
    hall->Order("mute");
    EXPECT_TRUE(hall->WaitFor("muted"));
    server.Drop(); // outside a game: back to the hall, which is restored
    ASSERT_TRUE(hall->WaitFor("SC_RESTORE"));
    auto start = Steady::now();
    hall->Order("1125");
    ASSERT_TRUE(hall->WaitFor("<- 1024 HallIdle"));
    auto took = Steady::now() - start;
    // Between 1.5 and 6 seconds brackets a two-second hold with room for a slow machine.
    EXPECT_GE(took, milliseconds(1500));
    EXPECT_LE(took, milliseconds(6000));
}

TEST_F(HallLinkTest, ProcessTableShowsNoSecret) {
    // Mode 5 with proxy host, port, user and password, so both secrets are on the launch line.
    std::string line = "abc$topsecretkey$127.0.0.1$" + std::to_string(server.port) +
                       "$room$5$127.0.0.1$1080$user$hiddenpassword$";
    HallProcess hall(bus.string(), line);
    int pid = hall.ClientPid();
    ASSERT_GT(pid, 0);
    std::string cmdline;
    // Polls up to 100 times 50 ms, 5 s in all, for the client to rewrite its command line,
    // stopping as soon as the key is gone.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(milliseconds(50));
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        cmdline.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find("topsecretkey") == std::string::npos) {
            break;
        }
    }
    // The account must still be there, so the check is not passed by an empty or unreadable
    // cmdline.
    EXPECT_NE(cmdline.find("abc$"), std::string::npos);
    EXPECT_EQ(cmdline.find("topsecretkey"), std::string::npos);
    EXPECT_EQ(cmdline.find("hiddenpassword"), std::string::npos);
}

} // namespace
