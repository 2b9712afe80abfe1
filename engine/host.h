// What the engine calls outside itself: the frame queue and the sound service.
#pragma once

#include <string_view>

#include "engine/wire_frame.h"

// Appends a whole frame to the send ring (QueueFrame).
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void QueueFrame(const WireFrame& frame) = 0;
};

// The sound calls the rules make. Paths are written as the system writes them,
// relative to the program folder ("\sound\move.wav"), in GBK bytes; the service prefixes the
// program folder, puts the result into soundFilePath, plays it on the channel
// and then calls ApplyGameMusicVolume. Callers test the switch first.
class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual bool SoundEffectsOn() const = 0;
    virtual bool GameMusicOn() const = 0;
    virtual void PlayOnChannel(std::string_view path, int channel) = 0;
    // The music-and-voice buffer; loop 0 plays once.
    virtual void PlayOnMusicBuffer(std::string_view path, int loop) = 0;
    virtual void StopSoundChannel(int code) = 0;
};

// Switches the three game timers (timer_anjian, timer_luoti, Huatu_Other)
// on or off together; switching on restarts their intervals.
class GameTimerPort {
public:
    virtual ~GameTimerPort() = default;
    virtual void SwitchGameTimers(bool on) = 0;
};

// Plays an effect when the effects switch is on.
inline void PlayEffect(SoundPort& sound, std::string_view path, int channel) {
    if (sound.SoundEffectsOn())
        sound.PlayOnChannel(path, channel);
}
