// One client of the game server: the engine state it owns, the link state,
// the play-screen state it writes, and the ports to the rest of the program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/engine_state.h"
#include "engine/host.h"
#include "engine/wire_frame.h"
#include "link/launch_state.h"
#include "link/play_screen.h"
#include "link/player_records.h"
#include "link/ports.h"
#include "link/proxy.h"
#include "link/reconnect.h"
#include "link/rings.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/tcp.h"
#include "services/gif_pictures.h"
#include "services/key_bindings.h"

class MessageBoxes;

inline constexpr std::uint32_t TimerBongMs = 50;
inline constexpr std::uint32_t TimerKeepAliveMs = 6000;

// The gates of the central tick: a flag and a tick counter each.
struct TickGates {
    bool sendPending = false;
    std::int16_t sendTicks = 0;
    bool receivePending = false;
    std::int16_t receiveTicks = 0;
    bool connectPending = false;
    std::int16_t connectTicks = 0;
    bool linkWatchOn = false;
    std::int16_t linkWatchTicks = 0;
    bool patternCountdownOn = false;
    std::int16_t patternTicks = 0;

    bool operator==(const TickGates&) const = default;
};

// The link's own state. playerSlots, the game clock, the ready countdowns
// and the game number are the engine's LinkFields; the chat line and the
// button latches its ScreenFields.
struct LinkState {
    // Rings and frames.
    ByteRing sendRing;
    ByteRing receiveRing;
    WireFrame receivedFrame;
    std::array<std::uint8_t, 2> echoBytes{};
    std::uint32_t refusedFrames = 0; // frames the full send ring refused
    bool receiveBacklog = false;     // the last data event left bytes in TCP

    // The central tick.
    TickGates gates;
    std::int32_t silenceTicks = 0;
    std::uint32_t clockBase = 0;
    std::uint32_t readyCountdownBase = 0;
    std::int16_t countdownValue = 0;
    std::uint32_t scoreShownAt = 0;

    // The connection.
    std::int16_t frameMode = -1; // -1 frames, 0 the proxy exchange
    ProxyState proxy;
    WireFrame loginFrame;
    std::string serverHost;
    std::uint16_t serverPort = 0;
    std::int16_t verified = 0;
    std::int16_t awaitingVerification = 0;
    std::int16_t reconnected = 0;
    std::int16_t keepAliveSeconds = 0;
    // Bumped when a connection is abandoned; ends a connect wait for it.
    std::uint32_t connectGeneration = 0;
    // This connection's login or reconnect frame has gone out; frames wait until then.
    bool loginSent = false;

    // The hall and the launch line.
    std::int16_t standalone = 0;
    std::int16_t spectator = 0;
    std::string hallCaption = "Morvessa";
    float layoutScaleX = 1.0f;
    float layoutScaleY = 1.0f;

    // The table.
    std::int16_t inGame = 0; // -1 during a game
    std::int16_t tablePrepared = 0;
    std::int16_t seatedCount = 0;
    std::int16_t infoFrameCount = 0;
    std::array<double, 2> sessionScore{}; // gains less losses of this connection
    std::array<PlayerInfo, 2> playerInfo;
    std::array<std::int16_t, 4> womenVoiceUsed{};
    std::array<std::int16_t, 4> menVoiceUsed{};
    std::uint32_t otherEventsRefused = 0; // opponent events the full queue refused

    // The hidden reconnection window.
    ReconnectWindow reconnect;
};

// The ports a client calls. Every one must be set.
struct ClientPorts {
    SoundPort* sound = nullptr;
    GameTimerPort* gameTimers = nullptr;
    ScenePort* scene = nullptr;
    ScreenPort* screen = nullptr;
    HallBus* hall = nullptr;
    MessageBoxes* messages = nullptr;
    ProgramPort* program = nullptr;
};

class Client final : public FrameSink {
public:
    Client(EventLoop& loop, TcpLink& socket, ClientPorts ports);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    EngineState engine;
    LinkState link;
    LaunchState launch;
    PlayScreenFields screen;
    ProgramFolder programFolder;
    KeyBindings keyBindings;
    GifIdTables gifIds;

    EventLoop& loop;
    TcpLink& socket; // Winsock1
    ClientPorts ports;
    TimerId timerBong = 0;
    TimerId timerKeepAlive = 0;
    TimerId timerReconnect = 0; // the reconnection window's two timers
    TimerId timerCount = 0;

    // TimerKeepAlive's handler; the reconnection window's load; the proxy
    // exchange's data event. Set to the link's own; empty: nothing.
    std::function<void(Client&)> onKeepAlive;
    std::function<void(Client&)> loadReconnectWindow;
    std::function<void(Client&, std::size_t)> onProxyData;

    // Appends a whole frame to the send ring.
    void QueueFrame(const WireFrame& frame) override;

    std::uint8_t OwnSeat() const { return engine.link.playerSlots[0].seat; }
    std::uint8_t OtherSeat() const { return engine.link.playerSlots[1].seat; }
    SoundPort& Sound() { return *ports.sound; }
    void EndProgram() { ports.program->EndProgram(); }
    // The program was asked to end: handlers stop.
    bool Ending() const { return ended; }

private:
    friend void EndClientProgram(Client&);
    bool ended = false;
};

// Ends the program through the port and marks the client as ending.
void EndClientProgram(Client& client);

// A new connection: abandons any connect wait in progress, and nothing of
// the last connection's frames is sent or cut on it.
void BeginConnection(Client& client);

// Starts a direct connection to serverHost and serverPort and arms the
// connect gate, abandoning any connect wait in progress.
void ConnectDirect(Client& client);

// The data event of the socket.
void OnSocketData(Client& client, std::size_t available);

// The engine's and the screen's share of the reset to the idle screen.
void ResetForNewGame(Client& client);
