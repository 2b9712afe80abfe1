#include "link/client.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/resets.h"
#include "link/central_tick.h"
#include "link/keep_alive.h"
#include "platform/text.h"

Client::Client(EventLoop& l, TcpLink& s, ClientPorts p) : loop(l), socket(s), ports(p) {
    engine.scene.ownDelay = -1;
    engine.scene.otherDelay = -1;
    timerBong = loop.AddTimer(TimerBongMs, [this] { TimerBong(*this); });
    timerKeepAlive = loop.AddTimer(TimerKeepAliveMs, [this] {
        if (onKeepAlive)
            onKeepAlive(*this);
    });
    timerReconnect = loop.AddTimer(TimerReconnectMs, [this] { ReconnectCountdownTick(*this); });
    timerCount = loop.AddTimer(TimerCountMs, [this] { ReconnectAttemptTick(*this); });
    onKeepAlive = TimerKeepAliveTick;
    loadReconnectWindow = LoadReconnectWindow;
    onProxyData = OnProxyData;
    socket.onData = [this](std::size_t n) { OnSocketData(*this, n); };
    // The peer closed: close our side too; the link watch sees it.
    socket.onClose = [this] { socket.Close(); };
}

Client::~Client() {
    ++link.connectGeneration; // ends a connect wait that is still pumping
    loop.RemoveTimer(timerBong);
    loop.RemoveTimer(timerKeepAlive);
    loop.RemoveTimer(timerReconnect);
    loop.RemoveTimer(timerCount);
    socket.onData = nullptr;
    socket.onClose = nullptr;
}

void EndClientProgram(Client& c) {
    if (c.ended)
        return;
    c.ended = true;
    ++c.link.connectGeneration;
    c.EndProgram();
}

namespace {

// Writes chatOutText from byte 16, at most 100 characters, and zeroes the rest.
void EncodeChat(Client& c, WireFrame& f) {
    std::size_t at = FrameAt::payload;
    int chars = 0;
    for (std::string_view ch : SplitGbkChars(c.engine.screen.chatOutText)) {
        if (chars == 100)
            break;
        for (char b : ch)
            f[at++] = static_cast<std::uint8_t>(b);
        ++chars;
    }
    for (; at < FrameSize; ++at)
        f[at] = 0;
    c.engine.screen.chatOutText.clear();
}

} // namespace

void Client::QueueFrame(const WireFrame& frame) {
    WireFrame f = frame;
    if (f.command() == CmdChat) {
        if (engine.screen.chatOutText.empty())
            return;
        EncodeChat(*this, f);
    }
    f[FrameAt::echo] = link.echoBytes[0];
    f[FrameAt::echo + 1] = link.echoBytes[1];
    // Repaired: a frame that does not fit is refused; the original overwrote
    // the ring so that it read as empty and lost everything queued.
    if (link.sendRing.Free() < static_cast<std::int32_t>(FrameSize)) {
        ++link.refusedFrames;
        std::fprintf(stderr, "qvrn: send ring full, frame %u refused (%u so far)\n",
                     static_cast<unsigned>(f.command()), link.refusedFrames);
        return;
    }
    link.sendRing.Append(f.bytes);
    link.gates.sendPending = true;
    link.gates.sendTicks = 0;
}

void OnSocketData(Client& c, std::size_t available) {
    if (c.link.frameMode != -1) {
        if (c.onProxyData)
            c.onProxyData(c, available);
        return;
    }
    // Repaired: only the ring's free room is taken and TCP keeps the rest; the
    // original took everything and ended the program when the ring filled.
    const std::size_t room = static_cast<std::size_t>(c.link.receiveRing.Free());
    std::vector<std::uint8_t> bytes(std::min(available, room));
    const std::size_t got = c.socket.GetData(bytes);
    bytes.resize(got);
    c.link.receiveRing.Append(bytes);
    c.link.gates.receivePending = true;
    // Bytes TCP held back for the ring keep the pace of one frame per tick.
    if (!c.link.receiveBacklog)
        c.link.gates.receiveTicks = 0;
    c.link.receiveBacklog = got < available;
}

void BeginConnection(Client& c) {
    ++c.link.connectGeneration;
    c.link.loginSent = false;
    // Repaired: each connection starts with an empty receive ring; a partial
    // frame of the last one would misalign every later frame.
    c.link.receiveRing.Empty();
    c.link.receiveBacklog = false;
}

void ConnectDirect(Client& c) {
    BeginConnection(c);
    c.socket.Connect(c.link.serverHost, c.link.serverPort);
    c.loop.SetTimerEnabled(c.timerBong, true);
    c.link.gates.connectPending = true;
    c.link.gates.connectTicks = 0;
}

void ResetForNewGame(Client& c) {
    ResetEngineForNewGame(c.engine, *c.ports.gameTimers);
    c.link.keepAliveSeconds = 0;
    c.engine.link.clockDigits = {};
    c.engine.link.countdownStarted = 0;
    c.engine.link.otherLeftSeat = 0;
    c.engine.scene.tableRedraw = 1;
    c.screen.talkVisible = false;
    c.screen.numberVisible = false;
    c.screen.timeImgVisible = false;
    c.screen.actionImagesShown = false;
    c.screen.imgTiShiVisible = {false, false};
    c.ports.screen->ResetScreenForNewGame();
}
