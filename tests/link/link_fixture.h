// A client on a virtual clock over an in-memory link, with recording ports.
#pragma once

#include <memory>
#include <vector>

#include "engine/frames.h"
#include "link/central_tick.h"
#include "link/client.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/tcp.h"
#include "tests/support/engine_fakes.h"

class RecordingGameTimers final : public GameTimerPort {
public:
    bool on = false;
    int switches = 0;
    void SwitchGameTimers(bool o) override {
        on = o;
        ++switches;
    }
};

// The far side of the link: keeps every frame the client sent.
class FramePeer final : public MemoryPeer {
public:
    bool accept = true;
    std::vector<std::uint8_t> bytes;
    int closes = 0;
    bool OnConnect(const std::string&, std::uint16_t) override { return accept; }
    void OnReceive(std::span<const std::uint8_t> b) override {
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    void OnClientClose() override { ++closes; }
    std::vector<WireFrame> Frames() const {
        std::vector<WireFrame> out;
        for (std::size_t i = 0; i + FrameSize <= bytes.size(); i += FrameSize) {
            WireFrame f;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), FrameSize, f.bytes.begin());
            out.push_back(f);
        }
        return out;
    }
};

// Every port of a client in its recording form.
struct RecordingPorts {
    RecordingSound sound;
    RecordingGameTimers timers;
    RecordingScene scene;
    RecordingScreen screen;
    RecordingHall hall;
    RecordingMessageBoxes messages;
    RecordingProgram program;

    ClientPorts Ports() {
        return ClientPorts{&sound, &timers, &scene, &screen, &hall, &messages, &program};
    }
};

struct LinkFixture : RecordingPorts {
    VirtualClock clock{1000};
    EventLoop loop{clock};
    MemoryLink socket{loop};
    FramePeer peer;
    std::unique_ptr<Client> client;

    LinkFixture() {
        socket.peer = &peer;
        client = std::make_unique<Client>(loop, socket, Ports());
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin("player", "key");
    }

    Client& c() { return *client; }

    // Connects, runs the connect step and leaves the login frame sent.
    void Connect() {
        ConnectDirect(c());
        RunTicks(5);
    }

    // Advances the clock tick by tick (50 ms each).
    void RunTicks(int n) { loop.RunFor(static_cast<std::uint32_t>(n) * TimerBongMs); }

    void Write(const std::vector<std::uint8_t>& bytes) { socket.PeerWrite(bytes); }
    void Write(const WireFrame& f) { socket.PeerWrite(f.bytes); }

    // Seats this client at seat `own` and the opponent at `other` directly.
    void Seat(std::uint8_t own, std::uint8_t other) {
        c().engine.link.playerSlots[0].seat = own;
        c().engine.link.playerSlots[1].seat = other;
    }
};
