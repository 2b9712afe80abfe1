// One client without a screen: its engine and scene state, the game timers
// and the rendered frame on an event loop, a scripted keyboard, a recording
// sound device and a null drawer. Two of them can share one loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/game_timers.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "scene/scene_state.h"
#include "tests/support/engine_fakes.h"

// Where a client's outgoing frames go (the server side of the harness).
using FrameHandler = std::function<void(const WireFrame&)>;

class HeadlessClient : public FrameSink, public GameTimerPort, public ChatFocusPort {
public:
    HeadlessClient(EventLoop& loop, std::uint8_t ownSeat, std::uint8_t otherSeat,
                   SceneLayout layout = {});
    ~HeadlessClient() override;
    HeadlessClient(const HeadlessClient&) = delete;
    HeadlessClient& operator=(const HeadlessClient&) = delete;

    EngineState engine;
    SceneState scene;
    RecordingSound sound;
    NullDrawer nullDrawer;
    Drawer* drawer = &nullDrawer;
    ScriptedKeyboard keyboard;
    KeyInput keys;
    bool chatHasFocus = false;
    // The opponent step the rendered frame runs.
    SceneStep stepOtherBoard = nullptr;

    // Every frame the client queued, in order.
    std::vector<WireFrame> sent;
    FrameHandler onFrame;
    // Called before each keyboard tick (a bot presses its keys here).
    std::function<void(HeadlessClient&)> beforeKeyboardTick;
    // Called after each spawn-timer tick that dealt a pair.
    std::function<void(HeadlessClient&)> afterDeal;
    // Called after every spawn-timer tick and after every rendered frame.
    std::function<void(HeadlessClient&)> afterSpawnTick;
    std::function<void(HeadlessClient&)> afterFrame;

    // A server frame, cut and dispatched by the 50 ms central tick in order.
    void Deliver(const WireFrame& frame);
    std::size_t Waiting() const { return inbox.size(); }
    int framesRendered = 0;
    int pairsDealt = 0;

    void QueueFrame(const WireFrame& frame) override;
    void SwitchGameTimers(bool on) override;
    bool ChatHasFocus() const override { return chatHasFocus; }
    void FocusChat() override { chatHasFocus = true; }
    void FocusSceneAndSend() override { chatHasFocus = false; }

    SceneContext Context();
    void SetMoveTimerPeriod(std::uint32_t ms) { loop.SetTimerInterval(moveTimer, ms); }

private:
    EventLoop& loop;
    std::deque<WireFrame> inbox;
    TimerId keyboardTimer = 0;
    TimerId spawnTimer = 0;
    TimerId moveTimer = 0;
    TimerId frameTimer = 0;
    TimerId centralTick = 0;
};

// The game commands of the received-frame dispatcher, for the harness until
// the link's dispatcher takes over: CmdGameStart, CmdNextPair, CmdRelayEvent,
// CmdPlayAction, CmdAttack and CmdToppedOut.
void ApplyGameFrame(HeadlessClient& client, const WireFrame& frame);

// One cell as text: '.' empty, the colour digit (p in a power gem), x crash,
// d diamond, k counter and i incoming with colour and count, * marked.
std::string CellText(const BoardCell& cell);

// A client's well, rows 3 to 15, one line per row of CellText.
std::string WellText(const Board& board);
