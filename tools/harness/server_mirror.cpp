/*
 * Plays a real TableServer game between two clients on one virtual-clock loop and records how each
 * one's mirror follows the other. Each Player owns a client, its game and a DelayedTablePeer
 * between the client's MemoryLink and the server, which cuts frames both ways, shows them to a
 * watch callback and holds them back by a latency. RunServerMirrorGame seats both players, sends
 * both ready, then runs in 1000 ms steps until both clients have reset or maxVirtualMs passes,
 * counting reports and attacks in the watches and feeding spawn ticks and frames to a
 * MirrorRecorder.
 */
#include "tools/harness/server_mirror.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "app/client_game.h"
#include "engine/frames.h"
#include "engine/pair_moves.h"
#include "link/central_tick.h"
#include "link/client.h"
#include "platform/dialog.h"
#include "platform/tcp.h"
#include "scene/render_frame.h"
#include "tests/support/engine_fakes.h"
#include "tools/table_server/table_server.h"

namespace {

// Delayed frames go out on the first pump at or after their due time, so up to 5 ms late.
constexpr std::uint32_t PipeTickMs = 5;

// The far side of a client's in-memory link: a connection to the table
// server whose frames both ways take `latencyMs`, and are shown to `watch`
// as they pass (`up` true from the client).
class DelayedTablePeer final : public MemoryPeer, public ServerConnection {
public:
    DelayedTablePeer(EventLoop& l, TableServer& s, MemoryLink& k, std::uint32_t latency)
        : loop(l), server(s), link(k), latencyMs(latency) {
        link.peer = this;
        pipeTimer = loop.AddTimer(PipeTickMs, [this] { Pump(); });
        // At zero latency frames pass at once and the timer stays off.
        loop.SetTimerEnabled(pipeTimer, latencyMs > 0);
    }
    // Removes the timer, unhooks the link only if it still points here, and tells the server of
    // the close if still attached.
    ~DelayedTablePeer() override {
        loop.RemoveTimer(pipeTimer);
        if (link.peer == this)
            link.peer = nullptr;
        if (number >= 0)
            server.OnClosed(number);
    }

    std::function<void(bool up, const WireFrame&)> watch;

    bool OnConnect(const std::string&, std::uint16_t) override {
        // number is this connection's number at the server, -1 while detached.
        number = server.Attach(*this);
        return true;
    }
    void OnReceive(std::span<const std::uint8_t> bytes) override {
        upCut.Add(bytes.data(), bytes.size(), [this](const WireFrame& f) {
            if (watch)
                watch(true, f);
            Pass(up, f);
        });
    }
    // number is set to -1 before OnClosed runs, so Close and the destructor do not close it again.
    void OnClientClose() override {
        if (number >= 0)
            server.OnClosed(std::exchange(number, -1));
    }
    // The server's side: its bytes for the client are cut into frames and shown to watch as down.
    void Write(const std::uint8_t* bytes, std::size_t size) override {
        downCut.Add(bytes, size, [this](const WireFrame& f) {
            if (watch)
                watch(false, f);
            Pass(down, f);
        });
    }
    // A second Close, or one after the client closed, does nothing since number is already -1.
    void Close() override {
        if (number >= 0) {
            number = -1;
            link.PeerClose();
        }
    }

private:
    using Pipe = std::deque<std::pair<std::uint32_t, WireFrame>>;

    void Pass(Pipe& pipe, const WireFrame& f) {
        // Which pipe was passed tells the direction: up goes to the server, down to the client.
        if (latencyMs == 0)
            Deliver(&pipe == &up, f);
        else
            pipe.emplace_back(loop.Now() + latencyMs, f);
    }
    void Deliver(bool toServer, const WireFrame& f) {
        if (toServer) {
            if (number >= 0)
                server.OnBytes(number, f.bytes.data(), FrameSize);
        } else {
            link.PeerWrite({f.bytes.data(), FrameSize});
        }
    }
    void Pump() {
        for (Pipe* pipe : {&up, &down}) {
            // Now - due below 2^31 means the due time has come, also across the wrap of 32 bits:
            // due 100 at now 99 gives 0xFFFFFFFF and waits. Every frame gets the same latency, so
            // the front of each pipe is due first.
            while (!pipe->empty() && loop.Now() - pipe->front().first < 0x80000000u) {
                const WireFrame f = pipe->front().second;
                pipe->pop_front();
                Deliver(pipe == &up, f);
            }
        }
    }

    EventLoop& loop;
    TableServer& server;
    MemoryLink& link;
    std::uint32_t latencyMs;
    TimerId pipeTimer = 0;
    int number = -1;
    FrameCutter upCut;
    FrameCutter downCut;
    Pipe up;
    Pipe down;
};

// One player: a client with its game, recording ports and random keys.
struct Player {
    // socket is declared before peer, so it exists when peer hooks itself onto it; the client is
    // made in the body, once the recording ports exist.
    Player(EventLoop& loop, TableServer& server, const std::string& account,
           std::uint32_t latencyMs, const SceneLayout& layout, std::uint32_t keySeed)
        : socket(loop), peer(loop, server, socket, latencyMs), keys(keySeed) {
        client = std::make_unique<Client>(
            loop, socket,
            ClientPorts{&sound, nullptr, nullptr, &screen, &hall, &messages, &program});
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin(account, "harness-key");
        client->engine.link.playerSlots[0].seatId = account;
        client->keyBindings = {"0", "208", "203", "205", "57", "200"};
        game = std::make_unique<ClientGame>(loop, *client);
        game->Attach();
        game->scene.layout = layout;
        game->keyboard = &keyboard;
        game->beforeKeyboardTick = [this] { keys.BeforeTick(keyboard); };
    }
    // The game was built on the client, so it goes first.
    ~Player() {
        game.reset();
        client.reset();
    }

    MemoryLink socket;
    DelayedTablePeer peer;
    RecordingSound sound;
    RecordingScreen screen;
    RecordingHall hall;
    RecordingMessageBoxes messages;
    RecordingProgram program;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientGame> game;
    ScriptedKeyboard keyboard;
    RandomKeyboard keys;
    std::vector<WireFrame> sent;
};

} // namespace

MirrorGameResult RunServerMirrorGame(const MirrorTableOptions& o) {
    VirtualClock clock{1000};
    EventLoop loop(clock);
    TableOptions table;
    table.seed = o.seed;
    table.orders = o.orders;
    table.maxCounterGems = o.maxCounterGems;
    table.resultDelayMs = 0x7FFFFFFF; // the game ends at both resets, before any result
    TableServer server(loop, table);
    // A negative frame count is taken as 0; 3 frames give 3 * FramePeriodMs.
    const std::uint32_t latencyMs =
        static_cast<std::uint32_t>(std::max(0, o.latencyFrames)) * FramePeriodMs;
    // Each player's key seed is the table seed under its own multiplier and offset.
    std::array<std::unique_ptr<Player>, 2> players{
        std::make_unique<Player>(loop, server, "alice", latencyMs, o.layout,
                                 o.seed * 747796405u + 1),
        std::make_unique<Player>(loop, server, "bob", latencyMs, o.layout,
                                 o.seed * 2891336453u + 3)};

    MirrorGameResult result;
    MirrorRecorder recorder(result);
    std::array<bool, 2> toppedOut{};
    for (int i = 0; i < 2; ++i) {
        const auto si = static_cast<std::size_t>(i);
        Player& p = *players[si];
        // Up frames are stored in sent, chain reports counted and a top-out latched; of the down
        // frames only CmdAttack is counted, by comparing its subject seat (low 4 bits) with the
        // player's own seat.
        p.peer.watch = [&, si](bool up, const WireFrame& f) {
            Player& me = *players[si];
            if (up) {
                me.sent.push_back(f);
                if (IsChainReport(f))
                    ++result.reports;
                toppedOut[si] = toppedOut[si] || f.command() == CmdToppedOut;
                return;
            }
            if (f.command() != CmdAttack)
                return;
            const std::uint8_t own = me.client->OwnSeat();
            const std::uint8_t subject = f[FrameAt::subjectSeat] & 0x0F;
            // A counter drop or a positive incoming count for this player, or a zero incoming
            // count for the other seat, each add to their own counter.
            if (f.subKind() == SubCounterDrop && subject == own)
                ++result.counterOrders;
            else if (f.subKind() == SubIncomingCount && f.value() > 0 && subject == own)
                ++result.incomingCounts;
            else if (f.subKind() == SubIncomingCount && f.value() == 0 && subject != own)
                ++result.incomingEnds;
        };
        p.game->afterSpawnTick = [&, i, si] {
            recorder.AfterSpawnTick(i, players[si]->client->engine);
        };
        p.game->afterFrame = [&, i, si] { recorder.AfterFrame(i, players[si]->client->engine); };
    }

    // Both sit down, then both get ready.
    ConnectDirect(*players[0]->client);
    // The two clients connect one after the other, a virtual second apart, and get two more
    // seconds to be seated.
    loop.RunFor(1000);
    ConnectDirect(*players[1]->client);
    loop.RunFor(2000);
    for (auto& p : players) {
        Client& c = *p->client;
        // Each queues a ready status with its chosen pattern.
        c.QueueFrame(BuildPlayerStatus({c.OwnSeat(), c.engine.screen.chosenPattern, StatusReady}));
    }
    const auto reset = [&](int i) {
        return players[static_cast<std::size_t>(i)]->client->engine.resetPending == 2;
    };
    loop.RunFor(2000);
    // inGame of -1 means playing; otherwise a fault is recorded and the run still goes on.
    if (players[0]->client->link.inGame != -1 || players[1]->client->link.inGame != -1)
        result.faults.push_back("the game did not start");
    while ((!reset(0) || !reset(1)) && clock.Now() < o.maxVirtualMs)
        loop.RunFor(1000);

    result.finished = reset(0) && reset(1);
    // The recorder gets both players' sent frames and top-out flags for its final checks.
    recorder.Finish({&players[0]->sent, &players[1]->sent}, toppedOut);
    result.virtualMs = clock.Now();
    // The clients leave before the server goes.
    players = {};
    return result;
}
