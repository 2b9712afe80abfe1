// The engine's SoundPort over Mod_Sound: paths come relative to the program
// folder in the system's form ("\sound\move.wav", GBK bytes).
#pragma once

#include <string_view>

#include "engine/host.h"
#include "services/sound.h"

class ModSoundPort : public SoundPort {
public:
    explicit ModSoundPort(SoundState& sound) : sound_(sound) {}

    bool SoundEffectsOn() const override { return sound_.soundEffectsOn != 0; }
    bool GameMusicOn() const override { return sound_.gameMusicOn != 0; }
    // Sets soundFilePath, plays it on the channel, then ApplyGameMusicVolume.
    void PlayOnChannel(std::string_view path, int channel) override;
    void StopSoundChannel(int code) override;
    // Sets soundFilePath, plays it on the music-and-voice buffer, then
    // ApplyGameMusicVolume.
    void PlayOnMusicBuffer(std::string_view path, int loop) override;

private:
    SoundState& sound_;
};
