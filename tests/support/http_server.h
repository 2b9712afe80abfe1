// A small HTTP server on 127.0.0.1 for web-view tests, on its own thread.
//   /colour/RRGGBB       a page of one colour
//   /held/RRGGBB         the same, its end held back 1.5 s
//   /missing             404
//   /to-file             a redirect to a file: address
//   anything else        a page of one colour, grey (808080)
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:PORT" + path
    std::string Url(const std::string& path) const;
    // Requests seen for a path.
    int Hits(const std::string& path);

    // A loopback port nobody listens on.
    static int ClosedPort();

private:
    void Serve();
    void Answer(int client);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::map<std::string, int> hits;
    std::thread thread;
};
