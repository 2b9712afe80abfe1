// One client without a screen: the link's Client with its game (the scene
// state, the game timers and the rendered frame) on an event loop, over an
// in-memory link whose far side is the harness's server. A scripted
// keyboard, a recording sound device and a null drawer. Two of them can
// share one loop.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/client_game.h"
#include "engine/wire_frame.h"
#include "link/client.h"
#include "link/ports.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "platform/tcp.h"
#include "scene/scene_state.h"
#include "tests/support/engine_fakes.h"

// Where a client's outgoing frames go (the server side of the harness).
using FrameHandler = std::function<void(const WireFrame&)>;

class HeadlessClient final : public MemoryPeer {
public:
    // Connects at once; the server answers the login with TableAnswer, which
    // seats it at `seat` with its opponent at `otherSeat`.
    HeadlessClient(EventLoop& loop, std::uint8_t seat, std::uint8_t otherSeat,
                   SceneLayout layout = {});
    ~HeadlessClient() override;
    HeadlessClient(const HeadlessClient&) = delete;
    HeadlessClient& operator=(const HeadlessClient&) = delete;

    const std::uint8_t seat;
    const std::uint8_t otherSeat;

    RecordingSound sound;
    RecordingScreen screen;
    RecordingHall hall;
    RecordingMessageBoxes messages;
    RecordingProgram program;
    MemoryLink socket;
    Client client;
    ClientGame game;
    ScriptedKeyboard keyboard;

    // The client's and its game's state.
    EngineState& engine;
    SceneState& scene;
    Drawer*& drawer;
    SceneStep& stepOtherBoard;
    const int& framesRendered;
    const int& pairsDealt;

    // Every frame the client sent, in order, as the server got it.
    std::vector<WireFrame> sent;
    FrameHandler onFrame;
    // Called before each keyboard tick (a bot presses its keys here).
    std::function<void(HeadlessClient&)> beforeKeyboardTick;
    // Called after each spawn-timer tick that dealt a pair.
    std::function<void(HeadlessClient&)> afterDeal;
    // Called after every spawn-timer tick and after every rendered frame.
    std::function<void(HeadlessClient&)> afterSpawnTick;
    std::function<void(HeadlessClient&)> afterFrame;

    // A server frame written into the link: the central tick cuts and
    // dispatches it in order, one a tick.
    void Deliver(const WireFrame& frame);
    // Both players' information came and was dispatched.
    bool Seated() const { return client.link.seatedCount == 2; }

    SceneContext Context() { return game.Context(); }
    void SetMoveTimerPeriod(std::uint32_t ms) { game.SetMoveTimerPeriod(ms); }

    bool OnConnect(const std::string& host, std::uint16_t port) override;
    void OnReceive(std::span<const std::uint8_t> bytes) override;

private:
    FrameCutter received;
};

// What the harness's servers answer a client at `seat`, beside the game:
// the login with the login reply and the CmdPlayerInfo of both seats (its
// own first), the in-game keep-alive with its answer. Empty for every other
// frame.
std::vector<WireFrame> TableAnswer(const WireFrame& frame, std::uint8_t seat,
                                   std::uint8_t otherSeat);

// One cell as text: '.' empty, the colour digit (p in a power gem), x crash,
// d diamond, k counter and i incoming with colour and count, * marked.
std::string CellText(const BoardCell& cell);

// A client's well, rows 3 to 15, one line per row of CellText.
std::string WellText(const Board& board);
