// Bytes from the server: cut into data events whose sizes come from the
// input, through the receive ring, the central tick and the dispatcher of a
// seated client on the virtual clock.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/frames.h"
#include "link/dispatch.h"
#include "tests/support/scratch_folder.h"
#include "tests/link/link_fixture.h"

namespace {

// The link fixture with its client in storage kept from one input to the
// next: under the sanitizers a fresh mapping for a client this large costs
// more than the input itself.
struct Fixture : RecordingPorts {
    VirtualClock clock{1000};
    EventLoop loop{clock};
    MemoryLink socket{loop};
    FramePeer peer;
    Client* client;

    explicit Fixture(void* storage) {
        socket.peer = &peer;
        client = new (storage) Client(loop, socket, Ports());
        client->link.serverHost = "127.0.0.1";
        client->link.serverPort = 7000;
        client->link.loginFrame = BuildLogin("player", "key");
        // the files the client writes (name.ini, the result history) go
        // here, and each input starts with none
        static const ScratchFolder folder("link");
        std::error_code ignored;
        std::filesystem::remove_all(folder.path, ignored);
        std::filesystem::create_directories(folder.path);
        client->programFolder = ProgramFolder{folder.path.string()};
    }
    ~Fixture() { client->~Client(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    Client& c() { return *client; }
    void RunTicks(int n) { loop.RunFor(static_cast<std::uint32_t>(n) * TimerBongMs); }
    void Write(const std::vector<std::uint8_t>& bytes) { socket.PeerWrite(bytes); }
    void Write(const WireFrame& f) { socket.PeerWrite(f.bytes); }
};

alignas(Client) std::byte g_clientStorage[sizeof(Client)];

// Seats this client at seat 1 and an opponent at seat 2.
void SeatBoth(Fixture& fx) {
    for (std::uint8_t seat : {std::uint8_t{1}, std::uint8_t{2}}) {
        WireFrame f;
        f[FrameAt::command] = CmdPlayerInfo;
        f[FrameAt::seat] = seat;
        f.SetText(168, 16, seat == 1 ? "own" : "other");
        f.SetText(16, 32, "name");
        f[226] = seat;
        fx.Write(f);
    }
    fx.RunTicks(6);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture fx(g_clientStorage);
    FillGifIdTables(fx.c().gifIds, 1.0f);
    ConnectDirect(fx.c());
    fx.RunTicks(5);
    SeatBoth(fx);
    // Each event: one byte of size (0 to 255, times 4 when the top bit of the
    // next byte is set), then that many bytes; one to three ticks between.
    std::size_t at = 0;
    while (at < size && !fx.c().Ending()) {
        std::size_t n = data[at++];
        std::uint8_t pace = 1;
        if (at < size) {
            pace = static_cast<std::uint8_t>(1 + (data[at] & 3));
            if ((data[at] & 0x80) != 0)
                n *= 4;
            ++at;
        }
        n = std::min(n, size - at);
        if (fx.socket.State() != TcpConnected)
            break;
        fx.Write(std::vector<std::uint8_t>(data + at, data + at + n));
        at += n;
        fx.RunTicks(pace);
    }
    // Let the ring drain: one frame a tick at most.
    fx.RunTicks(static_cast<int>(size / FrameSize) + 4);
    return 0;
}
