/*
 * Checks the message bus that stands in for window messages. A BusWindow listens on a seqpacket
 * Unix socket named from its caption in a bus folder. FindBusWindow, PostBusMessage and
 * SendBusMessage connect to that socket to look the window up, post to it, or send and wait for
 * the window procedure's answer. Received messages run the procedure only when the owning
 * EventLoop is pumped, in the order their connections were accepted. Each test gets its own
 * owner-only folder, and tests that need an answer serve the window from a second thread.
 */
#include "platform/window_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct BusFixture : ::testing::Test {
    fs::path dir;
    RealClock clock;
    EventLoop loop{clock};

    void SetUp() override {
        // The pid and test name keep runs and tests from sharing sockets. Leftovers are removed,
        // and the mode is set to owner-only, which BusDir requires.
        dir = fs::temp_directory_path() /
              ("qvrn-bus-test-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directory(dir);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Dir() const { return dir.string(); }

    // Pumps until the count of received messages reaches n or a second passes.
    void PumpUntil(const std::vector<BusMessage>& got, std::size_t n) {
        // By the code, the deadline is five seconds of steady time, not one.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < n && std::chrono::steady_clock::now() < end) {
            loop.PumpEvents(20);
        }
    }
};

// A window served by its own loop on a second thread, so that sends from
// the test thread can be answered.
struct WindowThread {
    // These flags are atomic because the test thread and the window thread both read or write
    // them.
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<int> received{0};
    std::thread thread;

    WindowThread(const std::string& dir, const std::string& caption, bool answering) {
        // The clock, loop and window are created on the worker thread and live only there, so only
        // that thread pumps them.
        thread = std::thread([this, dir, caption, answering] {
            RealClock clock;
            EventLoop loop(clock);
            BusWindow window(loop, dir, caption);
            window.SetAnswering(answering);
            // The procedure answers code + wparam, so a test can tell that the reply came from
            // this procedure.
            window.SetWindowProc([this](const BusMessage& m) {
                ++received;
                return static_cast<std::int32_t>(m.code + m.wparam);
            });
            ready = true;
            while (!stop) {
                loop.PumpEvents(10);
            }
        });
        // The constructor waits for ready, so the socket exists before the test sends anything.
        while (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The worker pumps in 10 ms slices, so it sees stop within about one slice, and join returns.
    ~WindowThread() {
        stop = true;
        thread.join();
    }
};

TEST_F(BusFixture, PostedMessagesArriveInOrderWithTheirFields) {
    BusWindow window(loop, Dir(), "Morvessa");
    ASSERT_EQ(window.GetState(), BusWindow::State::Open) << window.Error();
    std::vector<BusMessage> got;
    window.SetWindowProc([&](const BusMessage& m) {
        got.push_back(m);
        return 0;
    });

    EXPECT_TRUE(FindBusWindow(Dir(), "Morvessa"));
    // Caption lookup is case-sensitive.
    EXPECT_FALSE(FindBusWindow(Dir(), "morvessa"));
    for (std::uint32_t code : {22u, 771u, 1024u, 1125u}) {
        EXPECT_EQ(PostBusMessage(Dir(), "Morvessa", code).result, BusResult::Delivered);
    }
    // An all-ones wparam and a negative lparam arrive unchanged.
    EXPECT_EQ(PostBusMessage(Dir(), "Morvessa", 7, 0xFFFFFFFFu, -5).result, BusResult::Delivered);
    EXPECT_TRUE(got.empty()); // nothing runs until the loop turns
    PumpUntil(got, 5);
    std::vector<BusMessage> expected = {
        {22, 0, 0, 0}, {771, 0, 0, 0}, {1024, 0, 0, 0}, {1125, 0, 0, 0}, {7, 0xFFFFFFFFu, -5, 0}};
    EXPECT_EQ(got, expected);
}

// A raw connection to the window's socket, as a sender opens it.
int RawConnect(const std::string& dir, const std::string& caption) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = BusSocketPath(dir, caption);
    // The copy includes the terminating null, so the path must fit in sun_path. The caller owns
    // the returned descriptor and must close it.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

TEST_F(BusFixture, APacketThatComesLateStillGoesFirst) {
    BusWindow window(loop, Dir(), "qvrn");
    std::vector<BusMessage> got;
    window.SetWindowProc([&](const BusMessage& m) {
        got.push_back(m);
        return 0;
    });
    // The first sender has connected and is accepted before it writes.
    int first = RawConnect(Dir(), "qvrn");
    // This pump accepts the raw connection before it has written anything.
    loop.PumpEvents(20);
    PostBusMessage(Dir(), "qvrn", 771);
    loop.PumpEvents(20);
    // The post, though already delivered, waits behind the earlier connection, which has not yet
    // sent its packet.
    EXPECT_TRUE(got.empty()); // held behind the first connection
    // A packet whose first byte is 22 and whose other bytes are zero arrives with code 22.
    unsigned char packet[BusPacketSize] = {22};
    ASSERT_EQ(send(first, packet, sizeof packet, 0), static_cast<ssize_t>(sizeof packet));
    close(first);
    PumpUntil(got, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, 22u);
    EXPECT_EQ(got[1].code, 771u);

    // A connection that never writes holds the others back only for a while;
    // one that closes at once (a lookup) not at all.
    got.clear();
    int silent = RawConnect(Dir(), "qvrn");
    // FindBusWindow connects and closes at once, which does not hold the queue. The silent
    // connection delays 1024 only for a while, within PumpUntil's five-second bound.
    EXPECT_TRUE(FindBusWindow(Dir(), "qvrn"));
    PostBusMessage(Dir(), "qvrn", 1024);
    PumpUntil(got, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, 1024u);
    close(silent);
}

TEST_F(BusFixture, MessagesReachANestedPump) {
    BusWindow window(loop, Dir(), "qvrn");
    std::vector<BusMessage> got;
    window.SetWindowProc([&](const BusMessage& m) {
        got.push_back(m);
        return 0;
    });
    bool seenInside = false;
    TimerId timer = loop.AddTimer(1, [&] {
        // The timer disables itself first, so the nested PumpUntil cannot fire it again.
        loop.SetTimerEnabled(timer, false);
        PostBusMessage(Dir(), "qvrn", 22);
        PumpUntil(got, 1); // a wait inside a handler
        seenInside = got.size() == 1;
    });
    loop.SetTimerEnabled(timer, true);
    for (int i = 0; i < 100 && !seenInside; ++i) {
        loop.PumpEvents(10);
    }
    EXPECT_TRUE(seenInside);
}

TEST_F(BusFixture, OneWindowPerCaptionAndAStaleFileIsReplaced) {
    {
        BusWindow first(loop, Dir(), "qvrn");
        ASSERT_EQ(first.GetState(), BusWindow::State::Open) << first.Error();
        // A second window with the same caption gets Taken and leaves the first's socket working.
        BusWindow second(loop, Dir(), "qvrn");
        EXPECT_EQ(second.GetState(), BusWindow::State::Taken);
        EXPECT_TRUE(FindBusWindow(Dir(), "qvrn")); // the second left the first alone
    }
    EXPECT_FALSE(FindBusWindow(Dir(), "qvrn"));

    // A socket file whose listener died.
    std::string path = BusSocketPath(Dir(), "qvrn");
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // Binding and then closing leaves a socket file with no listener. Lookups and posts treat it
    // as no window, and a new window replaces it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(FindBusWindow(Dir(), "qvrn"));
    EXPECT_EQ(PostBusMessage(Dir(), "qvrn", 22).result, BusResult::NoWindow);

    BusWindow next(loop, Dir(), "qvrn");
    EXPECT_EQ(next.GetState(), BusWindow::State::Open) << next.Error();
    EXPECT_TRUE(FindBusWindow(Dir(), "qvrn"));
}

TEST_F(BusFixture, AnyCaptionNamesAFileInsideTheFolder) {
    // Dots, slashes, a blank and non-ASCII bytes still map to one file directly in the folder. A
    // caption of its prefix does not find the window, and a 200-byte caption yields an empty path.
    std::string caption = "../x y/\xC4\xAA%";
    std::string path = BusSocketPath(Dir(), caption);
    EXPECT_EQ(fs::path(path).parent_path(), dir);
    BusWindow window(loop, Dir(), caption);
    ASSERT_EQ(window.GetState(), BusWindow::State::Open) << window.Error();
    EXPECT_TRUE(FindBusWindow(Dir(), caption));
    EXPECT_FALSE(FindBusWindow(Dir(), "../x y/"));
    EXPECT_TRUE(BusSocketPath(Dir(), std::string(200, 'a')).empty());
}

TEST_F(BusFixture, SendWaitsForTheAnswer) {
    WindowThread hall(Dir(), "Morvessa", true);
    BusAnswer a = SendBusMessage(Dir(), "Morvessa", WmSysCommand, ScRestore);
    EXPECT_EQ(a.result, BusResult::Delivered) << a.error;
    EXPECT_EQ(a.value, static_cast<std::int32_t>(WmSysCommand + ScRestore));
    EXPECT_EQ(hall.received, 1);
    EXPECT_EQ(SendBusMessage(Dir(), "absent", WmSysCommand, ScRestore).result, BusResult::NoWindow);
}

TEST_F(BusFixture, ASendToAWindowThatDoesNotAnswerEndsAtTheLimit) {
    WindowThread hall(Dir(), "Morvessa", false);
    auto start = std::chrono::steady_clock::now();
    // The final 300 is the answer limit. The ≥ 290 check leaves room for coarse timing.
    BusAnswer a = SendBusMessage(Dir(), "Morvessa", WmSysCommand, ScMinimize, 0, 300);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(a.result, BusResult::NoAnswer);
    EXPECT_GE(took, std::chrono::milliseconds(290));
    EXPECT_EQ(hall.received, 1); // the window got it and kept silent
}

TEST_F(BusFixture, SetWindowProcHandsBackTheOldOne) {
    BusWindow window(loop, Dir(), "qvrn");
    WindowProc old = window.SetWindowProc([&](const BusMessage&) { return 5; });
    ASSERT_TRUE(old);
    // A new window's procedure returns 0.
    EXPECT_EQ(old({1024, 0, 0, 0}), 0); // a new window answers 0 and does nothing
    WindowProc mine = window.SetWindowProc(old);
    EXPECT_EQ(mine({1024, 0, 0, 0}), 5);
}

TEST_F(BusFixture, BusFolderMustBeClosedToOthers) {
    std::string error;
    // BusDir takes the folder from QVRN_BUS_DIR. Once group read and execute are added, it returns
    // empty and the error names the folder. The variable is unset at the end so later tests do not
    // see it.
    setenv("QVRN_BUS_DIR", Dir().c_str(), 1);
    EXPECT_EQ(BusDir(error), Dir()) << error;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    EXPECT_TRUE(BusDir(error).empty());
    EXPECT_NE(error.find(Dir()), std::string::npos) << error;
    unsetenv("QVRN_BUS_DIR");
}

} // namespace
