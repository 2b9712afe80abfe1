/*
 * Relays TCP between seats and the table server on one background thread, cutting the stream into
 * whole frames and recording each forwarded frame in seen. Run polls a wake pipe, the listener and
 * both sockets of every pair. Pump buffers bytes per direction and consults cutBefore for server
 * frames on connection 1. CutNow flushes what the seat already sent before the pair closes. The
 * test thread reads seen through Seen under the mutex, and the destructor wakes Run through the
 * pipe before joining.
 */
#include "tools/table_server/cut_relay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/frames.h"

namespace {

// Port 0 lets bind pick a free port.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int ConnectLoopback(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in a = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the data, and retries after EINTR. MSG_NOSIGNAL turns a
// closed peer into an error instead of SIGPIPE.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Needs at least FrameSize bytes in buffer.
WireFrame FrontFrame(const std::vector<std::uint8_t>& buffer) {
    WireFrame f;
    std::copy_n(buffer.begin(), FrameSize, f.bytes.begin());
    return f;
}

} // namespace

// Returns 0 if any step fails. The socket is closed before returning, so the port is only known to
// be free at the time of the check.
std::uint16_t FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t size = sizeof a;
    std::uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// Tries a connection every 20 ms until the limit. Each successful probe is closed at once, so the
// listener sees one short-lived connection.
bool WaitForListener(std::uint16_t port, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ConnectLoopback(port);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        usleep(20000);
    }
    return false;
}

struct CutRelay::Pair {
    int number = 0;
    int seat = -1;
    int server = -1;
    std::vector<std::uint8_t> fromSeat;
    std::vector<std::uint8_t> fromServer;
    void Close() {
        if (server >= 0)
            close(server);
        if (seat >= 0)
            close(seat);
        server = seat = -1;
    }
};

// If any setup step fails, port stays 0 and no thread starts, so the destructor only closes the
// descriptors that were opened.
CutRelay::CutRelay(std::uint16_t s, CutRule rule, bool half)
    : serverPort(s), cutBefore(std::move(rule)), halfFrame(half) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t size = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        pipe2(wake, O_CLOEXEC) != 0)
        return;
    port = ntohs(a.sin_port);
    thread = std::thread([this] { Run(); });
}

CutRelay::~CutRelay() {
    if (thread.joinable()) {
        const char stop = 1;
        // One byte makes fds[0] ready in Run, which then leaves its loop. The result of the write
        // is ignored.
        [[maybe_unused]] const ssize_t n = write(wake[1], &stop, 1);
        thread.join();
    }
    for (int fd : {listener, wake[0], wake[1]})
        if (fd >= 0)
            close(fd);
}

std::vector<RelayedFrame> CutRelay::Seen() const {
    std::lock_guard lock(mutex);
    return seen;
}

void CutRelay::Run() {
    std::vector<std::unique_ptr<Pair>> pairs;
    for (;;) {
        // Rebuilt on every pass because pairs change. Index 0 is the wake pipe, 1 is the listener,
        // and pair i uses 2 + 2i for the seat and 3 + 2i for the server.
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        for (auto& p : pairs) {
            fds.push_back({p->seat, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;
        // A pair accepted in this pass has no entry in fds, so only the pairs polled are walked.
        const std::size_t polled = pairs.size();
        if (fds[1].revents & POLLIN) {
            const int seat = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (seat >= 0) {
                auto p = std::make_unique<Pair>();
                p->number = ++connections;
                p->seat = seat;
                // A blocking connect on the relay thread. If the server refuses, the seat is
                // closed at once and never becomes a pair.
                p->server = ConnectLoopback(serverPort);
                if (p->server < 0)
                    p->Close();
                else
                    pairs.push_back(std::move(p));
            }
        }
        for (std::size_t i = 0; i < polled; ++i) {
            Pair& p = *pairs[i];
            const short seatReady = fds[2 + 2 * i].revents;
            const short serverReady = fds[3 + 2 * i].revents;
            bool open = true;
            if (seatReady != 0)
                open = Pump(p, true);
            if (open && serverReady != 0)
                open = Pump(p, false);
            if (!open)
                p.Close();
        }
        // Close sets seat to -1. Removing closed pairs only after the walk keeps pair indexes
        // aligned with fds.
        std::erase_if(pairs, [](const auto& p) { return p->seat < 0; });
    }
    for (auto& p : pairs)
        p->Close();
}

// Reads what one side has and forwards its whole frames; false when the pair ends.
bool CutRelay::Pump(Pair& p, bool fromSeat) {
    std::uint8_t buffer[4096];
    // One recv per ready event. A return of 0 (peer closed) or an error ends the pair. A partial
    // frame stays buffered until the next recv.
    const ssize_t n = recv(fromSeat ? p.seat : p.server, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    auto& in = fromSeat ? p.fromSeat : p.fromServer;
    in.insert(in.end(), buffer, buffer + n);
    while (in.size() >= FrameSize) {
        const WireFrame f = FrontFrame(in);
        // Only frames from the server on connection 1 are tested, and only until the first cut, so
        // later connections pass untouched.
        if (!fromSeat && p.number == 1 && !cut) {
            bool cutHere = false;
            {
                std::lock_guard lock(mutex);
                // The rule reads seen, which Seen copies from another thread, so it runs under the
                // mutex.
                cutHere = cutBefore && cutBefore(seen, f);
            }
            if (cutHere) {
                CutNow(p, f);
                return false;
            }
        }
        // A frame is recorded only after it is written. A failed write ends the pair with that
        // frame unrecorded and still buffered.
        if (!WriteAll(fromSeat ? p.server : p.seat, f.bytes.data(), FrameSize))
            return false;
        {
            std::lock_guard lock(mutex);
            seen.push_back({p.number, !fromSeat, f});
        }
        in.erase(in.begin(), in.begin() + FrameSize);
    }
    return true;
}

void CutRelay::CutNow(Pair& p, const WireFrame& next) {
    cut = true;
    // The half frame leaves the seat with a truncated frame just before the close.
    if (halfFrame)
        WriteAll(p.seat, next.bytes.data(), FrameSize / 2);
    // What the seat has sent: drain its socket, then every whole frame goes on.
    for (;;) {
        pollfd q{p.seat, POLLIN, 0};
        // A zero timeout takes only bytes already queued from the seat, and stops as soon as none
        // are left.
        if (poll(&q, 1, 0) <= 0)
            break;
        std::uint8_t buffer[4096];
        const ssize_t n = recv(p.seat, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            break;
        p.fromSeat.insert(p.fromSeat.end(), buffer, buffer + n);
    }
    // Whole frames go to the server and are recorded with toSeat false. A trailing partial frame
    // is left unsent, and the pair closes after Pump returns false.
    while (p.fromSeat.size() >= FrameSize) {
        const WireFrame f = FrontFrame(p.fromSeat);
        WriteAll(p.server, f.bytes.data(), FrameSize);
        {
            std::lock_guard lock(mutex);
            seen.push_back({p.number, false, f});
        }
        p.fromSeat.erase(p.fromSeat.begin(), p.fromSeat.begin() + FrameSize);
    }
}

// Becomes true once any recorded frame going to the server is a chain report. After that, the
// first attack frame whose subKind is not 2 is cut before it reaches the seat.
bool BeforeTheAnswerToAChainReport(const std::vector<RelayedFrame>& seen, const WireFrame& next) {
    constexpr std::uint8_t SubKeepAliveAnswer = 2;
    bool reported = false;
    for (const RelayedFrame& f : seen)
        reported = reported || (!f.toSeat && IsChainReport(f.frame));
    return reported && next.command() == CmdAttack && next.subKind() != SubKeepAliveAnswer;
}
