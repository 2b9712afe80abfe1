// The cost of one central tick: idle, sending a frame, and cutting and
// dispatching a CmdRelayEvent or a CmdPlayerInfo; and of a dispatch alone.
#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/frames.h"
#include "engine/other_events.h"
#include "link/dispatch.h"
#include "tests/link/link_fixture.h"

namespace {

// Accepts the connection and discards every byte the client sends, so the sending tick's frames go
// nowhere and nothing is ever answered.
class DroppingPeer final : public MemoryPeer {
public:
    bool OnConnect(const std::string&, std::uint16_t) override { return true; }
    void OnReceive(std::span<const std::uint8_t>) override {}
};

// Built once as a relay frame from seat 2 with a moves event tag, then copied into the receive
// ring before each timed tick.
WireFrame RelayFrame() {
    WireFrame f;
    f[FrameAt::command] = CmdRelayEvent;
    f[FrameAt::seat] = 2;
    f[FrameAt::payload] = 4;
    f[FrameAt::eventTag] = TagMoves;
    return f;
}

// Built once as a player-info frame for seat 2, with text fields written at fixed offsets; it is
// measured from an unseated state on each call.
WireFrame SeatingFrame() {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerInfo;
    f[FrameAt::seat] = 2;
    f.SetText(16, 32, "\xB2\xE2\xCA\xD4player");
    f.SetText(48, 16, "w7");
    f[96] = 0x50;
    f[97] = 0xC3; // 50000 coins
    f.SetText(168, 16, "opponent");
    f.SetText(184, 24, "\xB8\xDF\xCA\xD6");
    f[226] = 2;
    return f;
}

// Nanoseconds per call of `step`, after `prepare` outside the clock.
double Measure(int calls, const std::function<void()>& prepare, const std::function<void()>& step) {
    // Only the time of step is summed, since prepare runs before the clock starts. With 20000
    // calls and a 40 ms total, the result is 2000 ns per call.
    std::chrono::nanoseconds total{0};
    for (int i = 0; i < calls; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::steady_clock::now() - start;
    }
    return static_cast<double>(total.count()) / calls;
}

} // namespace

int main() {
    LinkFixture fx;
    DroppingPeer dropping;
    fx.socket.peer = &dropping;
    FillGifIdTables(fx.c().gifIds, 1.0f);
    fx.Connect();
    Client& c = fx.c();
    // Seat 2, the seat named in both test frames, is given a player slot before any tick is
    // measured.
    c.engine.link.playerSlots[0].seat = 1;
    c.engine.link.playerSlots[1].seat = 2;
    constexpr int calls = 20000;
    const auto nothing = [] {};

    // Nothing is queued or received here, so this figure is the baseline for the other tick
    // figures.
    const double idle = Measure(calls, nothing, [&] { TimerBong(c); });

    WireFrame moves;
    moves[FrameAt::command] = CmdMoves;
    // A moves frame is queued outside the clock on each call, so every timed tick finds a frame
    // waiting to be sent to the dropping peer.
    const double sending = Measure(
        calls, [&] { c.QueueFrame(moves); }, [&] { TimerBong(c); });

    // Leaves one frame's bytes alone in the receive ring, marked pending for one tick, so the next
    // TimerBong cuts and dispatches it. Emptying the other-event queue keeps relayed events from
    // piling up over the 20000 calls.
    const auto primeReceive = [&](const WireFrame& f) {
        c.link.receiveRing.Empty();
        c.link.receiveRing.Append(f.bytes);
        c.link.gates.receivePending = true;
        c.link.gates.receiveTicks = 1;
        EmptyOtherEventQueue(c.engine.otherEventQueue, c.engine.currentEvent);
    };
    const WireFrame relay = RelayFrame();
    const double relayTick = Measure(
        calls, [&] { primeReceive(relay); }, [&] { TimerBong(c); });

    const WireFrame info = SeatingFrame();
    // Clears the nickname table and the seated and avatar counts, so each player-info dispatch
    // starts with nobody seated.
    const auto unseat = [&] {
        c.screen.nid = {};
        c.link.seatedCount = 0;
        c.engine.scene.avatarCount = 0;
    };
    const double infoTick = Measure(
        calls,
        [&] {
            unseat();
            primeReceive(info);
        },
        [&] { TimerBong(c); });

    WireFrame scratch;
    const double relayDispatch = Measure(
        calls,
        [&] {
            // Dispatch gets a fresh copy of the frame on every call, so nothing it does to the
            // frame carries over to the next call.
            scratch = relay;
            EmptyOtherEventQueue(c.engine.otherEventQueue, c.engine.currentEvent);
        },
        [&] { DispatchServerFrame(c, scratch); });
    const double infoDispatch = Measure(
        calls,
        [&] {
            scratch = info;
            unseat();
        },
        [&] { DispatchServerFrame(c, scratch); });

    std::printf("central tick, idle:                   %8.0f ns\n", idle);
    std::printf("central tick, sending one frame:      %8.0f ns\n", sending);
    std::printf("central tick, dispatching relay:      %8.0f ns\n", relayTick);
    std::printf("central tick, dispatching player info:%8.0f ns\n", infoTick);
    std::printf("dispatch alone, CmdRelayEvent:        %8.0f ns\n", relayDispatch);
    std::printf("dispatch alone, CmdPlayerInfo:        %8.0f ns\n", infoDispatch);
    // Only the two dispatch-alone figures are checked against 10000 ns, and the exit code is 0
    // either way.
    const bool ok = relayDispatch < 10000 && infoDispatch < 10000;
    std::printf("a dispatch under 10 us: %s\n", ok ? "yes" : "no");
    return 0;
}
