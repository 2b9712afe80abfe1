// The table server on a TCP listener on 127.0.0.1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "tools/table_server/table_server.h"

class TcpTableListener {
public:
    // Listens on 127.0.0.1:port (0 picks a free port); `error` says why not.
    TcpTableListener(EventLoop& loop, TableServer& server, std::uint16_t port);
    ~TcpTableListener();
    TcpTableListener(const TcpTableListener&) = delete;
    TcpTableListener& operator=(const TcpTableListener&) = delete;

    bool Listening() const { return fd >= 0; }
    std::uint16_t Port() const { return port; }
    const std::string& Error() const { return error; }

private:
    class Connection;
    void Accept();

    EventLoop& loop;
    TableServer& server;
    int fd = -1;
    std::uint16_t port = 0;
    std::string error;
    WatchId watch = 0;
    std::vector<std::unique_ptr<Connection>> connections;
};
