// The game of one client on its loop: the scene state, the keyboard, spawn
// and move timers of the own well and the rendered-frame timer, over the
// client's engine. The link switches them through the scene and game-timer
// ports; the screen (or a bot) gives the drawer, the keyboard and the chat.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/game_timers.h"
#include "link/client.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "scene/draw_list.h"
#include "scene/scene_state.h"

class SceneTextures;

class ClientGame final : public ScenePort, public GameTimerPort, public ChatFocusPort {
public:
    ClientGame(EventLoop& loop, Client& client);
    ~ClientGame() override;
    ClientGame(const ClientGame&) = delete;
    ClientGame& operator=(const ClientGame&) = delete;

    // Makes this game the client's scene and game-timer ports.
    void Attach();

    SceneState scene;
    KeyInput keys;
    NullDrawer nullDrawer;
    Drawer* drawer = &nullDrawer;
    Keyboard* keyboard = nullptr; // none: no key is down
    SceneTextures* textures = nullptr;
    ChatFocusPort* chat = this; // without a chat box the scene keeps the keys
    // The opponent's well step of the rendered frame.
    SceneStep stepOtherBoard = nullptr;

    // Called before each keyboard tick (a bot presses its keys here), after a
    // spawn tick that dealt a pair, after every spawn tick and after each
    // rendered frame.
    std::function<void()> beforeKeyboardTick;
    std::function<void()> afterDeal;
    std::function<void()> afterSpawnTick;
    std::function<void()> afterFrame;
    // The pattern texture of a side (0 own, 1 opponent) from picture file n.
    std::function<void(int side, int pictureFile)> onLoadPatternTexture;

    int framesRendered = 0;
    int pairsDealt = 0;

    SceneContext Context();
    bool FrameTimerOn() const;
    bool GameTimersOn() const;
    // A move timer that runs late on a busy loop, for tests.
    void SetMoveTimerPeriod(std::uint32_t ms);

    void SwitchFrameTimer(bool on) override;
    void LoadPatternTexture(int side, int pictureFile) override;
    void SwitchGameTimers(bool on) override;
    bool ChatHasFocus() const override { return false; }
    void FocusChat() override {}
    void FocusSceneAndSend() override {}

private:
    void KeyboardTick();
    void SpawnTick();
    void FrameTick();

    EventLoop& loop;
    Client& client;
    TimerId keyboardTimer = 0;
    TimerId spawnTimer = 0;
    TimerId moveTimer = 0;
    TimerId frameTimer = 0;
};
