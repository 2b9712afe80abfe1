// The table server as the far side of a client's in-memory link: each
// connect of the link is a new connection to the server.
#pragma once

#include "platform/tcp.h"
#include "tools/table_server/table_server.h"

class MemoryTablePeer final : public MemoryPeer, public ServerConnection {
public:
    MemoryTablePeer(TableServer& server, MemoryLink& link);
    ~MemoryTablePeer() override;

    bool OnConnect(const std::string& host, std::uint16_t port) override;
    void OnReceive(std::span<const std::uint8_t> bytes) override;
    void OnClientClose() override;

    void Write(const std::uint8_t* bytes, std::size_t size) override;
    void Close() override;

private:
    TableServer& server;
    MemoryLink& link;
    int number = -1; // -1 while not connected
};
