// Mod_Sound: effects on six channels and the music-and-voice buffer. Every
// play loads its WAV file afresh; failures are swallowed, and some of them
// switch soundSystemOn off.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/files.h"

// Channels 0 to 3 play once, 4 and 5 loop.
constexpr int SoundChannelCount = 6;
constexpr int ChannelGameMusic = 4;

struct SoundState {
    ProgramFolder programFolder;              // holds "sound" and lies beside "common/music"
    std::unique_ptr<AudioDevice> directSound; // empty when the device could not be opened
    int musicBuffer = 0;
    std::array<int, SoundChannelCount> effectChannels{};
    std::array<std::string, 101> musicPaths; // disk paths; 2 to 11 filled
    // Switches: -1 on, 0 off.
    std::int16_t musicOn = 0;
    std::int16_t soundEffectsOn = 0;
    std::int16_t gameMusicOn = 0;
    std::int16_t soundSystemOn = 0;
    std::int32_t soundVolume = 0; // hundredths of a decibel, 0 loudest
    std::string soundFilePath;    // disk path of the WAV file about to be played
};

using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// Opens the device; a failure clears soundSystemOn.
void InitSound(SoundState& sound, const AudioDeviceFactory& open = OpenAudioDevice);
void FillMusicPaths(SoundState& sound);
void PlayOnMusicBuffer(SoundState& sound, const std::string& path, int loop);
void StopMusicBuffer(SoundState& sound);
void PlaySoundOnChannel(SoundState& sound, const std::string& path, int channel);
// code = channel + 1; only 1 (channel 0) and 5 (channel 4) stop anything.
void StopSoundChannel(SoundState& sound, int code);
void ApplyGameMusicVolume(SoundState& sound);
// There is no music performance: does nothing.
void StopMusicPerformance(SoundState& sound);

// The start-up of the main window: all four switches on, the music paths,
// the device and the looping start-up music.
void StartSound(SoundState& sound, const AudioDeviceFactory& open = OpenAudioDevice);
// The unload of the main window.
void ShutDownSound(SoundState& sound);

// True when the disk path lies inside the program folder's "sound" folder or
// the "common/music" folder beside it; the only files the service plays.
bool IsSoundFilePath(const SoundState& sound, const std::string& path);
