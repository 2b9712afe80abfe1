/*
 * Serves fixed HTML pages on a loopback port picked by the kernel and counts requests per path.
 * The constructor binds and listens, then runs Serve on a thread that polls the listener so it can
 * notice stopping. Each accepted connection is answered on a thread of its own, which reads the
 * headers, takes the path and writes the page chosen by the path's prefix. The destructor sets
 * stopping and joins Serve, which first joins every answer thread, before closing the listener.
 * The answer threads and Hits share hits under lock.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// Loops because send may write only part of the buffer; MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE, and an error or zero simply stops sending.
void SendAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Binding to port 0 lets the kernel choose a free port, and getsockname then reads which one it
// assigned.
int BindLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// The colour goes straight into the CSS background after '#', so /colour/00ff00 paints the page
// green.
std::string PageHead(const std::string& colour) {
    return "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;background:#" +
           colour + "}</style></head><body><!--" + std::string(2048, ' ') + "-->";
}

// Content-Length counts the body bytes; extra, when given, must end in CRLF, as the Location
// header in Answer does.
std::string Response(const std::string& status, const std::string& extra, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n" +
           "X-Content-Type-Options: nosniff\r\n" +
           "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}

} // namespace

HttpServer::HttpServer() {
    listener = BindLoopback(port);
    listen(listener, 16);
    thread = std::thread([this] { Serve(); });
}

HttpServer::~HttpServer() {
    stopping = true;
    thread.join();
    close(listener);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

int HttpServer::Hits(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock);
    return hits[path];
}

// Binds an ephemeral port and closes it at once, so the port is free but nothing listens on it.
int HttpServer::ClosedPort() {
    int port = 0;
    close(BindLoopback(port));
    return port;
}

void HttpServer::Serve() {
    std::vector<std::thread> answers;
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The 50 ms timeout lets the loop recheck stopping, so the destructor does not wait on a
        // blocked accept.
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // Each answer on its own thread, so a held page holds only itself.
            answers.emplace_back([this, client] {
                Answer(client);
                close(client);
            });
        }
    }
    // Answer threads capture this, so they are joined here before Serve returns and the destructor
    // goes on to close the listener.
    for (std::thread& t : answers) {
        t.join();
    }
}

void HttpServer::Answer(int client) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{client, POLLIN, 0};
        // A client that sends nothing for 5 s is dropped without a reply.
        if (poll(&p, 1, 5000) <= 0) {
            return;
        }
        ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0) {
            return;
        }
        request.append(buf, static_cast<std::size_t>(n));
    }
    // The path lies between the first two spaces of the request line: "GET /colour/ff0000
    // HTTP/1.1" gives /colour/ff0000.
    std::size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    {
        std::lock_guard<std::mutex> guard(lock);
        ++hits[path];
    }
    const std::string end = "</body></html>";
    // rfind at position 0 is a prefix test; substr(8) drops "/colour/".
    if (path.rfind("/colour/", 0) == 0) {
        SendAll(client, Response("200 OK", "", PageHead(path.substr(8)) + end));
    } else if (path.rfind("/held/", 0) == 0) {
        // Text in the page's own colour: enough for the engine to paint
        // before the end arrives.
        std::string colour = path.substr(6);
        std::string head = PageHead(colour) + "<p style=\"color:#" + colour + "\">" +
                           std::string(400, 'x') + "</p>";
        std::string whole = Response("200 OK", "", head + end);
        // Sends all but the closing tags, then the rest after 1.5 s, so the whole body still
        // matches Content-Length.
        SendAll(client, whole.substr(0, whole.size() - end.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        SendAll(client, end);
    } else if (path == "/missing") {
        SendAll(client, Response("404 Not Found", "", PageHead("ff0000") + "missing" + end));
    } else if (path == "/to-file") {
        SendAll(client, Response("302 Found", "Location: file:///etc/hostname\r\n", ""));
    } else {
        SendAll(client, Response("200 OK", "", PageHead("808080") + end));
    }
}
