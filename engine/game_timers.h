// The three game timers of the own well: keyboard (timer_anjian), spawn and
// resolution (timer_luoti), lock delay and move sending (Huatu_Other).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/host.h"

struct EngineState;

inline constexpr std::uint32_t KeyboardTimerMs = 30; // timer_anjian
inline constexpr std::uint32_t SpawnTimerMs = 143;   // timer_luoti, 1000 / 7 rounded
inline constexpr std::uint32_t MoveTimerMs = 50;     // Huatu_Other

// Fixed scan codes.
inline constexpr int ScanLeft = 203;
inline constexpr int ScanRight = 205;
inline constexpr int ScanDown = 208;
inline constexpr int ScanSpace = 57;
inline constexpr int ScanUp = 200;
inline constexpr int ScanEnter = 28;
inline constexpr int ScanPadEnter = 156;
inline constexpr std::uint8_t KeyPressed = 128;

// What the keyboard tick sees of the window and the keyboard.
struct KeyInput {
    bool windowActive = true; // the main window is the active window
    bool minimised = false;
    std::array<std::uint8_t, 256> keyStates{}; // read only while active
    // keyBinding1 .. keyBinding6: decimal scan codes held as text.
    std::array<std::string, 6> keyBindings{};
};

// The chat box as the keyboard tick uses it (chatHasFocus and Enter).
class ChatFocusPort {
public:
    virtual ~ChatFocusPort() = default;
    virtual bool ChatHasFocus() const = 0;
    // chatHasFocus 1 and the focus to the chat box.
    virtual void FocusChat() = 0;
    // chatHasFocus 0, the focus to the scene, then AnNiu_Click(ButtonSend).
    virtual void FocusSceneAndSend() = 0;
};

// The scan code of a binding, or -1 when it is not a whole number 0..255.
int BindingScanCode(const std::string& binding);

void TimerAnjianTick(EngineState& engine, const KeyInput& input, ChatFocusPort& chat,
                     SoundPort& sound, FrameSink& frames);
void HuatuOtherTick(EngineState& engine, SoundPort& sound, FrameSink& frames);
void TimerLuotiTick(EngineState& engine, FrameSink& frames);

// Deals pair pairIndex into the spawn cells, or tops out when the cell below
// them is occupied. Called by the spawn timer once its gate is open.
void DealOrTopOut(EngineState& engine, FrameSink& frames);

// Whether every condition of the spawn timer's deal gate holds.
bool DealGateOpen(const EngineState& engine);
