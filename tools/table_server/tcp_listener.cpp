/*
 * Puts the table server on a loopback TCP port. The listener accepts every pending socket and
 * wraps each one in a Connection, which attaches itself to the server, passes what it reads to
 * OnBytes, and buffers what the server writes until the non-blocking socket takes it. End of file
 * or a socket error closes the socket and reports OnClosed with the connection's number.
 * Connections stay in the listener's list until the listener is destroyed.
 */
#include "tools/table_server/tcp_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

// One accepted socket: reads go to the server, writes wait in a buffer
// while the socket is full.
class TcpTableListener::Connection final : public ServerConnection {
public:
    Connection(EventLoop& l, TableServer& s, int socket) : loop(l), server(s), fd(socket) {
        NonBlocking(fd);
        // Attach comes before the watch, so `number` is set before the first read can arrive.
        number = server.Attach(*this);
        watch = loop.WatchFd(fd, FdRead, [this](unsigned ready) { OnReady(ready); });
    }
    ~Connection() override { Shut(); }

    void Write(const std::uint8_t* bytes, std::size_t size) override {
        if (fd < 0)
            return;
        pending.insert(pending.end(), bytes, bytes + size);
        Drain();
    }
    void Close() override { Shut(); }

private:
    void OnReady(unsigned ready) {
        if (ready & FdWrite)
            Drain();
        if (ready & (FdRead | FdError)) {
            std::uint8_t buffer[4096];
            // One read of up to 4096 bytes per wake-up; a result of 0 is end of file, while EAGAIN
            // or EINTR leave the socket open.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                server.OnBytes(number, buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                Shut();
                server.OnClosed(number);
            }
        }
    }
    void Drain() {
        while (fd >= 0 && !pending.empty()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE; after a partial send, only the bytes written are erased.
            const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    break;
                Shut();
                server.OnClosed(number);
                return;
            }
            pending.erase(pending.begin(), pending.begin() + n);
        }
        // Write readiness is watched only while bytes are waiting, so an idle writable socket does
        // not keep waking OnReady.
        if (fd >= 0)
            loop.SetWatchEvents(watch, pending.empty() ? FdRead : (FdRead | FdWrite));
    }
    // An fd of -1 marks the socket as shut, so Close from the server and the destructor never
    // close it twice. Shut does not call OnClosed; the callers that see the peer go do that.
    void Shut() {
        if (fd < 0)
            return;
        loop.Unwatch(watch);
        ::close(fd);
        fd = -1;
    }

    EventLoop& loop;
    TableServer& server;
    int fd;
    int number = 0;
    WatchId watch = 0;
    std::vector<std::uint8_t> pending;
};

TcpTableListener::TcpTableListener(EventLoop& l, TableServer& s, std::uint16_t wanted)
    : loop(l), server(s) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wanted);
    socklen_t size = sizeof address;
    // Port 0 binds a free port, and getsockname reads back the one chosen. Any failure leaves fd
    // at -1 and `error` set, so Listening returns false.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        fd = -1;
        return;
    }
    port = ntohs(address.sin_port);
    NonBlocking(fd);
    watch = loop.WatchFd(fd, FdRead, [this](unsigned) { Accept(); });
}

TcpTableListener::~TcpTableListener() {
    // Connections are destroyed first, each shutting its own socket, before the listening socket
    // is unwatched and closed; no OnClosed is reported for them.
    connections.clear();
    if (fd >= 0) {
        loop.Unwatch(watch);
        ::close(fd);
    }
}

void TcpTableListener::Accept() {
    for (;;) {
        // Accept repeats until it fails, for example when no connection is waiting, so one wake-up
        // takes every pending connection.
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0)
            return;
        connections.push_back(std::make_unique<Connection>(loop, server, client));
    }
}
