// Test peers for the lost-link tests: a TCP relay between one seat and the
// table server that cuts the link at a frame the test picks, and a free
// loopback port with a wait for its listener. Tests only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/wire_frame.h"

// A free TCP port on 127.0.0.1 at the moment of the call.
std::uint16_t FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port, within limitMs.
bool WaitForListener(std::uint16_t port, int limitMs);

// One whole frame that crossed the relay.
struct RelayedFrame {
    int connection = 0; // 1 for the first connection through the relay
    bool toSeat = false;
    WireFrame frame;
};

// Listens on a free loopback port; every connection is relayed to the
// server's port, frame by frame. On the first connection, cutBefore is asked
// about each frame from the server before it goes on; when it answers true,
// the relay stops forwarding to the seat (after half of that frame when
// halfFrame is set), forwards every whole frame the seat has sent, and closes
// both sides. Later connections are relayed untouched.
class CutRelay {
public:
    // cutBefore gets the frames relayed so far and the server's next frame;
    // it runs on the relay's thread.
    using CutRule =
        std::function<bool(const std::vector<RelayedFrame>& seen, const WireFrame& next)>;
    CutRelay(std::uint16_t serverPort, CutRule cutBefore, bool halfFrame);
    ~CutRelay();
    CutRelay(const CutRelay&) = delete;
    CutRelay& operator=(const CutRelay&) = delete;

    std::uint16_t Port() const { return port; }
    bool Cut() const { return cut; }
    int Connections() const { return connections; }
    std::vector<RelayedFrame> Seen() const;

private:
    struct Pair;
    void Run();
    bool Pump(Pair& p, bool fromSeat);
    void CutNow(Pair& p, const WireFrame& next);

    std::uint16_t serverPort = 0;
    CutRule cutBefore;
    bool halfFrame = false;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::uint16_t port = 0;
    std::atomic<bool> cut{false};
    std::atomic<int> connections{0};
    mutable std::mutex mutex;
    std::vector<RelayedFrame> seen;
    std::thread thread;
};

// A cut rule: before the server's answer to the seat's first chain report,
// when only keep-alives can be on their way.
bool BeforeTheAnswerToAChainReport(const std::vector<RelayedFrame>& seen, const WireFrame& next);
