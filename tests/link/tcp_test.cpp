// The socket link on real loopback connections and the real clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/tcp.h"

namespace {

// A listening socket on 127.0.0.1 at a free port.
struct Listener {
    // Binds port 0 on loopback so the kernel picks a free port, which getsockname reads back into
    // port; a backlog of 4 covers the single connection each test makes.
    int fd = -1;
    std::uint16_t port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Blocks until a client connects.
    int Accept() const { return ::accept(fd, nullptr, nullptr); }
};

// A port with nothing listening on it.
std::uint16_t ClosedPort() {
    // The listener closes when it goes out of scope, leaving a port where connections are refused.
    Listener l;
    return l.port;
}

// Members are built in declaration order, so the clock exists before the loop and the loop before
// the link made on it.
struct SocketFixture : ::testing::Test {
    RealClock clock;
    EventLoop loop{clock};
    std::unique_ptr<TcpLink> link = MakeSocketLink(loop);

    // Pumps until done() or about 5 s have passed.
    template <typename F> bool PumpUntil(F done) {
        const std::uint32_t start = clock.Now();
        while (!done()) {
            if (ElapsedMs(start, clock.Now()) > 5000)
                return false;
            loop.PumpEvents(10);
        }
        return true;
    }
};

// Blocks on reads until at least want bytes arrive or the peer closes or fails; the result can be
// longer than want if more was sent.
std::vector<std::uint8_t> ReadAll(int fd, std::size_t want) {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[4096];
    while (out.size() < want) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

TEST_F(SocketFixture, ConnectsSendsAndReceives) {
    Listener server;
    link->Connect("127.0.0.1", server.port);
    // Connect returns at once in TcpConnecting; the connection completes only while the loop
    // pumps.
    EXPECT_EQ(link->State(), TcpConnecting);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    const int peer = server.Accept();
    const std::vector<std::uint8_t> hello = {1, 2, 3};
    link->SendData(hello);
    EXPECT_EQ(ReadAll(peer, 3), hello);
    std::vector<std::uint8_t> got;
    // onData reports how many bytes are ready; GetData returns how many it copied, and the buffer
    // is cut to that count before appending.
    link->onData = [&](std::size_t n) {
        std::vector<std::uint8_t> b(n);
        b.resize(link->GetData(b));
        got.insert(got.end(), b.begin(), b.end());
    };
    ::send(peer, "abcd", 4, 0);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 4; }));
    ::close(peer);
}

TEST_F(SocketFixture, HostNamesResolveFromTheLoop) {
    Listener server;
    link->Connect("localhost", server.port);
    EXPECT_EQ(link->State(), TcpConnecting);
    ASSERT_TRUE(PumpUntil([&] { return link->State() != TcpConnecting; }));
    // localhost may name ::1 first, where nothing listens.
    EXPECT_TRUE(link->State() == TcpConnected || link->State() == TcpError);
}

TEST_F(SocketFixture, RefusedConnectGivesError) {
    link->Connect("127.0.0.1", ClosedPort());
    ASSERT_TRUE(PumpUntil([&] { return link->State() != TcpConnecting; }));
    // A refused connect ends in TcpError, and Close still moves the link to TcpClosed.
    EXPECT_EQ(link->State(), TcpError);
    link->Close();
    EXPECT_EQ(link->State(), TcpClosed);
}

TEST_F(SocketFixture, PeerCloseGivesClosingAndTheCloseEvent) {
    Listener server;
    link->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    int closes = 0;
    link->onClose = [&] { ++closes; };
    ::close(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return closes == 1; }));
    // After the peer closes, the link stays in TcpClosing, with onClose fired once, until Close is
    // called.
    EXPECT_EQ(link->State(), TcpClosing);
    link->Close();
    EXPECT_EQ(link->State(), TcpClosed);
}

TEST_F(SocketFixture, TinySendBufferStillDeliversWholeFramesInOrder) {
    Listener server;
    // A one-byte send buffer forces most of the 400 × 272 = 108800 bytes to wait in the link's own
    // queue.
    link = MakeSocketLink(loop, 1); // the kernel rounds it up to its minimum
    link->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    const int peer = server.Accept();
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 400; ++i) {
        // Each frame is filled with its index, cut to one byte, so misordered or split frames show
        // up in the comparison.
        std::vector<std::uint8_t> frame(272, static_cast<std::uint8_t>(i));
        link->SendData(frame);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    std::vector<std::uint8_t> got;
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(PumpUntil([&] {
        std::uint8_t buf[700]; // small reads keep the client's buffer full
        for (ssize_t n; (n = ::recv(peer, buf, sizeof buf, 0)) > 0;)
            got.insert(got.end(), buf, buf + n);
        return got.size() >= all.size();
    }));
    EXPECT_EQ(got, all);
    // The link's own queue must be empty once the peer has read everything.
    EXPECT_EQ(link->Unsent(), 0u);
    ::close(peer);
}

TEST_F(SocketFixture, SendAfterThePeersResetGivesErrorWithoutASignal) {
    Listener server;
    link->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    const int peer = server.Accept();
    linger hard{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(peer);                                  // sends a reset
    auto* previous = std::signal(SIGPIPE, SIG_DFL); // a SIGPIPE would end the test
    const std::vector<std::uint8_t> frame(272, 1);
    // Sending repeats until the link reports the reset as TcpError.
    ASSERT_TRUE(PumpUntil([&] {
        link->SendData(frame);
        return link->State() == TcpError;
    }));
    // Restores the previous handler so later tests run with the original SIGPIPE setting.
    std::signal(SIGPIPE, previous);
}

TEST_F(SocketFixture, CloseKeepsWhatWasSentForAPeerWithUnreadData) {
    Listener server;
    link->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    const int peer = server.Accept();
    // The peer has sent data the client never reads.
    std::vector<std::uint8_t> junk(20000, 7);
    ::send(peer, junk.data(), junk.size(), 0);
    std::vector<std::uint8_t> leave(272, 0);
    leave[3] = 16;
    // Pumping for 100 ms lets the 20000 bytes reach the client, where they stay unread; closing
    // with unread received data can make a TCP stack reset the connection instead of ending it in
    // order.
    const std::uint32_t start = clock.Now();
    while (ElapsedMs(start, clock.Now()) < 100)
        loop.PumpEvents(10);
    // The 272-byte frame is queued right before Close, which must still deliver it.
    link->SendData(leave);
    link->Close();
    EXPECT_EQ(link->State(), TcpClosed);
    ::fcntl(peer, F_SETFL, O_NONBLOCK);
    std::vector<std::uint8_t> got;
    bool ended = false;
    ASSERT_TRUE(PumpUntil([&] {
        std::uint8_t buf[512];
        const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
        // recv returns 0 only on an orderly end; a negative result other than EAGAIN, such as a
        // reset, stops the wait with ended false.
        ended = n == 0;
        return ended || (n < 0 && errno != EAGAIN);
    }));
    EXPECT_TRUE(ended); // an orderly end, not a reset
    EXPECT_EQ(got, leave);
    ::close(peer);
}

} // namespace

// A reply that arrives while the data event runs (the event sent the message
// it answers) brings a data event of its own once the handler took all.
TEST_F(SocketFixture, BytesArrivingDuringADataEventThatTookAllBringTheNextEvent) {
    Listener server;
    link->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(PumpUntil([&] { return link->State() == TcpConnected; }));
    const int peer = server.Accept();
    std::vector<std::uint8_t> got;
    link->onData = [&](std::size_t n) {
        std::vector<std::uint8_t> b(n);
        b.resize(link->GetData(b));
        got.insert(got.end(), b.begin(), b.end());
        // On the first byte only, the handler sends the reply and sleeps 20 ms so the reply is
        // already waiting when the handler returns.
        if (got.size() == 1) {
            const std::uint8_t reply = 2;
            ::send(peer, &reply, 1, 0);
            ::usleep(20000); // the reply is in before the handler returns
        }
    };
    const std::uint8_t first = 1;
    ::send(peer, &first, 1, 0);
    // Passing needs a second onData call for the reply; without it got stays at one byte until the
    // 5 s limit.
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    ::close(peer);
}
