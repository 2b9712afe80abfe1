/*
 * Implements TcpLink twice. SocketLink runs a non-blocking socket through EventLoop descriptor
 * watches and timers. MemoryLink reproduces the same state numbers with posted loop tasks.
 * SocketLink resolves names with getaddrinfo_a, polled every 10 ms, then connects; it buffers
 * sends in one vector that is flushed whenever the socket is writable, and raises onData with the
 * FIONREAD count, pausing read events while the handler leaves bytes. Close hands a live socket to
 * a Lingerer, which finishes sending, shuts down writing and drains input for up to 3000 ms before
 * closing.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Period of the timer that polls a running lookup; each tick calls gai_error once.
constexpr std::uint32_t LookupPollMs = 10;
// How long a closed socket may go on draining the peer's input.
constexpr std::uint32_t LingerLimitMs = 3000;

int OpenSocket(int family) {
    // Non-blocking from the start, so connect returns EINPROGRESS instead of waiting.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    return fd;
}

// Fills out and len only for literal IPv4 or IPv6 text; anything else returns false and goes to a
// name lookup.
bool NumericAddress(const std::string& host, std::uint16_t port, sockaddr_storage& out,
                    socklen_t& len) {
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// A socket handed over by Close: it writes what is left, shuts its sending
// side, reads and drops the peer's input until the peer ends, then closes.
class Lingerer {
public:
    // Takes the descriptor and the unsent bytes and starts at once; started marks the beginning of
    // the 3000 ms limit.
    Lingerer(EventLoop& l, int f, std::vector<std::uint8_t> u)
        : loop(l), fd(f), out(std::move(u)), started(l.Now()) {
        Step();
    }
    // The owner goes: what is left is tried once without waiting.
    ~Lingerer() {
        if (fd < 0)
            return;
        if (!out.empty())
            (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // The socket is non-blocking, so Drain reads only what has already arrived. Finish then
        // removes the watch and timer, whose callbacks hold this pointer.
        Drain();
        Finish();
    }
    Lingerer(const Lingerer&) = delete;
    Lingerer& operator=(const Lingerer&) = delete;

    bool Done() const { return fd < 0; }

private:
    void Step() {
        while (!out.empty()) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            // On EAGAIN, the write watch calls Step again once the socket is writable; any other
            // error, or a zero-byte send, gives up and closes.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Watch(FdWrite);
            if (n <= 0)
                return Finish();
            // Sent bytes are dropped from the front, so a partial send resumes where it stopped.
            out.erase(out.begin(), out.begin() + n);
        }
        // shut limits the shutdown to a single call, since Step runs again on every watch event.
        if (!shut) {
            ::shutdown(fd, SHUT_WR);
            shut = true;
        }
        // Closes once the peer has ended or failed, or once the limit has passed: a Step running
        // 3000 ms after construction closes even while input still arrives.
        if (!Drain() || ElapsedMs(started, loop.Now()) >= LingerLimitMs)
            return Finish();
        Watch(FdRead);
        // Created once. It closes the socket at the limit even when the peer never sends or ends,
        // because the elapsed check above runs only on events.
        if (timer == 0) {
            timer = loop.AddTimer(LingerLimitMs, [this] { Finish(); });
            loop.SetTimerEnabled(timer, true);
        }
    }

    // Reads what is there; false once the peer has ended or failed.
    bool Drain() {
        std::uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            // recv returning 0 means the peer ended its side.
            if (n <= 0)
                return false;
        }
    }

    void Watch(unsigned events) {
        // The first call registers the watch; later calls only change its events, for example from
        // write to read once the output is gone.
        if (watch == 0)
            watch = loop.WatchFd(fd, events, [this](unsigned) { Step(); });
        else
            loop.SetWatchEvents(watch, events);
    }

    // Repeatable: ids and fd are reset, so a later call from the timer, the watch or the
    // destructor does nothing, and Done then reports true for SocketLink to prune.
    void Finish() {
        if (watch != 0)
            loop.Unwatch(watch);
        if (timer != 0)
            loop.RemoveTimer(timer);
        if (fd >= 0)
            ::close(fd);
        watch = 0;
        timer = 0;
        fd = -1;
    }

    EventLoop& loop;
    int fd;
    std::vector<std::uint8_t> out;
    std::uint32_t started;
    bool shut = false;
    WatchId watch = 0;
    TimerId timer = 0;
};

class SocketLink final : public TcpLink {
public:
    SocketLink(EventLoop& l, int sendBuffer) : loop(l), sendBufferBytes(sendBuffer) {}
    ~SocketLink() override {
        // Close may hand the socket to a Lingerer. The lingerers vector is destroyed after this
        // body, so each one still running sends its remainder once and closes.
        Close();
        if (lookupTimer != 0)
            loop.RemoveTimer(lookupTimer);
    }

    int State() const override { return state; }

    void Connect(const std::string& host, std::uint16_t port) override {
        // Every connect starts from a closed link: an open socket is lingered or closed, and a
        // pending lookup is cancelled.
        Close();
        state = TcpConnecting;
        sockaddr_storage addr{};
        socklen_t len = 0;
        if (NumericAddress(host, port, addr, len)) {
            ConnectTo(reinterpret_cast<sockaddr*>(&addr), len);
            return;
        }
        StartLookup(host, port);
    }

    void Close() override {
        CancelLookup();
        if (watch != 0) {
            loop.Unwatch(watch);
            watch = 0;
        }
        if (fd >= 0) {
            // Repaired: a plain close with unread input resets the connection
            // and can discard the last frame at the peer.
            std::erase_if(lingerers, [](const auto& l) { return l->Done(); });
            // Only an established or peer-closed connection lingers; a socket still connecting is
            // closed at once. out moves into the Lingerer, so the clear below empties a moved-from
            // vector.
            if (state == TcpConnected || state == TcpClosing)
                lingerers.push_back(std::make_unique<Lingerer>(loop, fd, std::move(out)));
            else
                ::close(fd);
        }
        fd = -1;
        out.clear();
        paused = false;
        state = TcpClosed;
    }

    void SendData(std::span<const std::uint8_t> bytes) override {
        // Bytes offered in any other state, including 8 after the peer closed, are dropped.
        if (state != TcpConnected)
            return;
        out.insert(out.end(), bytes.begin(), bytes.end());
        Flush();
    }

    std::size_t GetData(std::span<std::uint8_t> buf) override {
        if (fd < 0 || buf.empty())
            return 0;
        for (;;) {
            // EAGAIN, an error and end of stream all return 0 here; a broken connection is noticed
            // in OnReady instead.
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
            // taken sums what the running onData handler pulled, which OnReadable compares with
            // the count it offered.
            taken += got;
            return got;
        }
    }

    std::size_t Unsent() const override { return out.size(); }

    void ResumeData() override {
        if (!paused)
            return;
        paused = false;
        // Turns read events back on; bytes still queued make the watch fire again.
        UpdateWatch();
    }

private:
    void ConnectTo(const sockaddr* addr, socklen_t len) {
        fd = OpenSocket(addr->sa_family);
        if (fd < 0) {
            state = TcpError;
            return;
        }
        if (sendBufferBytes > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
        const int rc = ::connect(fd, addr, len);
        // A local connect may finish at once (state 7). EINPROGRESS leaves state 6, and the write
        // watch reports the outcome to OnReady.
        if (rc == 0) {
            state = TcpConnected;
        } else if (errno != EINPROGRESS) {
            Fail();
            return;
        }
        // Registered for write first; UpdateWatch then sets the events for the state: write while
        // connecting, read once connected.
        watch = loop.WatchFd(fd, FdWrite, [this](unsigned ready) { OnReady(ready); });
        UpdateWatch();
    }

    void StartLookup(const std::string& host, std::uint16_t port) {
        // Host and service are copied into members because the gaicb keeps only pointers, which
        // must stay valid until the lookup ends or is cancelled.
        lookupService = std::to_string(port);
        lookupHost = host;
        std::memset(&lookupHints, 0, sizeof lookupHints);
        lookupHints.ai_family = AF_UNSPEC;
        lookupHints.ai_socktype = SOCK_STREAM;
        std::memset(&lookup, 0, sizeof lookup);
        lookup.ar_name = lookupHost.c_str();
        lookup.ar_service = lookupService.c_str();
        lookup.ar_request = &lookupHints;
        gaicb* list[1] = {&lookup};
        // GAI_NOWAIT returns at once; with no notification requested, completion is found by
        // polling gai_error from the timer.
        if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
            state = TcpError;
            return;
        }
        lookupRunning = true;
        // The poll timer is created once and reused, only enabled and disabled across lookups.
        if (lookupTimer == 0)
            lookupTimer = loop.AddTimer(LookupPollMs, [this] { PollLookup(); });
        loop.SetTimerEnabled(lookupTimer, true);
    }

    void PollLookup() {
        if (!lookupRunning)
            return;
        const int rc = ::gai_error(&lookup);
        if (rc == EAI_INPROGRESS)
            return;
        loop.SetTimerEnabled(lookupTimer, false);
        lookupRunning = false;
        // The result list is taken out of lookup, so CancelLookup cannot free it a second time.
        addrinfo* res = lookup.ar_result;
        lookup.ar_result = nullptr;
        if (rc != 0 || res == nullptr) {
            if (res != nullptr)
                ::freeaddrinfo(res);
            state = TcpError;
            return;
        }
        // Only the first address of the list is tried; if it fails, the state becomes 9.
        ConnectTo(res->ai_addr, res->ai_addrlen);
        ::freeaddrinfo(res);
    }

    void CancelLookup() {
        if (!lookupRunning)
            return;
        // A request that is already running cannot be stopped; wait for it
        // so its buffers may go.
        if (::gai_cancel(&lookup) != EAI_CANCELED) {
            const gaicb* list[1] = {&lookup};
            while (::gai_error(&lookup) == EAI_INPROGRESS)
                ::gai_suspend(list, 1, nullptr);
        }
        if (lookup.ar_result != nullptr)
            ::freeaddrinfo(lookup.ar_result);
        lookup.ar_result = nullptr;
        lookupRunning = false;
        if (lookupTimer != 0)
            loop.SetTimerEnabled(lookupTimer, false);
    }

    void OnReady(unsigned ready) {
        // While connecting, the first writable event ends the attempt, and SO_ERROR tells whether
        // it succeeded.
        if (state == TcpConnecting) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0)
                return Fail();
            state = TcpConnected;
            UpdateWatch();
            return;
        }
        // In state 8 only the watch goes; the state stays 8 and fd stays open until Close. While
        // paused, the link fails at once with state 9.
        if ((ready & FdError) != 0 && (paused || state == TcpClosing)) {
            // Nothing more will be read from a broken socket.
            if (state == TcpClosing) {
                loop.Unwatch(watch);
                watch = 0;
            } else {
                Fail();
            }
            return;
        }
        // Write events arrive only while out holds bytes, since UpdateWatch asks for them only
        // then.
        if ((ready & FdWrite) != 0 && !out.empty()) {
            Flush();
            if (state != TcpConnected)
                return;
        }
        if ((ready & (FdRead | FdError)) != 0 && !paused && state == TcpConnected)
            OnReadable();
    }

    void OnReadable() {
        int available = 0;
        // FIONREAD gives the bytes queued right now; a failure counts as none.
        if (::ioctl(fd, FIONREAD, &available) != 0)
            available = 0;
        // Readable with nothing queued: a zero-byte peek means the peer shut its side, giving
        // state 8 and onClose. EAGAIN or EINTR is a spurious wakeup and changes nothing.
        if (available <= 0) {
            std::uint8_t probe;
            const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK);
            if (n == 0) {
                state = TcpClosing;
                UpdateWatch();
                if (onClose)
                    onClose();
                return;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Fail();
            return;
        }
        // taken restarts at 0 so that only GetData calls made inside this handler count.
        taken = 0;
        if (onData)
            onData(static_cast<std::size_t>(available));
        // The handler may have closed, reconnected or failed the link; then nothing more happens
        // here.
        if (fd < 0 || state != TcpConnected)
            return;
        // Bytes that arrived while the handler ran were not left by it: only
        // a handler that took less than it was offered pauses the events.
        int left = 0;
        // Example: 100 bytes offered, the handler takes 60, 40 remain, so events pause. If it
        // takes all 100 while 20 more arrive, taken equals available and the watch simply fires
        // again.
        if (taken < static_cast<std::size_t>(available) && ::ioctl(fd, FIONREAD, &left) == 0 &&
            left > 0) {
            paused = true;
            UpdateWatch();
        }
    }

    // Repaired: one out-buffer keeps frames whole and in order; no SIGPIPE.
    void Flush() {
        while (!out.empty()) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            // A full send buffer ends the loop; UpdateWatch then asks for write events, so OnReady
            // resumes the flush.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // Any other error or a zero-byte send fails the link and discards the queued bytes.
            if (n <= 0)
                return Fail();
            out.erase(out.begin(), out.begin() + n);
        }
        UpdateWatch();
    }

    // Unlike Close, nothing lingers: the socket closes at once, unsent bytes are lost, no onClose
    // is raised, and state 9 stays until Close or Connect.
    void Fail() {
        if (watch != 0) {
            loop.Unwatch(watch);
            watch = 0;
        }
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        out.clear();
        state = TcpError;
    }

    void UpdateWatch() {
        if (watch == 0)
            return;
        unsigned events = 0;
        // Connected, not paused, with 10 bytes queued: write and read. Connected, paused, nothing
        // queued: no events at all.
        if (state == TcpConnecting || !out.empty())
            events |= FdWrite;
        if (state == TcpConnected && !paused)
            events |= FdRead;
        loop.SetWatchEvents(watch, events);
    }

    EventLoop& loop;
    int sendBufferBytes;
    int state = TcpClosed;
    int fd = -1;
    WatchId watch = 0;
    std::vector<std::uint8_t> out;
    bool paused = false;
    std::size_t taken = 0; // bytes the current data event took

    // lookup points at lookupHints, lookupHost and lookupService, so none of them may change while
    // lookupRunning is true.
    gaicb lookup{};
    addrinfo lookupHints{};
    std::string lookupHost;
    std::string lookupService;
    bool lookupRunning = false;
    TimerId lookupTimer = 0;
    std::vector<std::unique_ptr<Lingerer>> lingerers;
};

} // namespace

std::unique_ptr<TcpLink> MakeSocketLink(EventLoop& loop, int sendBufferBytes) {
    return std::make_unique<SocketLink>(loop, sendBufferBytes);
}

MemoryLink::MemoryLink(EventLoop& l) : loop(l) {}

// Posted tasks check the shared alive flag before touching this object, so tasks that run after
// destruction return at once.
MemoryLink::~MemoryLink() {
    *alive = false;
}

void MemoryLink::Connect(const std::string& h, std::uint16_t p) {
    Close();
    host = h;
    port = p;
    ++connects;
    state = TcpConnecting;
    // generation changes on every Connect, Close and PeerReset, so a task posted for an earlier
    // attempt finds a different number and does nothing.
    const std::uint32_t g = ++generation;
    if (!answerConnects)
        return;
    loop.Post([this, g, a = alive] {
        if (!*a || g != generation || state != TcpConnecting)
            return;
        const bool ok = peer == nullptr || peer->OnConnect(host, port);
        state = ok ? TcpConnected : TcpError;
    });
}

void MemoryLink::AnswerConnect(bool accept) {
    if (state != TcpConnecting)
        return;
    // Decided synchronously; a refusal by either the argument or the peer gives state 9.
    state = accept && (peer == nullptr || peer->OnConnect(host, port)) ? TcpConnected : TcpError;
}

void MemoryLink::Close() {
    // OnClientClose is called only for an established or peer-closed connection, not for a close
    // during connecting.
    const bool wasOpen = state == TcpConnected || state == TcpClosing;
    ++generation;
    input.clear();
    dataPosted = false;
    paused = false;
    state = TcpClosed;
    if (wasOpen && peer != nullptr)
        peer->OnClientClose();
}

void MemoryLink::SendData(std::span<const std::uint8_t> bytes) {
    if (state != TcpConnected)
        return;
    // Delivery to the peer is synchronous, unlike incoming data; sent keeps a copy either way.
    sent.insert(sent.end(), bytes.begin(), bytes.end());
    if (peer != nullptr)
        peer->OnReceive(bytes);
}

std::size_t MemoryLink::GetData(std::span<std::uint8_t> out) {
    // Takes from the front of input: a 4-byte buffer with 10 bytes waiting returns 4 and leaves 6.
    const std::size_t n = std::min(out.size(), input.size());
    std::copy_n(input.begin(), n, out.begin());
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void MemoryLink::ResumeData() {
    if (!paused)
        return;
    paused = false;
    ScheduleData();
}

void MemoryLink::PeerWrite(std::span<const std::uint8_t> bytes) {
    if (state != TcpConnected)
        return;
    input.insert(input.end(), bytes.begin(), bytes.end());
    ScheduleData();
}

void MemoryLink::PeerClose() {
    if (state != TcpConnected)
        return;
    // The close reaches the client on a later turn, and only if no Close, Connect or reset came in
    // between.
    const std::uint32_t g = generation;
    loop.Post([this, g, a = alive] {
        if (!*a || g != generation || state != TcpConnected)
            return;
        state = TcpClosing;
        if (onClose)
            onClose();
    });
}

void MemoryLink::PeerReset() {
    if (state != TcpConnected && state != TcpClosing)
        return;
    // Unlike PeerClose, a reset takes effect at once without an event, and the new generation
    // drops any pending data task.
    ++generation;
    input.clear();
    dataPosted = false;
    state = TcpError;
}

void MemoryLink::ScheduleData() {
    // At most one data task is pending at a time; further writes only add to input.
    if (dataPosted || paused || input.empty())
        return;
    dataPosted = true;
    const std::uint32_t g = generation;
    loop.Post([this, g, a = alive] {
        if (!*a || g != generation)
            return;
        dataPosted = false;
        if (state != TcpConnected || input.empty())
            return;
        if (onData)
            onData(input.size());
        // If the handler left bytes and the connection is unchanged, data events pause until
        // ResumeData: with 10 waiting and 4 taken, it pauses with 6 left.
        if (g == generation && !input.empty())
            paused = true;
    });
}
