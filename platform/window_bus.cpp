/*
 * Carries fixed 16-byte messages between processes of one user over per-caption Unix seqpacket
 * sockets in a private folder. A sender connects, checks the peer's user and writes one packet;
 * for a sent message it then polls for a four-byte answer. A BusWindow takes an instance lock,
 * binds the socket, and on each readable event accepts connections into an arrival queue. Flush
 * releases that queue in connection order to the event loop, which runs the window procedure and
 * writes back any answer. Impl is shared and reached from callbacks through weak pointers, so a
 * callback that outlives the window does nothing, or only closes its connection.
 */
#include "platform/window_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "platform/single_instance.h"

namespace {

// Appends the text of the current errno, so it must run before any call that could change errno;
// ConnectWindow restores errno after close for this reason.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// lstat does not follow a symbolic link, so a link reads as not a folder and is refused. The
// folder passes only when the real user ID owns it and no group or other bits are set; e.g. mode
// 0755 gives 0755 & 077 = 055 and fails.
bool PrivateFolder(const std::string& dir, std::string& error) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) {
        error = Reason(dir);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        error = dir + ": not a folder of this user closed to others";
        return false;
    }
    return true;
}

// Little-endian: v = 0x11223344 is stored as the bytes 44 33 22 11.
void PutWord(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

std::uint32_t GetWord(const unsigned char* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    }
    return v;
}

// Fields go at offsets 0, 4, 8 and 12. lparam travels as its two's-complement bit pattern, so -1
// goes out as FF FF FF FF and DecodePacket turns it back into -1.
void EncodePacket(const BusMessage& m, unsigned char* packet) {
    PutWord(packet, m.code);
    PutWord(packet + 4, m.wparam);
    PutWord(packet + 8, static_cast<std::uint32_t>(m.lparam));
    PutWord(packet + 12, m.flags);
}

BusMessage DecodePacket(const unsigned char* packet) {
    return {GetWord(packet), GetWord(packet + 4), static_cast<std::int32_t>(GetWord(packet + 8)),
            GetWord(packet + 12)};
}

// SO_PEERCRED gives the user of the process at the other end of a connected Unix socket; a failed
// query counts as another user.
bool SameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// Empty paths, and paths that leave no room for the terminating null in sun_path, are refused, so
// the copy with its null always fits.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connection to the window's socket, checked to belong to this user; -1
// with the result otherwise.
int ConnectWindow(const std::string& dir, std::string_view caption, BusAnswer& answer) {
    sockaddr_un addr;
    if (!SocketAddress(BusSocketPath(dir, caption), addr)) {
        answer = {BusResult::Failed, 0, "bus path too long"};
        return -1;
    }
    // The socket is blocking, so connect and the later send wait instead of failing with EAGAIN.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        answer = {BusResult::Failed, 0, Reason("socket")};
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        close(fd);
        // A missing socket file and a file nobody listens on both mean no window rather than a
        // failure.
        if (err == ENOENT || err == ECONNREFUSED) {
            answer = {BusResult::NoWindow, 0, {}};
        } else {
            // close may have changed errno, so the connect error is put back before Reason reads
            // it.
            errno = err;
            answer = {BusResult::Failed, 0, Reason("connect")};
        }
        return -1;
    }
    if (!SameUser(fd)) {
        close(fd);
        answer = {BusResult::Failed, 0, "the window belongs to another user"};
        return -1;
    }
    return fd;
}

// SEQPACKET keeps the 16 bytes as one record. A send cut short by a signal is retried, and
// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool SendPacket(int fd, const BusMessage& m) {
    unsigned char packet[BusPacketSize];
    EncodePacket(m, packet);
    ssize_t n;
    do {
        n = send(fd, packet, sizeof packet, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof packet);
}

} // namespace

// An empty variable counts as unset. EEXIST from mkdir is accepted, and PrivateFolder then checks
// whatever is at the path, including a folder named by the variable. error is cleared on success.
std::string BusDir(std::string& error) {
    const char* env = std::getenv("QVRN_BUS_DIR");
    std::string dir;
    if (env != nullptr && env[0] != '\0') {
        dir = env;
    } else {
        std::string base = UserRuntimeDir(error);
        if (base.empty()) {
            return {};
        }
        dir = base + "/qvrn-bus";
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            error = Reason(dir);
            return {};
        }
    }
    if (!PrivateFolder(dir, error)) {
        return {};
    }
    error.clear();
    return dir;
}

// Each byte outside A-Z, a-z, 0-9, '-' and '_' becomes %XX in upper-case hex, so no caption can
// add a slash to the path; e.g. "a b/" becomes "a%20b%2F".
std::string BusSocketPath(const std::string& dir, std::string_view caption) {
    static const char hex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : caption) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_';
        if (plain) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    std::string path = dir + "/" + name + ".sock";
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

struct BusWindow::Impl : std::enable_shared_from_this<BusWindow::Impl> {
    EventLoop& loop;
    // Stays Failed unless the constructor reaches its last step or finds the lock taken.
    State state = State::Failed;
    std::string error;
    std::string path;
    InstanceLock lock;
    int listenFd = -1;
    WatchId listenWatch = 0;
    std::map<int, WatchId> waiting; // connections whose packet or close is awaited
    WindowProc proc = [](const BusMessage&) { return 0; };
    // Read by Dispatch; while false, a sent message's connection is held open without an answer.
    bool answering = true;

    // Accepted connections in the order their senders connected. A message
    // is dispatched only when every connection before it has given its
    // packet or closed, so posts from one sender keep their order even when
    // a packet comes in after the next connection was accepted.
    struct Arrival {
        int fd = -1;
        bool ready = false; // the packet is in m
        bool gone = false;  // closed without a message
        BusMessage m;
        std::chrono::steady_clock::time_point since;
    };
    std::deque<std::shared_ptr<Arrival>> arrivals;
    TimerId stall = 0; // gives up on a first connection that sends nothing

    Impl(EventLoop& l, InstanceLock&& k) : loop(l), lock(std::move(k)) {}

    void Accept();
    void Receive(const std::shared_ptr<Arrival>& a);
    void Flush();
    void AwaitClose(int fd);
    void Watch(int fd, std::function<void()> then);
    void Dispatch(int fd, const BusMessage& m);
    void Drop(int fd);
    void Shut();
};

// accept4 is called until it fails, which ends the loop once the non-blocking socket has nothing
// queued. Each connection from this user becomes an arrival stamped with its accept time and gets
// a first read attempt; one Flush then releases whatever is ready.
void BusWindow::Impl::Accept() {
    for (;;) {
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            break; // nothing more waits
        }
        if (!SameUser(fd)) {
            close(fd);
            continue;
        }
        auto a = std::make_shared<Arrival>();
        a->fd = fd;
        a->since = std::chrono::steady_clock::now();
        arrivals.push_back(a);
        Receive(a);
    }
    Flush();
}

// The watch is one-shot: its callback removes its own watch and map entry before running then. A
// peer hang-up also makes the fd readable, which is how AwaitClose notices a sender that gave up.
void BusWindow::Impl::Watch(int fd, std::function<void()> then) {
    std::weak_ptr<Impl> self = weak_from_this();
    waiting[fd] = loop.WatchFd(fd, FdRead, [self, fd, then](unsigned) {
        if (auto s = self.lock()) {
            s->loop.Unwatch(s->waiting[fd]);
            s->waiting.erase(fd);
            then();
        }
    });
}

// The watch is removed before close so the loop never polls a closed or reused descriptor.
void BusWindow::Impl::Drop(int fd) {
    auto it = waiting.find(fd);
    if (it != waiting.end()) {
        loop.Unwatch(it->second);
        waiting.erase(it);
    }
    close(fd);
}

// Reads the connection's packet when it is there, else when it arrives.
void BusWindow::Impl::Receive(const std::shared_ptr<Arrival>& a) {
    // The buffer is one byte larger than a packet, so an oversized record reads as 17 bytes and is
    // rejected instead of being truncated to a valid size.
    unsigned char packet[BusPacketSize + 1];
    ssize_t n = recv(a->fd, packet, sizeof packet, MSG_DONTWAIT);
    // No data yet: the fd is watched and the read retried when readable. The arrival is held
    // weakly, so a watch that outlives the queue entry does nothing.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        std::weak_ptr<Arrival> later = a;
        Watch(a->fd, [this, later] {
            if (auto w = later.lock()) {
                Receive(w);
                Flush();
            }
        });
        return;
    }
    // Zero bytes (the peer connected and closed, as FindBusWindow does), an error or any other
    // size ends the arrival without a message.
    if (n != static_cast<ssize_t>(BusPacketSize)) {
        close(a->fd); // a lookup, or not a message
        a->gone = true;
        return;
    }
    a->m = DecodePacket(packet);
    a->ready = true;
}

// How long the first connection may hold back the ones behind it.
constexpr auto BusStallLimit = std::chrono::milliseconds(500);

// Arrivals leave only from the front. A front that is still waiting blocks everything behind it
// until it is BusStallLimit old, then it is dropped; e.g. with A accepted at 0 ms sending nothing
// and B ready at 10 ms, B waits for the timer's Flush at or after 500 ms. Ready messages are
// posted to the loop, so the procedure never runs inside accept or read handling.
void BusWindow::Impl::Flush() {
    while (!arrivals.empty()) {
        std::shared_ptr<Arrival> a = arrivals.front();
        if (!a->ready && !a->gone) {
            if (std::chrono::steady_clock::now() - a->since < BusStallLimit) {
                break;
            }
            Drop(a->fd); // a connection that sends nothing
            a->gone = true;
        }
        arrivals.pop_front();
        if (!a->ready) {
            continue;
        }
        std::weak_ptr<Impl> self = weak_from_this();
        int fd = a->fd;
        BusMessage m = a->m;
        loop.Post([self, fd, m] {
            // Dispatch only while the window still listens; otherwise the connection is closed,
            // which the sender sees as a hang-up.
            if (auto s = self.lock(); s && s->listenFd >= 0) {
                s->Dispatch(fd, m);
            } else {
                close(fd);
            }
        });
    }
    // The 100 ms timer runs only while arrivals wait, to re-check the stall limit.
    loop.SetTimerEnabled(stall, !arrivals.empty());
}

void BusWindow::Impl::Dispatch(int fd, const BusMessage& m) {
    // A posted message's sender expects nothing back, so its connection is closed before the
    // procedure runs.
    bool sent = (m.flags & BusSent) != 0;
    if (!sent) {
        close(fd);
    }
    WindowProc handler = proc; // the procedure may replace itself
    std::int32_t value = handler(m);
    if (!sent) {
        return;
    }
    // The procedure may have closed the window or turned answering off; either way the connection
    // goes to AwaitClose instead of getting an answer.
    if (!answering || listenFd < 0) {
        AwaitClose(fd);
        return;
    }
    // The answer is one little-endian word sent without blocking. A failed send is ignored; the
    // sender then gets no full word and reports NoAnswer.
    unsigned char word[4];
    PutWord(word, static_cast<std::uint32_t>(value));
    (void)send(fd, word, sizeof word, MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
}

// Holds an unanswered connection until its sender gives up.
void BusWindow::Impl::AwaitClose(int fd) {
    // After Shut no watch may be added, so the connection is closed at once.
    if (listenFd < 0) {
        close(fd);
        return;
    }
    Watch(fd, [fd] { close(fd); });
}

// listenFd guards against a second run. Arrivals marked gone are already closed, and those with a
// watch are closed in the waiting loop, so each descriptor is closed once. Messages already posted
// close their own connection because listenFd is then -1.
void BusWindow::Impl::Shut() {
    if (listenFd < 0) {
        return;
    }
    loop.Unwatch(listenWatch);
    close(listenFd);
    listenFd = -1;
    unlink(path.c_str());
    for (auto& a : arrivals) {
        if (!a->gone && waiting.count(a->fd) == 0) {
            close(a->fd);
        }
    }
    arrivals.clear();
    for (auto& [fd, watch] : waiting) {
        loop.Unwatch(watch);
        close(fd);
    }
    waiting.clear();
    loop.RemoveTimer(stall);
    stall = 0;
}

// The order of steps matters: take the lock, check the path, and only then does the holder unlink
// and bind. Every early return leaves listenFd at -1, so the destructor's Shut does nothing.
BusWindow::BusWindow(EventLoop& loop, const std::string& dir, std::string_view caption) {
    std::string path = BusSocketPath(dir, caption);
    // The lock is named after the socket file, so it is one per caption and bus.
    impl = std::make_shared<Impl>(loop, InstanceLock::Acquire(path, dir));
    impl->path = path;
    sockaddr_un addr;
    if (!SocketAddress(path, addr)) {
        impl->error = dir + ": bus path too long";
        return;
    }
    if (impl->lock.GetState() == InstanceLock::State::HeldElsewhere) {
        impl->state = State::Taken;
        return;
    }
    if (!impl->lock.Held()) {
        impl->error = impl->lock.Error();
        return;
    }
    // Only the lock holder gets here: a file left by a window that died is stale.
    unlink(path.c_str());
    // The socket is non-blocking, so Accept can loop until the queue is empty.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        impl->error = Reason("socket");
        return;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
        impl->error = Reason(path);
        close(fd);
        return;
    }
    impl->listenFd = fd;
    std::weak_ptr<Impl> self = impl;
    impl->listenWatch = loop.WatchFd(fd, FdRead, [self](unsigned) {
        if (auto s = self.lock()) {
            s->Accept();
        }
    });
    // The stall timer starts disabled; Flush enables it only while arrivals wait.
    impl->stall = loop.AddTimer(100, [self] {
        if (auto s = self.lock()) {
            s->Flush();
        }
    });
    loop.SetTimerEnabled(impl->stall, false);
    impl->state = State::Open;
}

BusWindow::~BusWindow() {
    impl->Shut();
}

BusWindow::State BusWindow::GetState() const {
    return impl->state;
}

const std::string& BusWindow::Error() const {
    return impl->error;
}

// exchange returns the previous procedure, so a new one can pass messages on to it.
WindowProc BusWindow::SetWindowProc(WindowProc proc) {
    return std::exchange(impl->proc, std::move(proc));
}

void BusWindow::SetAnswering(bool on) {
    impl->answering = on;
}

void BusWindow::Close() {
    impl->Shut();
}

// A bare connect and close: the window reads zero bytes and drops the connection without a
// message.
bool FindBusWindow(const std::string& dir, std::string_view caption) {
    BusAnswer answer;
    int fd = ConnectWindow(dir, caption, answer);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

BusAnswer PostBusMessage(const std::string& dir, std::string_view caption, std::uint32_t code,
                         std::uint32_t wparam, std::int32_t lparam) {
    BusAnswer answer;
    int fd = ConnectWindow(dir, caption, answer);
    if (fd < 0) {
        return answer;
    }
    // flags 0 marks a posted message; Delivered means the packet was written, not that the
    // procedure ran.
    if (SendPacket(fd, {code, wparam, lparam, 0})) {
        answer = {BusResult::Delivered, 0, {}};
    } else {
        answer = {BusResult::Failed, 0, Reason("send")};
    }
    close(fd);
    return answer;
}

BusAnswer SendBusMessage(const std::string& dir, std::string_view caption, std::uint32_t code,
                         std::uint32_t wparam, std::int32_t lparam, std::uint32_t limitMs) {
    BusAnswer answer;
    int fd = ConnectWindow(dir, caption, answer);
    if (fd < 0) {
        return answer;
    }
    if (!SendPacket(fd, {code, wparam, lparam, BusSent})) {
        answer = {BusResult::Failed, 0, Reason("send")};
        close(fd);
        return answer;
    }
    using Steady = std::chrono::steady_clock;
    // The time left is recomputed on each pass, so EINTR retries do not extend the limit. limitMs
    // 0 gives NoAnswer without polling. A hang-up makes recv return zero bytes, which leaves
    // NoAnswer.
    auto end = Steady::now() + std::chrono::milliseconds(limitMs);
    answer = {BusResult::NoAnswer, 0, {}};
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Steady::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        int rc = poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc <= 0) {
            break;
        }
        unsigned char word[4];
        ssize_t n = recv(fd, word, sizeof word, MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(sizeof word)) {
            answer = {BusResult::Delivered, static_cast<std::int32_t>(GetWord(word)), {}};
        }
        break; // an answer, or the window closed without one
    }
    close(fd);
    return answer;
}
