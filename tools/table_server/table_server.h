// The game server of one table, for tests and for trying the client: two
// seats (1 and 2), the login, player information, ready and start, the relay
// of moves, next pairs and top-outs, the answer to every chain report, the
// result, chat, keep-alive and leaving. It speaks to connections that carry
// bytes; which transport they use is the caller's (TCP or in-memory).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/wire_frame.h"
#include "platform/event_loop.h"
#include "tools/table_server/table_rules.h"

// One client's end of a transport, as the server sees it.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;
    // Bytes for the client.
    virtual void Write(const std::uint8_t* bytes, std::size_t size) = 0;
    // Closes the transport; the server forgets the connection itself.
    virtual void Close() = 0;
};

struct TableOptions {
    std::uint32_t seed = 1;
    std::uint32_t stake = 100;
    std::uint8_t level = 0;      // the level sent in results; 0 shows no change
    std::uint8_t loginReply = 1; // LoginOk, or 2 / 3 to refuse
    std::uint32_t startCoins = 10000;
    int maxCounterGems = 24;
    OrderRule orders = OrderRule::Last; // when counter gems are ordered
    std::uint32_t resultDelayMs = 5000; // from the top-out to the result
    std::uint32_t framePeriodMs = 50;   // at most one frame per period to a client
    std::FILE* log = nullptr;           // every frame both ways, keys redacted
    // A client lost during a game keeps its seat; a 28 with its account and
    // key is answered 29 with this value: 1 takes the game over and sends
    // again every frame after the echoed count; any other refuses and frees
    // the seat.
    std::uint8_t reconnectReply = 1;
    std::uint32_t withholdAttackMs = 0; // no keep-alive answer so long after a game start
};

class TableServer {
public:
    TableServer(EventLoop& loop, TableOptions options);
    ~TableServer();
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    // A new client; returns its number for the calls below.
    int Attach(ServerConnection& connection);
    // Bytes from the client; frames are cut every 272 bytes.
    void OnBytes(int client, const std::uint8_t* bytes, std::size_t size);
    // The transport closed (by the client or after Close).
    void OnClosed(int client);

    // Called after each result is sent, with the number of results so far.
    std::function<void(int results)> onResult;

    int Results() const { return results; }
    bool InGame() const { return inGame; }
    // Seats held for a client lost during a game; taken-over connections.
    int LostSeats() const;
    int Reconnections() const { return reconnections; }

private:
    struct Client;
    void OnFrame(Client& c, const WireFrame& frame);
    void OnLogin(Client& c, const WireFrame& frame);
    void OnReconnect(Client& c, const WireFrame& frame);
    Client& Resolve(int client);
    void OnStatus(Client& c, const WireFrame& frame);
    void OnMoves(Client& c, const WireFrame& frame);
    void OnToppedOut(Client& c, const WireFrame& frame);
    void Relay(Client& c, const WireFrame& frame);
    void StartGame();
    void SendResult();
    void Leave(Client& c, bool closed);
    void Send(Client& c, WireFrame frame);
    void Flush();
    void Flush(Client& c);
    WireFrame PlayerInfoOf(const Client& described) const;
    Client* Seated(std::uint8_t seat);
    Client* Other(const Client& c);
    void Log(const char* direction, const Client& c, const WireFrame& frame) const;

    EventLoop& loop;
    TableOptions options;
    std::vector<std::unique_ptr<Client>> clients;
    TableRules rules; // the game's relay, answers and orders; new for each game
    bool inGame = false;
    int games = 0;
    int results = 0;
    int reconnections = 0;
    std::uint32_t gameStartedAt = 0;
    std::uint8_t loserSeat = 0;
    TimerId paceTimer = 0;
    TimerId resultTimer = 0;
};
