/*
 * Adapts the engine's sound calls to Mod_Sound; each play turns its program-relative path into a
 * disk path kept in the shared state before playing it.
 */
#include "services/sound_port.h"

void ModSoundPort::PlayOnChannel(std::string_view path, int channel) {
    sound_.soundFilePath = DiskPath(sound_.programFolder, path);
    PlaySoundOnChannel(sound_, sound_.soundFilePath, channel);
    // With no buffer on the game-music channel this returns at once and leaves soundSystemOn
    // unchanged.
    ApplyGameMusicVolume(sound_);
}

void ModSoundPort::StopSoundChannel(int code) {
    ::StopSoundChannel(sound_, code);
}

void ModSoundPort::PlayOnMusicBuffer(std::string_view path, int loop) {
    sound_.soundFilePath = DiskPath(sound_.programFolder, path);
    ::PlayOnMusicBuffer(sound_, sound_.soundFilePath, loop);
    ApplyGameMusicVolume(sound_);
}
