// One client at the table server over an in-memory link, with its ports and,
// when given, a program folder of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/link/link_fixture.h"
#include "tools/table_server/memory_peer.h"

struct TableSeat : RecordingPorts {
    TableSeat(EventLoop& loop, TableServer& server, const std::string& account,
              const std::filesystem::path& folder = {})
        : socket(loop), peer(server, socket) {
        client = std::make_unique<Client>(loop, socket, Ports());
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin(account, "hall-key");
        client->engine.link.playerSlots[0].seatId = account;
        if (!folder.empty()) {
            std::filesystem::create_directories(folder);
            client->programFolder = ProgramFolder{folder.string()};
        }
    }
    ~TableSeat() { client.reset(); }

    Client& c() { return *client; }
    void Ready(std::uint8_t pattern) {
        c().QueueFrame(BuildPlayerStatus({c().OwnSeat(), pattern, StatusReady}));
    }

    MemoryLink socket;
    MemoryTablePeer peer;
    std::unique_ptr<Client> client;
};
