/*
 * Runs one client's own-well game on the event loop. The constructor adds keyboard, spawn, move
 * and frame timers whose callbacks drive the engine's tick functions. Attach makes this object the
 * client's scene and game-timer ports, so the link can switch those timers. Hooks let a screen or
 * a bot act around each tick; the destructor detaches the ports and removes the timers.
 */
#include "app/client_game.h"

#include "scene/other_well_step.h"
#include "scene/render_frame.h"
#include "services/key_bindings.h"

ClientGame::ClientGame(EventLoop& l, Client& c) : loop(l), client(c) {
    stepOtherBoard = StepOtherBoardSection;
    // The timers are only added here; they are switched on and off through SwitchGameTimers and
    // SwitchFrameTimer.
    keyboardTimer = loop.AddTimer(KeyboardTimerMs, [this] { KeyboardTick(); });
    spawnTimer = loop.AddTimer(SpawnTimerMs, [this] { SpawnTick(); });
    moveTimer = loop.AddTimer(MoveTimerMs,
                              [this] { HuatuOtherTick(client.engine, client.Sound(), client); });
    frameTimer = loop.AddTimer(FramePeriodMs, [this] { FrameTick(); });
}

ClientGame::~ClientGame() {
    // Ports are cleared only if they still point here, so a port that has been replaced is left
    // alone.
    if (client.ports.scene == this) {
        client.ports.scene = nullptr;
    }
    if (client.ports.gameTimers == this) {
        client.ports.gameTimers = nullptr;
    }
    for (TimerId t : {keyboardTimer, spawnTimer, moveTimer, frameTimer}) {
        loop.RemoveTimer(t);
    }
}

void ClientGame::Attach() {
    client.ports.scene = this;
    client.ports.gameTimers = this;
}

SceneContext ClientGame::Context() {
    // A fresh context for each frame picks up whatever drawer and textures are set at that moment.
    SceneContext ctx{client.engine, scene, *drawer, client.Sound(), client};
    ctx.stepOtherBoard = stepOtherBoard;
    ctx.textures = textures;
    return ctx;
}

bool ClientGame::FrameTimerOn() const {
    return loop.TimerEnabled(frameTimer);
}

bool ClientGame::GameTimersOn() const {
    // The three game timers are always switched together, so the spawn timer stands for all of
    // them.
    return loop.TimerEnabled(spawnTimer);
}

void ClientGame::SetMoveTimerPeriod(std::uint32_t ms) {
    loop.SetTimerInterval(moveTimer, ms);
}

void ClientGame::SwitchFrameTimer(bool on) {
    loop.SetTimerEnabled(frameTimer, on);
}

void ClientGame::LoadPatternTexture(int side, int pictureFile) {
    if (onLoadPatternTexture) {
        onLoadPatternTexture(side, pictureFile);
    }
}

void ClientGame::SwitchGameTimers(bool on) {
    // The frame timer is left as it is; SwitchFrameTimer switches it on its own.
    for (TimerId t : {keyboardTimer, spawnTimer, moveTimer}) {
        loop.SetTimerEnabled(t, on);
    }
}

void ClientGame::KeyboardTick() {
    if (beforeKeyboardTick) {
        beforeKeyboardTick();
    }
    // Bindings 1 to 6 are copied into slots 0 to 5 on every tick, so a changed binding takes
    // effect at the next tick.
    for (int n = 1; n <= 6; ++n) {
        keys.keyBindings[static_cast<std::size_t>(n - 1)] = KeyBinding(client.keyBindings, n);
    }
    if (keyboard != nullptr) {
        keyboard->GetDeviceStateKeyboard(keys.windowActive, keys.keyStates);
    } else {
        // Without a keyboard every key reads as up.
        keys.keyStates.fill(0);
    }
    TimerAnjianTick(client.engine, keys, *chat, client.Sound(), client);
}

void ClientGame::SpawnTick() {
    EngineState& e = client.engine;
    const std::int16_t index = e.pairIndex;
    const std::int16_t state = e.pairState;
    TimerLuotiTick(e, client);
    // A pair counts as dealt only when this tick moved it from settling to falling under a new
    // pair index.
    if (state == PairStateSettle && e.pairState == PairStateFalling && e.pairIndex != index) {
        ++pairsDealt;
        if (afterDeal) {
            afterDeal();
        }
    }
    if (afterSpawnTick) {
        afterSpawnTick();
    }
}

void ClientGame::FrameTick() {
    SceneContext ctx = Context();
    // HuatuSelfTick returns the delay until the next frame, which becomes the frame timer's
    // interval.
    const std::uint32_t next = HuatuSelfTick(ctx, loop.GetClock());
    ++framesRendered;
    // The interval runs from the frame's end: what the hook does (a toolkit
    // repaint, a screenshot) must not push the next frame back.
    loop.SetTimerInterval(frameTimer, next);
    if (afterFrame) {
        afterFrame();
    }
}
